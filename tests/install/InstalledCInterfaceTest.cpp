// Hosts of the C interface built against the installed tree: the C99 host of docs/c-api.md with
// every warning an error, a C++ host of the old standard-library ABI that uses only the C header,
// a C project that finds the module with CMake, and the Python package. They read the national catalogue of a
// default database made on first use, and must agree with what the installed command shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "install/InstalledPrefix.h"

namespace installtest {
namespace {

class InstalledCInterface : public InstalledPrefix {
 protected:
  void SetUp() override {
    VDV_SKIP_HOSTS_IN_SANITIZED_BUILD();
    InstalledPrefix::SetUp();
  }
};

TEST_F(InstalledCInterface, TheC99HostOfTheDocPrintsHarbinWithItsWindSpeedsMissing) {
  const fs::path host = BuildCHost();
  ASSERT_FALSE(host.empty());
  const std::vector<std::string> harbin = {"中国", "黑龙江", "哈尔滨"};
  const hosttest::CommandResult r = hosttest::FinishVodiduvor(
      hosttest::StartProgram(host.string(), harbin, DefaultDatabase()), 60);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::string expected = CHostLines(harbin);
  EXPECT_EQ(r.out, expected);
  // The page shows what it prints.
  const std::string page = ReadFile(fs::path(VDV_SOURCE_DIR) / "docs/c-api.md");
  std::string shown;
  const std::size_t printed = page.find("`./c-host 中国 黑龙江 哈尔滨` on the national catalogue prints\n\n");
  ASSERT_NE(printed, std::string::npos);
  std::istringstream lines(page.substr(page.find("\n\n", printed) + 2));
  for (std::string line; std::getline(lines, line) && line.rfind("    ", 0) == 0;) shown += line.substr(4) + "\n";
  EXPECT_EQ(shown, r.out) << "docs/c-api.md";
  // The national design code gives no wind speeds.
  EXPECT_NE(expected.find("XjSwPjFs none\nDjSwPjFs none\n"), std::string::npos) << expected;
  EXPECT_EQ(expected.rfind("56 ", 0), 0u) << expected;

  const hosttest::CommandResult missing = hosttest::FinishVodiduvor(
      hosttest::StartProgram(host.string(), {"中国", "黑龙江", "深圳"}, DefaultDatabase()), 60);
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_EQ(missing.err, "VDV_NOT_FOUND: no city of 中国/黑龙江 is named \"深圳\"\n");
}

// Built with the old std::string of libstdc++: the C++ entry points would hand it a broken
// CString; the C interface gives the right record.
constexpr const char* kOldAbiHost = R"cpp(
#include <cstdio>
#include <string>

#include <vodiduvor.h>

int main() {
  const std::string names[3] = {"中国", "黑龙江", "哈尔滨"};
  vdv_catalogue* catalogue = nullptr;
  vdv_record city{};
  city.struct_size = sizeof city;
  if (vdv_open(nullptr, &catalogue) != VDV_OK ||
      vdv_city_by_names(catalogue, names[0].c_str(), names[1].c_str(), names[2].c_str(), 0, &city) != VDV_OK) {
    std::fprintf(stderr, "%s\n", vdv_message(catalogue));
    return 1;
  }
  const std::string name = city.CityName;
  std::printf("%lld %s %zu %.0f %d\n", static_cast<long long>(city.CId), name.c_str(), name.size(), city.XjDqy.value,
              city.DjSwPjFs.has_value);
  vdv_close(catalogue);
  return 0;
}
)cpp";

TEST_F(InstalledCInterface, AHostOfTheOldStringAbiGetsTheRightRecord) {
  const fs::path host = BuildHostProgram("old-abi-host.cpp", kOldAbiHost, ShellQuoted(VDV_CXX_COMPILER),
                                         "-std=c++17 -D_GLIBCXX_USE_CXX11_ABI=0 -Wall -Wextra -Werror");
  ASSERT_FALSE(host.empty());
  const hosttest::CommandResult r =
      hosttest::FinishVodiduvor(hosttest::StartProgram(host.string(), {}, DefaultDatabase()), 60);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // 987.7 hPa in the catalogue; the city's name is nine bytes of UTF-8.
  EXPECT_EQ(r.out, "56 哈尔滨 9 98770 0\n");
}

TEST_F(InstalledCInterface, ACProjectFindsTheModuleWithCMake) {
  const fs::path source = m_scratch / "cmake-c-host";
  WriteDocExamples("c-api.md", source);
  std::ofstream(source / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\n"
                                              "project(c_host LANGUAGES C)\n"
                                              "find_package(VODiduvor 0.2 REQUIRED)\n"
                                              "add_executable(c-host c-host.c)\n"
                                              "set_target_properties(c-host PROPERTIES C_STANDARD 99)\n"
                                              "target_link_libraries(c-host PRIVATE VODiduvor::VODiduvor)\n";
  const fs::path build = source / "build";
  const hosttest::CommandResult r = RunShell(
      ShellQuoted(VDV_CMAKE_COMMAND) + " -S " + ShellQuoted(source.string()) + " -B " + ShellQuoted(build.string()) +
      " -G Ninja -DCMAKE_MAKE_PROGRAM=" + ShellQuoted(VDV_MAKE_PROGRAM) + " -DCMAKE_PREFIX_PATH=" +
      ShellQuoted(Prefix().string()) + " && " + ShellQuoted(VDV_CMAKE_COMMAND) + " --build " +
      ShellQuoted(build.string()));
  ASSERT_EQ(r.exitStatus, 0) << r.out << r.err;
  const hosttest::CommandResult run = hosttest::FinishVodiduvor(
      hosttest::StartProgram((build / "c-host").string(), {"中国", "黑龙江", "哈尔滨"}, DefaultDatabase()), 60);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.rfind("56 中国/黑龙江/哈尔滨\n", 0), 0u) << run.out;
}

// The Python package installed in the prefix's Python folder: a python given that folder imports it,
// and it loads the module beside it, not another one.
TEST_F(InstalledCInterface, PythonImportsThePackageFromThePrefixAndReadsHarbin) {
  const fs::path packages = Prefix() / "lib/python3/dist-packages";
  ASSERT_TRUE(fs::exists(packages / "vodiduvor/__init__.py"));
  const hosttest::CommandResult r = hosttest::FinishVodiduvor(
      hosttest::StartProgram("/usr/bin/python3",
                             {"-c",
                              "import vodiduvor\n"
                              "harbin = vodiduvor.show(names=('中国', '黑龙江', '哈尔滨'))\n"
                              "print(harbin.CId, f'{harbin.XjDqy:.1f}', harbin.XjSwPjFs, harbin.DjSwPjFs)\n"
                              "print(vodiduvor.__file__)\n"
                              "print(vodiduvor._lib._name)\n"},
                             DefaultDatabase({{"PYTHONPATH", packages.string()}, {"PYTHONDONTWRITEBYTECODE", "1"}})),
      60);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "56 98770.0 None None\n" + (packages / "vodiduvor/__init__.py").string() + "\n" +
                       ModuleFile().string() + "\n");
}

}  // namespace
}  // namespace installtest
