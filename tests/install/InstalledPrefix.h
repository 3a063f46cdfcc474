#pragma once
// A fixture: the build tree installed into a scratch prefix, with a database of the sample
// catalogue made by the installed command, and the hosts of docs/embedding.md built against it.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "install/InstallSupport.h"

namespace installtest {

inline const char* const kManagerTitle = "气象参数管理器";

// The example hosts are built as a host programmer would, without the build's sanitizers, and
// cannot load sanitized libraries (asan preset).
#ifdef VDV_SANITIZED_BUILD
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#define VDV_SKIP_HOSTS_IN_SANITIZED_BUILD() \
  if (::installtest::kSanitizedBuild) GTEST_SKIP() << "a sanitized build: example hosts cannot load its libraries"

class InstalledPrefix : public ::testing::Test {
 protected:
  void SetUp() override;

  const fs::path& Prefix() const { return m_prefix; }
  // The installed library folder (lib/x86_64-linux-gnu on a multiarch system).
  fs::path LibraryFolder() const { return m_prefix / VDV_INSTALL_LIBDIR; }
  // The module's file by its SONAME, as a host opens it with dlopen.
  fs::path ModuleFile() const { return LibraryFolder() / ("libVODiduvor.so." VDV_INTERFACE_VERSION); }
  const std::string& DatabaseUri() const { return m_uri; }
  // The installed command with args.
  hosttest::CommandResult Vodiduvor(const std::vector<std::string>& args) const;
  // The line the example hosts print for the city (docs/embedding.md), from what the installed
  // command says the host receives for it; the dlopen host prints a shorter line.
  std::string HostLine(long cityId) const;
  // The id of the city of these names, as the installed command shows it; 0 when it has none.
  long CityId(const std::string& country, const std::string& province, const std::string& city) const;
  std::string DlopenHostLine(long cityId) const;

  // The example host built with CMake's find_package, with pkg-config, and the dlopen host; each
  // the path of the program (failures are test failures; the path is then empty).
  fs::path BuildWithFindPackage();
  fs::path BuildWithPkgConfig();
  fs::path BuildDlopenHost();

  // Writes source as file in a folder of its own and compiles it there with compiler and flags
  // ("$(…)" works in them) against the installed tree: pkg-config's flags and libraries (vodiduvor
  // for a .c file, vodiduvor-cxx for C++), then
  // libraries, and the installed libraries' folder as run path. The program's path; empty on a
  // failure (a test failure).
  fs::path BuildHostProgram(const std::string& file, const std::string& source, const std::string& compiler,
                            const std::string& flags, const std::string& libraries = "");

  // The C interface's hosts read the national catalogue of a default database made on first use in
  // a data folder of the test: the environment that names it (plus extra).
  std::map<std::string, std::string> DefaultDatabase(std::map<std::string, std::string> extra = {}) const;
  // The C99 host of docs/c-api.md, built with its command block; what it prints for the city of
  // those names, from the record the installed command shows.
  fs::path BuildCHost();
  std::string CHostLines(const std::vector<std::string>& names) const;

  ScratchFolder m_scratch;

 private:
  fs::path BuildWithDocCommand(const std::string& commandName, const std::string& program);

  fs::path m_prefix;
  std::string m_uri;
};

}  // namespace installtest
