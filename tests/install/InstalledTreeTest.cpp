// The installed tree: its layout, library names and versions, run paths that work wherever the tree
// is copied, headers that compile as C++17 and C++20 from one include root, the command finding its
// data, and hosts built from docs/embedding.md that get Cancel and one line without a display.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "install/InstalledPrefix.h"

namespace installtest {
namespace {

const std::set<std::string> kLibraries = {
    "libVODiduvor",           "libvodiduvor-afx",        "libvodiduvor-afxwx",      "libvodiduvor-ostrel",
    "libvodiduvor-ostrelpq",  "libvodiduvor-zovo",       "libvodiduvor-vurorozod",  "libvodiduvor-toolkitpro",
    "libvodiduvor-dezivorureradu", "libvodiduvor-uidriver", "libvodiduvor-os",
    "libvodiduvor-textfold"};
// Loaded on demand; nothing links them, so they have no link name.
const std::set<std::string> kLoadedOnDemand = {"libvodiduvor-afxwx", "libvodiduvor-ostrelpq"};

std::vector<fs::path> ElfFilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.is_symlink() && IsElfFile(entry.path())) files.push_back(entry.path());
  }
  return files;
}

using InstalledTree = InstalledPrefix;

TEST_F(InstalledTree, LibrariesAreVersionedAndNamedForTheProject) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(Prefix() / "lib")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.is_symlink() || name.find(".so") == std::string::npos) continue;
    // Real files are libNAME.so.0.2.0; libNAME.so.0 and (for libraries a host links) libNAME.so
    // are links to them.
    const std::string stem = name.substr(0, name.find(".so"));
    found.insert(stem);
    EXPECT_EQ(name, stem + ".so.0.2.0");
    EXPECT_EQ(DynamicEntries(entry.path(), "SONAME"), std::vector<std::string>{stem + ".so.0"}) << name;
    EXPECT_EQ(fs::read_symlink(Prefix() / "lib" / (stem + ".so.0")), name);
    EXPECT_EQ(fs::exists(Prefix() / "lib" / (stem + ".so")), kLoadedOnDemand.count(stem) == 0) << stem << ".so";
  }
  EXPECT_EQ(found, kLibraries);
}

TEST_F(InstalledTree, RunPathsAreRelativeAndTheToolkitAndLibpqLoadOnDemand) {
  const std::vector<fs::path> files = ElfFilesUnder(Prefix());
  ASSERT_EQ(files.size(), kLibraries.size() + 1) << "the libraries and the command";
  for (const fs::path& file : files) {
    const bool program = file.parent_path().filename() == "bin";
    // One entry, relative to the file itself: no folder of the build machine, no empty entry.
    EXPECT_EQ(DynamicEntries(file, "RUNPATH"), std::vector<std::string>{program ? "$ORIGIN/../lib" : "$ORIGIN"})
        << file;
    EXPECT_TRUE(DynamicEntries(file, "RPATH").empty()) << file;
    const std::string stem = file.filename().string().substr(0, file.filename().string().find(".so"));
    if (kLoadedOnDemand.count(stem) != 0) continue;
    for (const std::string& needed : DynamicEntries(file, "NEEDED")) {
      EXPECT_EQ(needed.find("wx_"), std::string::npos) << file << " links " << needed;
      EXPECT_EQ(needed.find("gtk"), std::string::npos) << file << " links " << needed;
      EXPECT_EQ(needed.find("libpq"), std::string::npos) << file << " links " << needed;
    }
  }
}

TEST_F(InstalledTree, HeadersLiveUnderOneRootWithNoFolderNamedLikeTheToolkits) {
  for (const auto& entry : fs::directory_iterator(Prefix() / "include"))
    EXPECT_EQ(entry.path().filename(), "vodiduvor") << "a second include root";
  int headers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(Prefix() / "include/vodiduvor")) {
    if (entry.is_directory()) {
      EXPECT_NE(entry.path().filename(), "wx") << entry.path();
      EXPECT_NE(entry.path().filename(), "detail") << "internals installed: " << entry.path();
    } else {
      EXPECT_EQ(entry.path().extension(), ".h") << entry.path();
      ++headers;
    }
  }
  for (const char* header : {"entry/ShowWeatherDlg.h", "entry/ModuleVersion.h", "zovo/VODiduvorData.h",
                             "vurorozod/QVDBGlobalSetting.h", "afx/afxbackend.h", "driver/UiDriver.h"})
    EXPECT_TRUE(fs::exists(Prefix() / "include/vodiduvor" / header)) << header;
  EXPECT_FALSE(fs::exists(Prefix() / "include/vodiduvor/afx/afximpl.h")) << "internals installed";
  EXPECT_GT(headers, 0);
}

// Each header alone as C++17 (so that each includes what it needs), all of them together as C++20,
// with the warnings a host may build with (-Woverloaded-virtual is in clang's -Wall).
TEST_F(InstalledTree, HeadersCompileAsCxx17AndCxx20) {
  const fs::path root = Prefix() / "include/vodiduvor";
  const fs::path units = m_scratch / "headers";
  fs::create_directories(units);
  std::string all;
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string include = "#include \"" + fs::relative(entry.path(), root).string() + "\"\n";
    std::ofstream(units / ("h" + std::to_string(count++) + ".cpp")) << include;
    all += include;
  }
  std::ofstream(m_scratch / "all.cpp") << all << "int main() { return 0; }\n";
  const std::string compiler = ShellQuoted(VDV_CXX_COMPILER) + " -fsyntax-only -Wall -Wextra -Woverloaded-virtual -Werror -I" +
                               ShellQuoted(root.string());
  const hosttest::CommandResult cxx17 = RunShell(
      "cd " + ShellQuoted(units.string()) + " && ls *.cpp | xargs -P 4 -n 8 " + compiler + " -std=c++17", {}, 300);
  EXPECT_EQ(cxx17.exitStatus, 0) << cxx17.err;
  const hosttest::CommandResult cxx20 = RunShell(compiler + " -std=c++20 " + ShellQuoted((m_scratch / "all.cpp").string()));
  EXPECT_EQ(cxx20.exitStatus, 0) << cxx20.err;
  EXPECT_GT(count, 40);
}

TEST_F(InstalledTree, TheCommandFindsItsDataWhereverTheTreeIsCopied) {
  const fs::path moved = m_scratch / "elsewhere";
  fs::copy(Prefix(), moved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  fs::remove_all(Prefix());
  const std::string uri = "sqlite:" + (m_scratch / "moved.db").string();
  const hosttest::CommandResult init = hosttest::FinishVodiduvor(
      hosttest::StartProgram((moved / "bin/vodiduvor").string(), {"--db", uri, "init", "--sample"}), 60);
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  EXPECT_NE(init.out.find("imported 13 rows"), std::string::npos) << init.out;
  const hosttest::CommandResult shown = hosttest::FinishVodiduvor(
      hosttest::StartProgram((moved / "bin/vodiduvor").string(), {"--db", uri, "show", "--city-id", "1"}), 60);
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"CityName\":\"北京\""), std::string::npos) << shown.out;
  // The libraries it runs with are the copied ones.
  const hosttest::CommandResult libraries = RunShell("ldd " + ShellQuoted((moved / "bin/vodiduvor").string()));
  EXPECT_NE(libraries.out.find((moved / "bin/../lib/libVODiduvor.so.0").string()), std::string::npos) << libraries.out;
}

TEST_F(InstalledTree, PackageFilesDescribeTheInstalledTree) {
  const std::map<std::string, std::string> path = {{"PKG_CONFIG_PATH", (Prefix() / "lib/pkgconfig").string()}};
  EXPECT_EQ(RunShell("pkg-config --modversion vodiduvor", path).out, "0.2.0\n");
  const hosttest::CommandResult pc = RunShell("pkg-config --cflags --libs vodiduvor", path);
  ASSERT_EQ(pc.exitStatus, 0) << pc.err;
  EXPECT_NE(pc.out.find("-I" + (Prefix() / "lib/pkgconfig/../../include/vodiduvor").string()), std::string::npos) << pc.out;
  EXPECT_NE(pc.out.find("-lVODiduvor"), std::string::npos) << pc.out;
  for (const char* file : {"lib/cmake/VODiduvor/VODiduvorConfig.cmake", "lib/cmake/VODiduvor/VODiduvorConfigVersion.cmake",
                           "share/doc/vodiduvor/docs/embedding.md", "share/doc/vodiduvor/docs/host.md",
                           "share/vodiduvor/sample-cities.csv", "share/vodiduvor/design-code-stations.csv",
                           "share/vodiduvor/design-code-station-details.csv",
                           "share/man/man1/vodiduvor.1"})
    EXPECT_TRUE(fs::exists(Prefix() / file)) << file;
}

// Every relative link of an installed page (a page, a picture, an example) leads to a file that is
// installed too, so the documentation reads where it was installed.
TEST_F(InstalledTree, TheInstalledPagesLinkOnlyToInstalledFiles) {
  const fs::path docs = Prefix() / "share/doc/vodiduvor";
  ASSERT_TRUE(fs::exists(docs / "README.md"));
  const std::regex link(R"(\[[^\]\n]+\]\(([^)#\s]+)(#[^)]*)?\))");
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(docs)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    ++pages;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1].str();
      // A file's name has an extension; "[&](CDialog&)" in a code example is not a link.
      static const std::regex fileName(R"([A-Za-z0-9_./-]+\.[A-Za-z0-9]+)");
      if (!std::regex_match(target, fileName)) continue;
      EXPECT_TRUE(fs::exists(entry.path().parent_path() / target))
          << fs::relative(entry.path(), docs).string() << " links to " << target << ", which is not installed";
    }
  }
  EXPECT_GE(pages, 8) << "README, the command's pages and the developer pages";
}

// No display and no headless request: each host's entry point writes one line and returns as
// Cancel does, so the host says "cancelled".
TEST_F(InstalledTree, WithoutADisplayTheHostsGetCancelAndOneLine) {
  VDV_SKIP_HOSTS_IN_SANITIZED_BUILD();
  const fs::path cmakeHost = BuildWithFindPackage();
  const fs::path dlopenHost = BuildDlopenHost();
  ASSERT_FALSE(cmakeHost.empty());
  ASSERT_FALSE(dlopenHost.empty());
  const std::map<std::string, std::string> noRequest = {{"VODIDUVOR_UI", ""}, {"VODIDUVOR_DB", DatabaseUri()}};
  const std::vector<hosttest::CommandResult> results = {
      hosttest::FinishVodiduvor(hosttest::StartProgram(cmakeHost.string(), {DatabaseUri(), "3"}, noRequest), 30),
      hosttest::FinishVodiduvor(
          hosttest::StartProgram(dlopenHost.string(), {(Prefix() / "lib/libVODiduvor.so.0").string()}, noRequest), 30)};
  for (const hosttest::CommandResult& r : results) {
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "cancelled\n");
    EXPECT_EQ(r.err.rfind("VODiduvor: the weather manager cannot open: no display", 0), 0u) << r.err;
    EXPECT_EQ(hosttest::LineCount(r.err), 1) << r.err;
  }
}

// The same two hosts under a headless request: a scenario script picks another city and confirms;
// what it finds wrong goes to standard error with its line.
TEST_F(InstalledTree, UnderAHeadlessRequestAScriptDrivesTheSameHosts) {
  VDV_SKIP_HOSTS_IN_SANITIZED_BUILD();
  const fs::path cmakeHost = BuildWithFindPackage();
  const fs::path dlopenHost = BuildDlopenHost();
  ASSERT_FALSE(cmakeHost.empty());
  ASSERT_FALSE(dlopenHost.empty());
  const fs::path script = m_scratch / "pick-lhasa.txt";
  std::ofstream(script) << "call ShowWeatherDlgById 1\n"
                           "select /中国/西藏/拉萨\n"
                           "expect grid 城市 拉萨\n"
                           "expect grid 城市 北京\n"
                           "click 1\n";
  const long lhasa = CityId("中国", "西藏", "拉萨");
  ASSERT_GT(lhasa, 0);
  const std::map<std::string, std::string> scripted = {
      {"VODIDUVOR_UI", "headless"}, {"VODIDUVOR_UI_SCRIPT", script.string()}, {"VODIDUVOR_DB", DatabaseUri()}};
  const std::string reported = "VODiduvor: script pick-lhasa.txt, line 4: expect grid 城市: saw \"拉萨\", expected \"北京\"\n";

  const hosttest::CommandResult linked =
      hosttest::FinishVodiduvor(hosttest::StartProgram(cmakeHost.string(), {DatabaseUri(), "1"}, scripted), 30);
  EXPECT_EQ(linked.exitStatus, 0) << linked.err;
  EXPECT_EQ(linked.out, HostLine(lhasa));
  EXPECT_EQ(linked.err, reported);

  const hosttest::CommandResult loaded = hosttest::FinishVodiduvor(
      hosttest::StartProgram(dlopenHost.string(), {(Prefix() / "lib/libVODiduvor.so.0").string()}, scripted), 30);
  EXPECT_EQ(loaded.exitStatus, 0) << loaded.err;
  EXPECT_EQ(loaded.out, DlopenHostLine(lhasa));
  EXPECT_EQ(loaded.err, reported);
}

}  // namespace
}  // namespace installtest
