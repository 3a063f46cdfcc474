// The Debian packages CPack makes of the build tree, unpacked into a scratch root, and the source
// tree added to another CMake project with add_subdirectory.
#include <gtest/gtest.h>

#include <fstream>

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

class DebianPackages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    const hosttest::CommandResult r =
        RunShell("cd " + ShellQuoted(VDV_BINARY_DIR) + " && " + ShellQuoted(VDV_CPACK_COMMAND) + " -G DEB -B " +
                     ShellQuoted((m_scratch / "packages").string()),
                 {}, 300);
    ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
    for (const char* name : {"libvodiduvor0", "libvodiduvor-dev", "vodiduvor"}) {
      const fs::path file = m_scratch / "packages" / (std::string(name) + "_0.2.0_amd64.deb");
      ASSERT_TRUE(fs::exists(file)) << file << "\n" << r.out;
      m_packages.push_back({name, file});
    }
  }

  const fs::path& File(const std::string& name) const {
    for (const Package& package : m_packages)
      if (package.name == name) return package.file;
    static const fs::path none;
    return none;
  }

  ScratchFolder m_scratch;
  std::vector<Package> m_packages;
};

// One test: making the packages is the slow part.
TEST_F(DebianPackages, DependOnDebiansPackagesSplitTheFilesAndRunWhereUnpacked) {
  const std::string runtime = Field(File("libvodiduvor0"), "Depends");
  for (const char* dependency : {"libsqlite3-0", "libpq5", "libwxgtk3.2-1", "libgtk-3-0", "libstdc++6", "libc6"})
    EXPECT_NE(runtime.find(dependency), std::string::npos) << dependency << " missing in: " << runtime;
  for (const char* name : {"libvodiduvor-dev", "vodiduvor"})
    EXPECT_NE(Field(File(name), "Depends").find("libvodiduvor0 (= 0.2.0)"), std::string::npos) << name;

  const std::string libraries = Contents(File("libvodiduvor0"));
  EXPECT_NE(libraries.find("./usr/lib/libVODiduvor.so.0.2.0"), std::string::npos) << libraries;
  EXPECT_NE(libraries.find("./usr/lib/libvodiduvor-afxwx.so.0.2.0"), std::string::npos);
  // The catalogues the module fills a new database with, where it looks for them.
  for (const char* file : {"./usr/share/vodiduvor/design-code-stations.csv", "./usr/share/vodiduvor/sample-cities.csv"})
    EXPECT_NE(libraries.find(file), std::string::npos) << file;
  EXPECT_EQ(libraries.find(".h\n"), std::string::npos) << "headers in the runtime package";
  EXPECT_EQ(libraries.find("libVODiduvor.so ->"), std::string::npos) << "the link name belongs to -dev";

  const std::string development = Contents(File("libvodiduvor-dev"));
  for (const char* file : {"./usr/include/vodiduvor/entry/ShowWeatherDlg.h", "./usr/lib/libVODiduvor.so ->",
                           "./usr/lib/pkgconfig/vodiduvor.pc", "./usr/lib/cmake/VODiduvor/VODiduvorConfig.cmake"})
    EXPECT_NE(development.find(file), std::string::npos) << file;

  const std::string command = Contents(File("vodiduvor"));
  for (const char* file : {"./usr/bin/vodiduvor", "./usr/share/man/man1/vodiduvor.1",
                           "./usr/share/bash-completion/completions/vodiduvor"})
    EXPECT_NE(command.find(file), std::string::npos) << file;

  // Unpacked into a scratch root, the command runs with the libraries and the data unpacked there.
  const fs::path root = m_scratch / "root";
  for (const Package& package : m_packages) {
    const hosttest::CommandResult r = RunShell("dpkg -x " + ShellQuoted(package.file.string()) + " " + ShellQuoted(root.string()));
    ASSERT_EQ(r.exitStatus, 0) << package.name << r.err;
  }
  const std::string program = (root / "usr/bin/vodiduvor").string();
  const std::string uri = "sqlite:" + (m_scratch / "weather.db").string();
  const hosttest::CommandResult init = hosttest::FinishVodiduvor(hosttest::StartProgram(program, {"--db", uri, "init", "--sample"}), 60);
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  const hosttest::CommandResult shown =
      hosttest::FinishVodiduvor(hosttest::StartProgram(program, {"--db", uri, "show", "--names", "中国", "西藏", "拉萨"}), 60);
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind("{\"CId\":", 0), 0u) << shown.out;
  EXPECT_NE(shown.out.find("\"CityName\":\"拉萨\""), std::string::npos) << shown.out;
  EXPECT_NE(RunShell("ldd " + ShellQuoted(program)).out.find((root / "usr/bin/../lib/libVODiduvor.so.0").string()), std::string::npos)
      << "the command runs with the unpacked libraries";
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
