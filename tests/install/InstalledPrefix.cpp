#include "install/InstalledPrefix.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace installtest {

void InstalledPrefix::SetUp() {
  ASSERT_FALSE(m_scratch.Path().empty());
  m_prefix = m_scratch / "prefix";
  const std::string failure = InstallBuildTree(m_prefix);
  ASSERT_EQ(failure, "");
  m_uri = "sqlite:" + (m_scratch / "weather.db").string();
  const hosttest::CommandResult init = Vodiduvor({"--db", m_uri, "init", "--sample"});
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  // With the heating temperatures the sample does not give, a city is handed over without a
  // question about missing values.
  const hosttest::CommandResult heating =
      Vodiduvor({"--db", m_uri, "import", std::string(VDV_SOURCE_DIR) + "/tests/support/sample-heating.csv"});
  ASSERT_EQ(heating.exitStatus, 0) << heating.err;
}

hosttest::CommandResult InstalledPrefix::Vodiduvor(const std::vector<std::string>& args) const {
  return hosttest::FinishVodiduvor(hosttest::StartProgram((m_prefix / "bin/vodiduvor").string(), args), 60);
}

namespace {

// A number of the record `vodiduvor show` printed; null (a value the catalogue does not give)
// reaches the host as the record's default, 0.
double Number(const nlohmann::json& record, const char* key) {
  return record[key].is_null() ? 0.0 : record[key].get<double>();
}

// The record `vodiduvor show` printed; discarded when it printed none.
nlohmann::json ShownRecord(const hosttest::CommandResult& shown) {
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  return nlohmann::json::parse(shown.out, nullptr, false);
}

}  // namespace

std::string InstalledPrefix::HostLine(long cityId) const {
  const nlohmann::json record = ShownRecord(Vodiduvor({"--db", m_uri, "show", "--city-id", std::to_string(cityId)}));
  if (record.is_discarded()) return "(no record)";
  char line[512];
  std::snprintf(line, sizeof line, "%ld %s/%s/%s %.1f %.1f %.4f %d\n", record["CId"].get<long>(),
                record["CountryName"].get<std::string>().c_str(), record["ProvinceName"].get<std::string>().c_str(),
                record["CityName"].get<std::string>().c_str(), Number(record, "XjDqy"), Number(record, "DjDqy"),
                Number(record, "DjKtSwXdSd"), record["DataSource"].get<int>());
  return line;
}

long InstalledPrefix::CityId(const std::string& country, const std::string& province, const std::string& city) const {
  const nlohmann::json record = ShownRecord(Vodiduvor({"--db", m_uri, "show", "--names", country, province, city}));
  return record.is_discarded() ? 0 : record["CId"].get<long>();
}

std::string InstalledPrefix::DlopenHostLine(long cityId) const {
  const nlohmann::json record = ShownRecord(Vodiduvor({"--db", m_uri, "show", "--city-id", std::to_string(cityId)}));
  if (record.is_discarded()) return "(no record)";
  char line[512];
  std::snprintf(line, sizeof line, "%ld %s %.1f %.1f %d\n", record["CId"].get<long>(),
                record["CityName"].get<std::string>().c_str(), Number(record, "XjDqy"), Number(record, "DjDqy"),
                record["DataSource"].get<int>());
  return line;
}

fs::path InstalledPrefix::BuildWithFindPackage() {
  const fs::path source = m_scratch / "cmake-host";
  WriteEmbeddingExamples(source);
  const fs::path build = source / "build";
  const hosttest::CommandResult r = RunShell(
      ShellQuoted(VDV_CMAKE_COMMAND) + " -S " + ShellQuoted(source.string()) + " -B " + ShellQuoted(build.string()) +
      " -G Ninja -DCMAKE_MAKE_PROGRAM=" + ShellQuoted(VDV_MAKE_PROGRAM) + " -DCMAKE_CXX_COMPILER=" +
      ShellQuoted(VDV_CXX_COMPILER) + " -DCMAKE_PREFIX_PATH=" + ShellQuoted(m_prefix.string()) + " && " +
      ShellQuoted(VDV_CMAKE_COMMAND) + " --build " + ShellQuoted(build.string()));
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  return r.exitStatus == 0 ? build / "host" : fs::path();
}

fs::path InstalledPrefix::BuildWithDocCommand(const std::string& commandName, const std::string& program) {
  const fs::path source = m_scratch / (commandName + "-host");
  WriteEmbeddingExamples(source);
  const auto commands = EmbeddingDocBlocks("command");
  const auto command = commands.find(commandName);
  if (command == commands.end()) {
    ADD_FAILURE() << "docs/embedding.md has no command block " << commandName;
    return {};
  }
  const hosttest::CommandResult r =
      RunShell("cd " + ShellQuoted(source.string()) + " && " + command->second,
               {{"PKG_CONFIG_PATH", (m_prefix / VDV_INSTALL_LIBDIR / "pkgconfig").string()}});
  EXPECT_EQ(r.exitStatus, 0) << command->second << r.out << r.err;
  return r.exitStatus == 0 ? source / program : fs::path();
}

std::map<std::string, std::string> InstalledPrefix::DefaultDatabase(std::map<std::string, std::string> extra) const {
  extra["XDG_DATA_HOME"] = (m_scratch / "data").string();
  extra["VODIDUVOR_DB"] = "";
  return extra;
}

fs::path InstalledPrefix::BuildHostProgram(const std::string& file, const std::string& source,
                                          const std::string& compiler, const std::string& flags,
                                          const std::string& libraries) {
  const std::string program = fs::path(file).stem().string();
  const fs::path folder = m_scratch / program;
  // A C host links the module alone (vodiduvor); a C++ host uses the platform libraries' classes
  // too (vodiduvor-cxx).
  const std::string pc = fs::path(file).extension() == ".c" ? "vodiduvor" : "vodiduvor-cxx";
  fs::create_directories(folder);
  std::ofstream(folder / file, std::ios::binary) << source;
  const hosttest::CommandResult build =
      RunShell("cd " + ShellQuoted(folder.string()) + " && " + compiler + " " + flags + " " + ShellQuoted(file) +
                   " -o " + ShellQuoted(program) +
                   " $(pkg-config --cflags --libs " + pc + ") " + libraries +
                   " -Wl,-rpath,\"$(pkg-config --variable=libdir vodiduvor)\"",
               {{"PKG_CONFIG_PATH", (m_prefix / VDV_INSTALL_LIBDIR / "pkgconfig").string()}});
  EXPECT_EQ(build.exitStatus, 0) << build.out << build.err;
  return build.exitStatus == 0 ? folder / program : fs::path();
}

fs::path InstalledPrefix::BuildCHost() {
  const fs::path source = m_scratch / "c-host";
  WriteDocExamples("c-api.md", source);
  const auto commands = DocBlocks("c-api.md", "command");
  if (commands.count("c99") == 0) {
    ADD_FAILURE() << "docs/c-api.md has no command block c99";
    return {};
  }
  const hosttest::CommandResult build = RunShell("cd " + ShellQuoted(source.string()) + " && " + commands.at("c99"),
                                                 {{"PKG_CONFIG_PATH", (m_prefix / VDV_INSTALL_LIBDIR / "pkgconfig").string()}});
  EXPECT_EQ(build.exitStatus, 0) << commands.at("c99") << build.out << build.err;
  return build.exitStatus == 0 ? source / "c-host" : fs::path();
}

std::string InstalledPrefix::CHostLines(const std::vector<std::string>& names) const {
  const nlohmann::json record = ShownRecord(hosttest::FinishVodiduvor(
      hosttest::StartProgram((m_prefix / "bin/vodiduvor").string(), {"show", "--names", names[0], names[1], names[2]},
                             DefaultDatabase()),
      60));
  if (record.is_discarded()) return "(no record)";
  std::string lines = std::to_string(record["CId"].get<long>()) + " " + names[0] + "/" + names[1] + "/" + names[2] + "\n";
  const std::pair<const char*, const char*> printed[] = {
      {"XjDqy", "Pa"}, {"DjCnSwGqWd", "°C"}, {"DjKtSwXdSd", "(fraction)"}, {"XjSwPjFs", "m/s"}, {"DjSwPjFs", "m/s"}};
  for (const auto& [key, unit] : printed) {
    char line[128];
    if (record[key].is_null()) std::snprintf(line, sizeof line, "%s none\n", key);
    else std::snprintf(line, sizeof line, "%s %.6g %s\n", key, record[key].get<double>(), unit);
    lines += line;
  }
  return lines;
}

fs::path InstalledPrefix::BuildWithPkgConfig() { return BuildWithDocCommand("pkg-config", "host"); }
fs::path InstalledPrefix::BuildDlopenHost() { return BuildWithDocCommand("dlopen", "dlopen-host"); }

}  // namespace installtest
