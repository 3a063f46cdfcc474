// The Debian packages CPack makes of the build tree: what each holds and depends on, lintian's
// verdict, the command run from them unpacked into a scratch root without the window backend and
// the PostgreSQL engine, a host's dependency through the shlibs file; and the source tree added to
// another CMake project with add_subdirectory.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "install/InstallSupport.h"

namespace installtest {
namespace {

struct Package {
  std::string name;
  fs::path file;
};

std::string Field(const fs::path& deb, const std::string& field) {
  return RunShell("dpkg-deb -f " + ShellQuoted(deb.string()) + " " + field).out;
}

std::string Contents(const fs::path& deb) { return RunShell("dpkg-deb -c " + ShellQuoted(deb.string())).out; }

// A file of the package's control part; empty when there is none.
std::string ControlFile(const fs::path& deb, const std::string& name) {
  const hosttest::CommandResult r = RunShell("dpkg-deb -I " + ShellQuoted(deb.string()) + " " + name + " 2>/dev/null");
  return r.exitStatus == 0 ? r.out : std::string();
}

const std::string kLibDir = "./usr/" VDV_INSTALL_LIBDIR "/";

// The packages of this build, made once (the CTest fixture install.make_packages, or the first test
// run by hand when they are not there).
class DebianPackages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_scratch = new ScratchFolder;
    const fs::path folder = VDV_TEST_PACKAGES;
    if (fs::exists(folder / (VDV_DEB_RUNTIME "_0.2.0_amd64.deb"))) return;
    const hosttest::CommandResult r =
        RunShell("cd " + ShellQuoted(VDV_BINARY_DIR) + " && " + ShellQuoted(VDV_CPACK_COMMAND) + " -G DEB -B " +
                     ShellQuoted(folder.string()),
                 {}, 300);
    if (r.exitStatus != 0) s_output = r.out + r.err;
  }
  static void TearDownTestSuite() {
    delete s_scratch;
    s_scratch = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(s_output, "") << "cpack failed";
    ASSERT_FALSE(s_scratch->Path().empty());
    for (const char* name : {VDV_DEB_RUNTIME, VDV_DEB_WX, VDV_DEB_POSTGRESQL, VDV_DEB_DEV, VDV_DEB_COMMAND, VDV_DEB_PYTHON}) {
      const fs::path file = fs::path(VDV_TEST_PACKAGES) / (std::string(name) + "_0.2.0_amd64.deb");
      ASSERT_TRUE(fs::exists(file)) << file << "\n" << s_output;
      m_packages.push_back({name, file});
    }
  }

  const fs::path& File(const std::string& name) const {
    for (const Package& package : m_packages)
      if (package.name == name) return package.file;
    static const fs::path none;
    return none;
  }

  // The packages of names unpacked into a fresh folder of the scratch folder.
  fs::path Unpacked(const std::string& folder, const std::vector<std::string>& names) const {
    const fs::path root = *s_scratch / folder;
    fs::remove_all(root);
    for (const std::string& name : names) {
      const hosttest::CommandResult r = RunShell("dpkg -x " + ShellQuoted(File(name).string()) + " " + ShellQuoted(root.string()));
      EXPECT_EQ(r.exitStatus, 0) << name << r.err;
    }
    return root;
  }

  static ScratchFolder* s_scratch;
  static std::string s_output;  // cpack's, when it failed
  std::vector<Package> m_packages;
};

ScratchFolder* DebianPackages::s_scratch = nullptr;
std::string DebianPackages::s_output;

// The runtime package needs neither GTK, wxWidgets nor libpq; the window backend and the PostgreSQL
// engine bring them in packages of their own, and everything else needs the runtime of this version.
TEST_F(DebianPackages, TheRuntimeDependsOnNoToolkitAndTheEnginesComeApart) {
  const std::string runtime = Field(File(VDV_DEB_RUNTIME), "Depends");
  for (const char* dependency : {"libsqlite3-0", "libstdc++6", "libc6"})
    EXPECT_NE(runtime.find(dependency), std::string::npos) << dependency << " missing in: " << runtime;
  for (const char* dependency : {"libpq", "libwx", "libgtk", "libglib"})
    EXPECT_EQ(runtime.find(dependency), std::string::npos) << dependency << " in: " << runtime;
  const std::string wx = Field(File(VDV_DEB_WX), "Depends");
  for (const char* dependency : {"libwxgtk3.2-1", "libgtk-3-0"})
    EXPECT_NE(wx.find(dependency), std::string::npos) << dependency << " missing in: " << wx;
  EXPECT_NE(Field(File(VDV_DEB_POSTGRESQL), "Depends").find("libpq5"), std::string::npos);
  for (const char* name : {VDV_DEB_WX, VDV_DEB_POSTGRESQL, VDV_DEB_DEV, VDV_DEB_COMMAND, VDV_DEB_PYTHON})
    EXPECT_NE(Field(File(name), "Depends").find(VDV_DEB_RUNTIME " (= 0.2.0)"), std::string::npos) << name;
  EXPECT_NE(Field(File(VDV_DEB_COMMAND), "Recommends").find(VDV_DEB_WX), std::string::npos);
  for (const char* name : {VDV_DEB_RUNTIME, VDV_DEB_WX, VDV_DEB_POSTGRESQL, VDV_DEB_DEV})
    EXPECT_EQ(Field(File(name), "Multi-Arch"), "same\n") << name;
  EXPECT_EQ(Field(File(VDV_DEB_COMMAND), "Multi-Arch"), "foreign\n");
}

// Libraries in the multiarch folder with the ldconfig trigger and a shlibs file; each package's
// documentation, copyright file and changelog in its own folder; the link names, headers and
// package files in -dev; the manual page compressed.
TEST_F(DebianPackages, EachPackageHoldsItsFilesWhereDebianKeepsThem) {
  const std::map<std::string, std::vector<std::string>> libraries = {
      {VDV_DEB_RUNTIME, {"libVODiduvor", "libvodiduvor-afx", "libvodiduvor-ostrel", "libvodiduvor-zovo",
                         "libvodiduvor-vurorozod", "libvodiduvor-toolkitpro", "libvodiduvor-dezivorureradu",
                         "libvodiduvor-uidriver"}},
      {VDV_DEB_WX, {"libvodiduvor-afxwx"}},
      {VDV_DEB_POSTGRESQL, {"libvodiduvor-ostrelpq"}}};
  for (const auto& [name, stems] : libraries) {
    const std::string contents = Contents(File(name));
    const std::string shlibs = ControlFile(File(name), "shlibs");
    for (const std::string& stem : stems) {
      EXPECT_NE(contents.find(kLibDir + stem + ".so.0.2.0"), std::string::npos) << stem << " in " << name;
      EXPECT_NE(shlibs.find(stem + " " VDV_INTERFACE_VERSION " " + name + " (>= 0.2.0)\n"), std::string::npos)
          << stem << " in the shlibs of " << name << ":\n" << shlibs;
    }
    EXPECT_EQ(contents.find(".so ->"), std::string::npos) << "a link name in " << name;
    EXPECT_EQ(ControlFile(File(name), "triggers"), "activate-noawait ldconfig\n") << name;
    EXPECT_EQ(ControlFile(File(name), "postinst"), "") << name << ": ldconfig runs by its trigger";
    EXPECT_EQ(ControlFile(File(name), "postrm"), "") << name;
  }
  for (const Package& package : m_packages) {
    const std::string contents = Contents(package.file);
    const std::string folder = "./usr/share/doc/" + package.name + "/";
    EXPECT_NE(contents.find(folder + "copyright\n"), std::string::npos) << package.name;
    EXPECT_NE(contents.find(folder + "changelog.gz\n"), std::string::npos) << package.name;
    const std::regex otherDocs(R"(\./usr/share/doc/([^/\n]+)/)");
    for (std::sregex_iterator it(contents.begin(), contents.end(), otherDocs), end; it != end; ++it)
      EXPECT_EQ((*it)[1].str(), package.name) << "another package's documentation folder in " << package.name;
  }
  const std::string runtime = Contents(File(VDV_DEB_RUNTIME));
  for (const char* file : {"./usr/share/vodiduvor/design-code-stations.csv", "./usr/share/vodiduvor/sample-cities.csv"})
    EXPECT_NE(runtime.find(file), std::string::npos) << file;
  EXPECT_EQ(runtime.find(".h\n"), std::string::npos) << "headers in the runtime package";

  const std::string development = Contents(File(VDV_DEB_DEV));
  for (const std::string& file :
       {std::string("./usr/include/vodiduvor/entry/ShowWeatherDlg.h"), kLibDir + "libVODiduvor.so -> libVODiduvor.so.0.2",
        kLibDir + "pkgconfig/vodiduvor.pc", kLibDir + "pkgconfig/vodiduvor-cxx.pc",
        kLibDir + "cmake/VODiduvor/VODiduvorConfig.cmake", std::string("./usr/share/doc/" VDV_DEB_DEV "/docs/embedding.md")})
    EXPECT_NE(development.find(file), std::string::npos) << file;

  const std::string command = Contents(File(VDV_DEB_COMMAND));
  for (const char* file : {"./usr/bin/vodiduvor", "./usr/share/man/man1/vodiduvor.1.gz",
                           "./usr/share/bash-completion/completions/vodiduvor", "./usr/share/doc/vodiduvor/docs/scenarios.md"})
    EXPECT_NE(command.find(file), std::string::npos) << file;
  const std::string python = Contents(File(VDV_DEB_PYTHON));
  for (const char* file : {"./usr/lib/python3/dist-packages/vodiduvor/__init__.py", "./usr/share/doc/" VDV_DEB_PYTHON "/docs/python.md"})
    EXPECT_NE(python.find(file), std::string::npos) << file;
}

// lintian, Debian's package checker, finds no error and no warning in any of them.
TEST_F(DebianPackages, LintianFindsNoErrorAndNoWarning) {
  if (RunShell("command -v lintian").exitStatus != 0) GTEST_SKIP() << "lintian is not installed (scripts/deps installs it)";
  std::string files;
  for (const Package& package : m_packages) files += " " + ShellQuoted(package.file.string());
  const hosttest::CommandResult r = RunShell("lintian --no-cfg" + files, {}, 300);
  std::string findings;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) findings += line + "\n";
  EXPECT_EQ(findings, "");
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;  // 1 for an error, 2 when lintian could not check
}

// The runtime package and the command unpacked alone run the command on SQLite; asked for a window
// or a server, the module names the package to install. The runtime package's Depends hold nothing
// of the toolkit in their whole closure, so it installs in a minimal Debian 12 without GTK.
TEST_F(DebianPackages, WithoutTheEnginesTheCommandRunsAndNamesThePackagesItLacks) {
  const fs::path root = Unpacked("minimal", {VDV_DEB_RUNTIME, VDV_DEB_COMMAND});
  const std::string program = (root / "usr/bin/vodiduvor").string();
  const std::string uri = "sqlite:" + (*s_scratch / "weather.db").string();
  const hosttest::CommandResult init = hosttest::FinishVodiduvor(hosttest::StartProgram(program, {"--db", uri, "init", "--sample"}), 60);
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  const hosttest::CommandResult shown =
      hosttest::FinishVodiduvor(hosttest::StartProgram(program, {"--db", uri, "show", "--names", "中国", "西藏", "拉萨"}), 60);
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"CityName\":\"拉萨\""), std::string::npos) << shown.out;
  EXPECT_NE(RunShell("ldd " + ShellQuoted(program)).out.find((root / "usr/bin/.." / VDV_INSTALL_LIBDIR / ("libVODiduvor.so." VDV_INTERFACE_VERSION)).string()),
            std::string::npos)
      << "the command runs with the unpacked libraries";

  const hosttest::CommandResult window = hosttest::FinishVodiduvor(
      hosttest::StartProgram(program, {"--db", uri, "manage", "--city-id", "1"}, {{"DISPLAY", ":99"}, {"VODIDUVOR_UI", ""}}), 60);
  EXPECT_NE(window.exitStatus, 0);
  EXPECT_NE(window.err.find("install the package " VDV_DEB_WX), std::string::npos) << window.err;
  const hosttest::CommandResult server = hosttest::FinishVodiduvor(
      hosttest::StartProgram(program, {"--db", "postgresql://127.0.0.1:1/weather", "show", "--city-id", "1"}), 60);
  EXPECT_NE(server.exitStatus, 0);
  EXPECT_NE(server.err.find("install the package " VDV_DEB_POSTGRESQL), std::string::npos) << server.err;

  // apt resolves the runtime package's dependencies, and their closure holds no toolkit.
  if (RunShell("command -v apt-cache && apt-cache show libc6 >/dev/null 2>&1").exitStatus != 0)
    GTEST_SKIP() << "no package lists to resolve the dependencies with (apt-get update)";
  const hosttest::CommandResult simulated =
      RunShell("apt-get install --simulate --no-install-recommends " + ShellQuoted(File(VDV_DEB_RUNTIME).string()), {}, 120);
  EXPECT_EQ(simulated.exitStatus, 0) << simulated.out << simulated.err;
  std::string dependencies;
  static const std::regex name(R"((?:^|,)\s*([a-z0-9][a-z0-9+.-]*))");
  const std::string depends = Field(File(VDV_DEB_RUNTIME), "Depends");
  for (std::sregex_iterator it(depends.begin(), depends.end(), name), end; it != end; ++it) dependencies += " " + (*it)[1].str();
  const hosttest::CommandResult closure = RunShell(
      "apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances" +
      dependencies + " | grep '^[a-z]' | sort -u");
  ASSERT_EQ(closure.exitStatus, 0) << closure.err;
  EXPECT_NE(closure.out.find("libsqlite3-0\n"), std::string::npos) << closure.out;
  for (const char* toolkit : {"libgtk-3-0", "libwxgtk3.2-1", "libpq5", "libx11-6"})
    EXPECT_EQ(closure.out.find(std::string(toolkit) + "\n"), std::string::npos) << toolkit << " is needed by:" << dependencies;
}

// A host's package gets its dependency on the runtime from the shlibs file, as dpkg-shlibdeps
// reads it when the host's package is made.
TEST_F(DebianPackages, AHostsPackageDependsOnTheRuntimeThroughItsShlibs) {
  if (RunShell("command -v dpkg-shlibdeps").exitStatus != 0) GTEST_SKIP() << "dpkg-dev is not installed";
  const fs::path source = *s_scratch / "host-package";
  fs::remove_all(source);
  const fs::path debian = source / "debian";
  fs::create_directories(debian);
  std::ofstream(debian / "control") << "Source: host\n\nPackage: host\nArchitecture: any\n";
  // The runtime as a package being built beside the host, with its control part (DEBIAN/shlibs).
  const fs::path runtime = debian / VDV_DEB_RUNTIME;
  const hosttest::CommandResult unpacked = RunShell("dpkg-deb -R " + ShellQuoted(File(VDV_DEB_RUNTIME).string()) + " " +
                                                    ShellQuoted(runtime.string()));
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.err;
  std::ofstream(source / "host.c") << "const char* VODiduvorVersion(void);\nint main(void) { return VODiduvorVersion()[0] == 0; }\n";
  const fs::path libraries = runtime / "usr" / VDV_INSTALL_LIBDIR;
  const hosttest::CommandResult built =
      RunShell("cd " + ShellQuoted(source.string()) + " && cc host.c -o host " +
               ShellQuoted((libraries / ("libVODiduvor.so." VDV_INTERFACE_VERSION)).string()) + " -Wl,-rpath-link," + ShellQuoted(libraries.string()));
  ASSERT_EQ(built.exitStatus, 0) << built.out << built.err;
  const hosttest::CommandResult deps = RunShell("cd " + ShellQuoted(source.string()) + " && dpkg-shlibdeps -O host");
  ASSERT_EQ(deps.exitStatus, 0) << deps.out << deps.err;
  EXPECT_NE(deps.out.find(VDV_DEB_RUNTIME " (>= 0.2.0)"), std::string::npos) << deps.out;
}

}  // namespace
}  // namespace installtest
