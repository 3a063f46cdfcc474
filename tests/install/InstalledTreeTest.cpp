// The installed tree: its layout, library names and versions, run paths that work wherever the tree
// is copied, headers that compile as C++17 and C++20 from one include root, the command finding its
// data, and hosts built from docs/embedding.md that get Cancel and one line without a display; and
// the source tree added to another CMake project with add_subdirectory.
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
  const std::string soname = ".so." VDV_INTERFACE_VERSION;
  for (const auto& entry : fs::directory_iterator(LibraryFolder())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || entry.is_symlink() || name.find(".so") == std::string::npos) continue;
    // Real files are libNAME.so.0.2.0; libNAME.so.0.2 (the SONAME: before 1.0 it carries the minor
    // version) and (for libraries a host links) libNAME.so are links to them.
    const std::string stem = name.substr(0, name.find(".so"));
    found.insert(stem);
    EXPECT_EQ(name, stem + ".so.0.2.0");
    EXPECT_EQ(DynamicEntries(entry.path(), "SONAME"), std::vector<std::string>{stem + soname}) << name;
    EXPECT_EQ(fs::read_symlink(LibraryFolder() / (stem + soname)), name);
    EXPECT_EQ(fs::exists(LibraryFolder() / (stem + ".so")), kLoadedOnDemand.count(stem) == 0) << stem << ".so";
  }
  EXPECT_EQ(found, kLibraries);
}

TEST_F(InstalledTree, RunPathsAreRelativeAndTheToolkitAndLibpqLoadOnDemand) {
  const std::vector<fs::path> files = ElfFilesUnder(Prefix());
  ASSERT_EQ(files.size(), kLibraries.size() + 1) << "the libraries and the command";
  for (const fs::path& file : files) {
    const bool program = file.parent_path().filename() == "bin";
    // One entry, relative to the file itself: no folder of the build machine, no empty entry.
    EXPECT_EQ(DynamicEntries(file, "RUNPATH"),
              std::vector<std::string>{program ? std::string("$ORIGIN/../") + VDV_INSTALL_LIBDIR : "$ORIGIN"})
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
  EXPECT_NE(libraries.out.find((moved / "bin/.." / VDV_INSTALL_LIBDIR / ("libVODiduvor.so." VDV_INTERFACE_VERSION)).string()),
            std::string::npos)
      << libraries.out;
}

// pkg-config gives plain paths under the prefix it was installed to: the include root once, the
// module alone for a host of the entry points (the libraries the module links are Libs.private),
// the platform libraries of the C++ classes with vodiduvor-cxx. The CMake package's targets name
// the include root once each, and the version file accepts this interface's versions only.
TEST_F(InstalledTree, PackageFilesDescribeTheInstalledTree) {
  const std::map<std::string, std::string> path = {{"PKG_CONFIG_PATH", (LibraryFolder() / "pkgconfig").string()}};
  EXPECT_EQ(RunShell("pkg-config --modversion vodiduvor", path).out, "0.2.0\n");
  const hosttest::CommandResult pc = RunShell("pkg-config --cflags --libs vodiduvor", path);
  ASSERT_EQ(pc.exitStatus, 0) << pc.err;
  EXPECT_EQ(pc.out, "-I" + (Prefix() / "include/vodiduvor").string() + " -L" + LibraryFolder().string() +
                        " -lVODiduvor \n");
  const hosttest::CommandResult cxx = RunShell("pkg-config --libs vodiduvor-cxx", path);
  ASSERT_EQ(cxx.exitStatus, 0) << cxx.err;
  for (const char* library : {"-lVODiduvor", "-lvodiduvor-zovo", "-lvodiduvor-vurorozod", "-lvodiduvor-afx"})
    EXPECT_NE(cxx.out.find(library), std::string::npos) << library << " in " << cxx.out;
  const hosttest::CommandResult privateLibs = RunShell("pkg-config --libs --static vodiduvor", path);
  EXPECT_NE(privateLibs.out.find("-lvodiduvor-toolkitpro"), std::string::npos) << privateLibs.out;

  const fs::path cmake = LibraryFolder() / "cmake/VODiduvor";
  std::ifstream targetsFile(cmake / "VODiduvorTargets.cmake");
  const std::string targets((std::istreambuf_iterator<char>(targetsFile)), std::istreambuf_iterator<char>());
  const std::regex includes(R"re(INTERFACE_INCLUDE_DIRECTORIES "([^"]*)")re");
  int targetsWithIncludes = 0;
  for (std::sregex_iterator it(targets.begin(), targets.end(), includes), end; it != end; ++it) {
    ++targetsWithIncludes;
    EXPECT_EQ((*it)[1].str(), "${_IMPORT_PREFIX}/include/vodiduvor") << "each include root once";
  }
  EXPECT_GT(targetsWithIncludes, 5);
  // find_package(VODiduvor V) as CMake asks the version file: 0.x, a minor version is another interface.
  const fs::path ask = m_scratch / "ask-version.cmake";
  std::ofstream(ask) << "foreach(v 0.2 0.2.0 0.2.7 0.3 0.1.0 1.0)\n"
                        "  string(REPLACE . \";\" parts ${v})\n"
                        "  list(LENGTH parts PACKAGE_FIND_VERSION_COUNT)\n"
                        "  list(APPEND parts 0 0)\n"
                        "  list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)\n"
                        "  list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)\n"
                        "  list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)\n"
                        "  set(PACKAGE_FIND_VERSION ${v})\n"
                        "  unset(PACKAGE_VERSION_COMPATIBLE)\n"
                        "  include(\"" << (cmake / "VODiduvorConfigVersion.cmake").string() << "\")\n"
                        "  message(\"${v}:${PACKAGE_VERSION_COMPATIBLE}\")\n"
                        "endforeach()\n";
  const hosttest::CommandResult asked = RunShell(ShellQuoted(VDV_CMAKE_COMMAND) + " -P " + ShellQuoted(ask.string()));
  EXPECT_EQ(asked.err, "0.2:TRUE\n0.2.0:TRUE\n0.2.7:FALSE\n0.3:FALSE\n0.1.0:FALSE\n1.0:FALSE\n") << asked.out;

  for (const char* file : {"share/doc/" VDV_DEB_DEV "/docs/embedding.md", "share/doc/vodiduvor/docs/host.md",
                           "share/vodiduvor/sample-cities.csv", "share/vodiduvor/design-code-stations.csv",
                           "share/vodiduvor/design-code-station-details.csv",
                           "share/man/man1/vodiduvor.1.gz"})
    EXPECT_TRUE(fs::exists(Prefix() / file)) << file;
  // Each package's folder holds its copyright file and changelog.
  for (const char* package : {VDV_DEB_RUNTIME, VDV_DEB_WX, VDV_DEB_POSTGRESQL, VDV_DEB_DEV, VDV_DEB_COMMAND, VDV_DEB_PYTHON}) {
    EXPECT_TRUE(fs::exists(Prefix() / "share/doc" / package / "copyright")) << package;
    EXPECT_TRUE(fs::exists(Prefix() / "share/doc" / package / "changelog.gz")) << package;
  }
}

// Every relative link of an installed page (a page, a picture, an example) leads to a file that is
// installed too, so the documentation reads where it was installed: beside the page, or at the same
// place in another package's folder (README.md, in the command's, links to the -dev package's
// docs/embedding.md).
TEST_F(InstalledTree, TheInstalledPagesLinkOnlyToInstalledFiles) {
  const fs::path docs = Prefix() / "share/doc";
  ASSERT_TRUE(fs::exists(docs / VDV_DEB_COMMAND / "README.md"));
  const std::regex link(R"(\[[^\]\n]+\]\(([^)#\s]+)(#[^)]*)?\))");
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(docs)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    ++pages;
    const fs::path inPackage = fs::relative(entry.path(), docs);
    const fs::path folderInPackage = fs::relative(inPackage.parent_path(), *inPackage.begin());
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1].str();
      // A file's name has an extension; "[&](CDialog&)" in a code example is not a link.
      static const std::regex fileName(R"([A-Za-z0-9_./-]+\.[A-Za-z0-9]+)");
      if (!std::regex_match(target, fileName)) continue;
      bool found = false;
      for (const auto& package : fs::directory_iterator(docs))
        found = found || fs::exists(package.path() / folderInPackage / target);
      EXPECT_TRUE(found) << inPackage.string() << " links to " << target << ", which is not installed";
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
          hosttest::StartProgram(dlopenHost.string(), {ModuleFile().string()}, noRequest), 30)};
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
      hosttest::StartProgram(dlopenHost.string(), {ModuleFile().string()}, scripted), 30);
  EXPECT_EQ(loaded.exitStatus, 0) << loaded.err;
  EXPECT_EQ(loaded.out, DlopenHostLine(lhasa));
  EXPECT_EQ(loaded.err, reported);
}

// The project configures inside another one, with its paths from its own folder, and a target of
// the other project compiles against VODiduvor::VODiduvor (as C++17) beside the module's own
// sources (as C++20). Only two objects are built, to keep the test short.
TEST(AddSubdirectory, TheSourceTreeBuildsInsideAnotherProject) {
  ScratchFolder scratch;
  ASSERT_FALSE(scratch.Path().empty());
  WriteEmbeddingExamples(scratch.Path());
  std::ofstream(scratch / "CMakeLists.txt")
      << "cmake_minimum_required(VERSION 3.25)\n"
         "project(parent LANGUAGES C CXX)\n"
         "set(CMAKE_CXX_STANDARD 17)\n"
         "add_subdirectory(" << VDV_SOURCE_DIR << " vodiduvor)\n"
         "add_executable(host host.cpp)\n"
         "target_link_libraries(host PRIVATE VODiduvor::VODiduvor)\n";
  const fs::path build = scratch / "build";
  const hosttest::CommandResult configured =
      RunShell(ShellQuoted(VDV_CMAKE_COMMAND) + " -S " + ShellQuoted(scratch.Path().string()) + " -B " +
               ShellQuoted(build.string()) + " -G Ninja -DCMAKE_MAKE_PROGRAM=" + ShellQuoted(VDV_MAKE_PROGRAM) +
               " -DCMAKE_CXX_COMPILER=" + ShellQuoted(VDV_CXX_COMPILER));
  ASSERT_EQ(configured.exitStatus, 0) << configured.out << configured.err;
  EXPECT_FALSE(fs::exists(build / "vodiduvor/tests")) << "the module's tests are the module's own business";
  const hosttest::CommandResult built = RunShell(
      ShellQuoted(VDV_MAKE_PROGRAM) + " -C " + ShellQuoted(build.string()) +
      " CMakeFiles/host.dir/host.cpp.o vodiduvor/entry/CMakeFiles/vdv_entry.dir/ShowWeatherDlg.cpp.o");
  EXPECT_EQ(built.exitStatus, 0) << built.out << built.err;
}

}  // namespace
}  // namespace installtest
