// init, import, export and show, run as the built command on fresh SQLite files.
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/RunCommand.h"
#include "os/Gb18030.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;
using hosttest::LineCount;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ToGbk(const std::string& utf8) {
  // GB18030 writes the characters of GBK with GBK's own bytes.
  std::string out;
  EXPECT_TRUE(VdvOs::Utf8AsGb18030(utf8, out));
  return out;
}

// A scratch folder with a database file per test.
class CatalogueCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vodiduvor-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(folder_, ec);
  }

  std::string Uri(const std::string& name = "weather.db") const { return "sqlite:" + (folder_ / name).string(); }

  CommandResult Run(std::vector<std::string> args, const std::string& uri) const {
    args.insert(args.begin(), {"--db", uri});
    return hosttest::RunVodiduvor(args);
  }
  CommandResult Run(std::vector<std::string> args) const { return Run(std::move(args), Uri()); }

  std::string Export(const std::string& uri, int source = 0) const {
    const CommandResult r = Run({"export", "--source", std::to_string(source)}, uri);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r.out;
  }

  fs::path File(const std::string& name, const std::string& bytes) const {
    const fs::path path = folder_ / name;
    WriteAll(path, bytes);
    return path;
  }

  // A refusal at a place in a file: the one line is exactly "FILE:LINE:COLUMN: message".
  static void ExpectFileFailure(const CommandResult& r, const std::string& line) {
    EXPECT_EQ(r.exitStatus, 2) << r.err;
    EXPECT_EQ(r.err, line + "\n");
  }

  static void ExpectOneLineFailure(const CommandResult& r, const std::string& part) {
    EXPECT_EQ(r.exitStatus, 2) << r.err;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("vodiduvor: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(part), std::string::npos) << "wanted \"" << part << "\" in: " << r.err;
  }

  // Runs the command (or program, with args as given) as user, who may not enter a build under
  // /root: it runs from a copy of the command and its libraries in the test's folder. As a user
  // that is not root, it runs as that user whatever user says.
  bool CanRunAsOtherUsers() const { return geteuid() != 0 || fs::exists(kRunuser); }
  CommandResult RunAs(const std::string& user, std::vector<std::string> args, const std::string& uri,
                      const std::string& program = "") const {
    std::string path = program;
    if (path.empty()) {
      path = CommandCopy().string();
      args.insert(args.begin(), {"--db", uri});
    }
    if (geteuid() != 0) return hosttest::FinishVodiduvor(hosttest::StartProgram(path, args), 60);
    args.insert(args.begin(), {"-u", user, "--", path});
    return hosttest::FinishVodiduvor(hosttest::StartProgram(kRunuser, args), 60);
  }
  fs::path CommandCopy() const {
    const fs::path command = folder_ / "command";
    if (fs::exists(command / "bin/vodiduvor")) return command / "bin/vodiduvor";
    fs::create_directories(command / "bin");
    fs::copy_file(hosttest::VodiduvorPath(), command / "bin/vodiduvor");
    fs::copy(fs::path(VDV_BINARY_DIR) / "lib", command / "lib",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const auto& entry : fs::recursive_directory_iterator(command)) {
      if (!entry.is_symlink()) fs::permissions(entry.path(), kEnterable);
    }
    fs::permissions(command, kEnterable);
    fs::permissions(folder_, kEnterable);
    return command / "bin/vodiduvor";
  }
  // The sample catalogue in a new file owned by user: `init --sample` would read it from the
  // source tree, which another user may not enter (a checkout under /root).
  void MakeSampleAs(const std::string& user, const std::string& uri) const {
    const CommandResult init = RunAs(user, {"init"}, uri);
    ASSERT_EQ(init.exitStatus, 0) << init.err;
    const CommandResult import = RunAs(user, {"import", ReadableSample().string()}, uri);
    ASSERT_EQ(import.exitStatus, 0) << import.err;
  }
  // The sample catalogue where any user can read it.
  fs::path ReadableSample() const {
    const fs::path sample = folder_ / "cities.csv";
    if (!fs::exists(sample)) fs::copy_file(fs::path(VDV_SOURCE_DIR) / "data/sample-cities.csv", sample);
    fs::permissions(sample, kReadable);
    return sample;
  }
  // A folder every user may write to, where each may remove only their own files (as /tmp).
  fs::path SharedFolder() const {
    const fs::path shared = folder_ / "shared";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(folder_, kEnterable);
    return shared;
  }
  // The names in a folder, one a line, sorted.
  static std::string Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    return text;
  }

  static constexpr const char* kRunuser = "/usr/sbin/runuser";
  static constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  static constexpr fs::perms kEnterable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec;

  fs::path folder_;
};

const std::string kHeader =
    "Country,Province,City,DistrictCode,JD,WD,XjDqy,XjKtSwGqWd,XjKtSwSqWd,XjKtRPjWd,XjJsRJC,XjSwPjFs,"
    "XjKtDqTmDDj,ZRYPjXdSd,XjTfSwGqWd,XjTfSwXdSd,DjDqy,DjCnSwGqWd,DjKtSwGqWd,DjSwZdFxPjFs,ZlYPjXdSd,"
    "DjTfSwGqWd,DjKtSwXdSd,DjSwPjFs,DjLfStCxXz_N,DjLfStCxXz_NE,DjLfStCxXz_E,DjLfStCxXz_SE,DjLfStCxXz_S,"
    "DjLfStCxXz_SW,DjLfStCxXz_W,DjLfStCxXz_NW,DBMNPJWD,DBMZRYPJWD,DBMZLYPJWD\r\n";

TEST_F(CatalogueCommand, InitSampleExportsTheSampleInTableUnits) {
  const CommandResult init = Run({"init", "--sample"});
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  EXPECT_NE(init.out.find("13 added"), std::string::npos) << init.out;

  const std::string text = Export(Uri());
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(LineCount(text), 14);
  // Beijing: every value as the sample gives it, pressures in hPa, humidities in %; the columns the
  // sample does not give are empty, not 0.
  EXPECT_NE(text.find("\r\n中国,北京,北京,寒冷地区,116.41,39.9,998.6,33.5,26.4,,,,,,,,1020.4,,-9.9,,45,,45,"
                      ",,,,,,,,,,,\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("中国,西藏,拉萨,寒冷地区,91.14,29.66,652.3,"), std::string::npos);
  // Nothing in the handbook table yet.
  EXPECT_EQ(Export(Uri(), 1), kHeader);
}

// What init, import and run did, for a program: one JSON object (or CSV line) in place of the
// lines, the same counts; warnings stay lines on standard error.
TEST_F(CatalogueCommand, WhatWasStoredInEachFormat) {
  const CommandResult init = Run({"init", "--sample", "--format", "json"});
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  const auto initJson = nlohmann::json::parse(init.out);
  EXPECT_EQ(initJson["Database"], Uri());
  EXPECT_EQ(initJson["Import"]["Rows"], 13);
  EXPECT_EQ(initJson["Import"]["Added"], 13);
  EXPECT_EQ(initJson["Import"]["NewCities"], 13);
  EXPECT_EQ(Run({"init", "--format", "json"}).out, "{\"Database\":\"" + Uri() + "\",\"Import\":null}\n");

  const fs::path file = File("two.csv", "Country,Province,City,WD,XjKtSwSqWd,XjKtSwGqWd\n中国,北京,北京,39.8,34,33\n中国,新疆,吐鲁番,42.9,,\n");
  const CommandResult json = Run({"import", "--source", "handbook", "--format", "json", file.string()});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"Table\":\"handbook\",\"Rows\":2,\"Added\":2,\"Updated\":0,\"NewCities\":1,\"Encoding\":\"UTF-8\","
            "\"Warnings\":1}\n");
  EXPECT_NE(json.err.find(file.string() + ":2:"), std::string::npos) << "the warning is a line still: " << json.err;
  const CommandResult csv = Run({"import", "--source", "handbook", "--format", "csv", file.string()});
  ASSERT_EQ(csv.exitStatus, 0) << csv.err;
  EXPECT_EQ(csv.out, "Table,Rows,Added,Updated,NewCities,Encoding,Warnings\r\nhandbook,2,0,2,0,UTF-8,1\r\n");

  const fs::path script = File("check.txt", "call ShowWeatherDlgById 1\nexpect grid 城市 北京\nclick 1\n");
  const CommandResult run = Run({"run", "--format", "json", script.string()});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const auto transcript = nlohmann::json::parse(run.out);
  EXPECT_EQ(transcript["Held"], true);
  ASSERT_TRUE(transcript["Transcript"].is_array());
  EXPECT_EQ(transcript["Transcript"][0], "open 5460 \"气象参数管理器\"") << run.out;
}

// Every command takes --format, listed in its help.
TEST_F(CatalogueCommand, EveryCommandTakesFormat) {
  const CommandResult top = hosttest::RunVodiduvor({"--help"});
  std::istringstream lines(top.out.substr(top.out.find("Subcommands:")));
  std::vector<std::string> commands;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  ASSERT_GT(commands.size(), 10u) << top.out;
  for (const std::string& command : commands) {
    const CommandResult help = hosttest::RunVodiduvor({command, "--help"});
    EXPECT_NE(help.out.find("\n  --format "), std::string::npos) << command << ":\n" << help.out;
  }
}

TEST_F(CatalogueCommand, InitLoadsAnotherCatalogueFileOfTheSameFormat) {
  const fs::path file = File("own.csv", "Country,Province,City,DjDqy\n中国,新疆,吐鲁番,1028.4\n中国,西藏,那曲,\n");
  // On a fresh default database it takes the place of the national catalogue.
  const std::map<std::string, std::string> home = {{"XDG_DATA_HOME", (folder_ / "home").string()}};
  const CommandResult init = hosttest::RunVodiduvor({"init", "--catalogue", file.string()}, home);
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  EXPECT_TRUE(init.err.empty()) << init.err;
  EXPECT_NE(init.out.find("imported 2 rows into the design-code table (2 added, 0 updated, 2 new cities)"),
            std::string::npos)
      << init.out;
  const std::string text = hosttest::RunVodiduvor({"export"}, home).out;
  EXPECT_EQ(LineCount(text), 3) << text;
  EXPECT_NE(text.find("中国,新疆,吐鲁番,,,,,,,,,,,,,,1028.4,"), std::string::npos) << text;

  // A file with an error is refused as import refuses it; --sample and --catalogue exclude each other.
  const fs::path bad = File("bad.csv", "Country,Province,City,DjDqy\n中国,a,b,x\n");
  ExpectFileFailure(Run({"init", "--catalogue", bad.string()}), bad.string() + ":2:8: DjDqy: \"x\" is not a number");
  ExpectOneLineFailure(Run({"init", "--sample", "--catalogue", file.string()}), "--sample and --catalogue cannot be given together");
}

TEST_F(CatalogueCommand, ExportThenImportIntoAnEmptyDatabaseGivesTheSameExport) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  // A second city row with every column set and awkward names, in the handbook table too.
  const std::string extra = kHeader +
      "\"Côte, d'Ivoire\",\"Lagunes \"\"Sud\"\"\",Abidjan,夏热冬暖地区,-4.03,5.32,1008.25,31.5,27.1,28.9,6.5,"
      "3.2,4,80,30.1,72.5,1010.5,20.5,19.5,2.5,81,22.5,79,2.1,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,27.5,30.5,24.5\r\n";
  const fs::path extraFile = File("extra.csv", extra);
  ASSERT_EQ(Run({"import", extraFile.string()}).exitStatus, 0);
  ASSERT_EQ(Run({"import", "--source", "1", extraFile.string()}).exitStatus, 0);

  for (int source : {0, 1}) {
    const std::string first = Export(Uri(), source);
    const fs::path file = File("export" + std::to_string(source) + ".csv", first);
    const std::string copy = Uri("copy" + std::to_string(source) + ".db");
    const CommandResult import = Run({"import", "--source", std::to_string(source), file.string()}, copy);
    ASSERT_EQ(import.exitStatus, 0) << import.err;
    EXPECT_EQ(Export(copy, source), first) << "source " << source;
  }
  EXPECT_NE(Export(Uri(), 0).find(extra.substr(kHeader.size())), std::string::npos);
}

// A place in a file is named as editors read it: FILE:LINE:COLUMN, the column in characters.
TEST_F(CatalogueCommand, AFileWithAnErrorChangesNothingAndNamesLineAndColumn) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const std::string before = Export(Uri());
  // Line 2 would add a city and line 3 would update Beijing; line 4 is bad.
  const fs::path bad = File("bad.csv",
                            "Country,Province,City,XjDqy,DjDqy\n"
                            "中国,新疆,乌鲁木齐,906.7,924.6\n"
                            "中国,北京,北京,1000,1000\n"
                            "中国,上海,上海,1005.3,1O25.1\n");
  const CommandResult r = Run({"import", bad.string()});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err, bad.string() + ":4:17: DjDqy: \"1O25.1\" is not a number\n");
  EXPECT_EQ(Export(Uri()), before);

  // A name is one line: a quoted field that spans lines is refused at the line break.
  const fs::path quoted = File("quoted.csv",
                               "Country,Province,City,XjDqy\n"
                               "中国,\"北\n京\",北京,x\n");
  EXPECT_EQ(Run({"import", quoted.string()}).err,
            quoted.string() + ":2:6: Province: the name holds a line feed (U+000A) at character 2; a name is one line "
                              "of text without control characters\n");
  EXPECT_EQ(Export(Uri()), before);
}

TEST_F(CatalogueCommand, AWriteThatFailsPartWayRollsBackTheWholeFile) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const std::string before = Export(Uri());
  const fs::path file = File("ok.csv", "Country,Province,City,XjDqy\n中国,新疆,乌鲁木齐,906.7\n中国,北京,北京,1000\n");
  const CommandResult r = Run({"import", file.string()}, Uri() + "?mode=ro");
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(LineCount(r.err), 1) << r.err;
  EXPECT_EQ(Export(Uri()), before);
}

TEST_F(CatalogueCommand, PartialFilesUpdateOnlyTheirColumns) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const fs::path file = File("partial.csv",
                             "City,Province,Country,DjDqy,XjKtDqTmDDj\n"
                             "北京,北京,中国,1021.5,5\n"
                             "新城,新疆,中国,,\n");
  const CommandResult r = Run({"import", file.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("1 added, 1 updated, 1 new city)"), std::string::npos) << r.out;
  const std::string text = Export(Uri());
  // Beijing keeps everything else; the new city has no values at all, its climate zone included.
  EXPECT_NE(text.find("中国,北京,北京,寒冷地区,116.41,39.9,998.6,33.5,26.4,,,,5,,,,1021.5,,-9.9,"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\n中国,新疆,新城," + std::string(32, ',').substr(1) + "\r\n"), std::string::npos) << text;
  // Its host record has the record's defaults there, and show marks them.
  const CommandResult show = Run({"show", "--names", "中国", "新疆", "新城"});
  ASSERT_EQ(show.exitStatus, 0) << show.err;
  const auto record = nlohmann::json::parse(show.out);
  EXPECT_TRUE(record["DistrictCode"].is_null()) << show.out;
  EXPECT_TRUE(record["DjDqy"].is_null()) << show.out;
}

TEST_F(CatalogueCommand, Gb18030FilesAreDetectedAndConverted) {
  const std::string sample = ReadAll(fs::path(VDV_SOURCE_DIR) / "data/sample-cities.csv");
  const fs::path gbk = File("gbk.csv", ToGbk(sample));
  ASSERT_NE(ReadAll(gbk), sample);
  const CommandResult r = Run({"import", gbk.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("converted from GB18030"), std::string::npos) << r.out;

  const fs::path utf8 = File("utf8.csv", sample);
  ASSERT_EQ(Run({"import", utf8.string()}, Uri("utf8.db")).exitStatus, 0);
  EXPECT_EQ(Export(Uri()), Export(Uri("utf8.db")));

  const fs::path neither = File("neither.csv", "Country,Province,City\n\xFF\xFE,a,b\n");
  ExpectFileFailure(Run({"import", neither.string()}),
                    neither.string() + ":2:1: the byte 0xFF is neither UTF-8 nor GB18030 text");

  // A UTF-8 file with one line in GBK is refused at that line, and stores nothing.
  const std::string before = Export(Uri());
  const fs::path mixed = File("mixed.csv", sample + ToGbk("中国,日本,东京,,,,,,,,,,\n"));
  ExpectFileFailure(Run({"import", mixed.string()}),
                    mixed.string() + ":15:1: the byte 0xD6 is not UTF-8, while line 2 is UTF-8 text; a file must be "
                                     "UTF-8 or GB18030 throughout (convert it, e.g. with iconv)");
  EXPECT_EQ(Export(Uri()), before);
}

// A file that is UTF-8 but for a few bytes within its lines (a name typed in Latin-1 among Chinese
// ones) is UTF-8 with errors: refused at its first bad byte, nothing stored, never read as GB18030,
// which would store the Chinese names as other characters.
TEST_F(CatalogueCommand, FilesThatAreUtf8ButForSomeBytesAreRefusedAtTheFirstOfThem) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const std::string before = Export(Uri());
  const fs::path fixtures = fs::path(VDV_SOURCE_DIR) / "tests/host/encoding";
  const std::string rest =
      " is not UTF-8, while the rest of the text is (%s); a file must be UTF-8 or GB18030 throughout (convert it, "
      "e.g. with iconv)";
  struct Case {
    const char* file;
    const char* place;   // LINE:COLUMN of the first bad byte, in characters
    const char* byte;
    const char* counts;
  };
  const Case cases[] = {
      // 中国,北京,Caf\xE9s: as GB18030 its country would be 涓浗.
      {"latin1-city-name.csv", "2:10", "0xE9", "4 UTF-8 characters beyond ASCII, 1 byte that is not"},
      // 寒冷地\xE9区: as GB18030 the zone would be 瀵掑喎鍦...
      {"latin1-climate-zone.csv", "2:13", "0xE9", "10 UTF-8 characters beyond ASCII, 1 byte that is not"},
      // Line 2 is UTF-8 through and through, line 3 has a Latin-1 ü.
      {"latin1-later-line.csv", "3:8", "0xFC", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = fixtures / c.file;
    const CommandResult r = Run({"import", file.string()});
    std::string message = c.counts[0] ? rest : std::string(" is not UTF-8, while line 2 is UTF-8 text; a file must be "
                                                           "UTF-8 or GB18030 throughout (convert it, e.g. with iconv)");
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, c.counts);
    ExpectFileFailure(r, file.string() + ":" + c.place + ": the byte " + c.byte + message);
    EXPECT_EQ(r.out.find("GB18030"), std::string::npos) << r.out;
    EXPECT_EQ(Export(Uri()), before);
  }

  // The national catalogue written in GB18030, where some names read as UTF-8 characters by accident
  // of their bytes, still converts, as the same file in UTF-8 imports.
  const std::string national = ReadAll(fs::path(VDV_SOURCE_DIR) / "data/design-code-stations.csv");
  const fs::path gbk = File("national-gbk.csv", ToGbk(national));
  const CommandResult converted = Run({"import", gbk.string()}, Uri("gbk.db"));
  ASSERT_EQ(converted.exitStatus, 0) << converted.err;
  EXPECT_NE(converted.out.find("converted from GB18030"), std::string::npos) << converted.out;
  ASSERT_EQ(Run({"import", File("national.csv", national).string()}, Uri("utf8.db")).exitStatus, 0);
  EXPECT_EQ(Export(Uri("gbk.db")), Export(Uri("utf8.db")));
}

TEST_F(CatalogueCommand, ShowPrintsWhatTheHostReceives) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const CommandResult byNames = Run({"show", "--names", "中国", "北京", "北京"});
  ASSERT_EQ(byNames.exitStatus, 0) << byNames.err;
  ASSERT_EQ(LineCount(byNames.out), 1);
  const auto record = nlohmann::json::parse(byNames.out);
  EXPECT_EQ(record.begin().key(), "CId");
  EXPECT_EQ(record["CountryName"], "中国");
  EXPECT_EQ(record["ProvinceName"], "北京");
  EXPECT_EQ(record["CityName"], "北京");
  EXPECT_NEAR(record["JD"].get<double>(), 116.41 * M_PI / 180.0, 1e-12);  // radians
  EXPECT_NEAR(record["WD"].get<double>(), 39.90 * M_PI / 180.0, 1e-12);
  EXPECT_NEAR(record["XjDqy"].get<double>(), 99860.0, 1e-6);  // Pa
  EXPECT_NEAR(record["ZlYPjXdSd"].get<double>(), 0.45, 1e-12);  // fraction
  EXPECT_EQ(record["DistrictCode"], 3);
  EXPECT_EQ(record["DataSource"], 0);
  EXPECT_EQ(record.size(), 4u + 32u + 1u + 5u + 13u);
  // After the record, the moist-air values of its design points (sample Beijing: 33.5 and 26.4
  // degrees C at 998.6 hPa; -9.9 degrees C and 45 % at 1020.4 hPa). The sample gives no heating
  // temperature, which none of them needs.
  const auto ordered = nlohmann::ordered_json::parse(byNames.out);
  std::vector<std::string> last;
  for (auto it = std::next(ordered.begin(), 37); it != std::next(ordered.begin(), 42); ++it) last.push_back(it.key());
  EXPECT_EQ(last, (std::vector<std::string>{"SummerHumidityRatio", "SummerEnthalpy", "SummerDewPoint",
                                            "WinterHumidityRatio", "WinterEnthalpy"}));
  // Then where the row comes from: the sample's values are not the code's, so it is not known.
  EXPECT_EQ(std::next(ordered.begin(), 42).key(), "SourceTitle");
  EXPECT_TRUE(record["SourceEdition"].is_null());
  EXPECT_TRUE(record["StationElevationM"].is_null());
  EXPECT_EQ(record["SummerHumidityRatio"], 19.18);
  EXPECT_EQ(record["SummerEnthalpy"], 82.87);
  EXPECT_EQ(record["SummerDewPoint"], 24.01);
  EXPECT_EQ(record["WinterHumidityRatio"], 0.79);
  EXPECT_EQ(record["WinterEnthalpy"], -7.99);

  const CommandResult byId = Run({"show", "--city-id", std::to_string(record["CId"].get<long>())});
  ASSERT_EQ(byId.exitStatus, 0) << byId.err;
  EXPECT_EQ(byId.out, byNames.out);

  // A value the sample does not give is null, not 0.
  EXPECT_TRUE(record["DjCnSwGqWd"].is_null()) << byNames.out;

  // The handbook table has no row for it: the names, every parameter null, DataSource 1, status 3
  // and a line that says so.
  const CommandResult handbook = Run({"show", "--city-id", std::to_string(record["CId"].get<long>()), "--source", "1"});
  EXPECT_EQ(handbook.exitStatus, 3) << handbook.err;
  EXPECT_EQ(handbook.err, "vodiduvor: 中国/北京/北京 has no row in the handbook table\n");
  const auto none = nlohmann::json::parse(handbook.out);
  EXPECT_EQ(none["CityName"], "北京");
  EXPECT_EQ(none["DataSource"], 1);
  int nulls = 0;
  for (const auto& [key, value] : none.items()) nulls += value.is_null();
  EXPECT_EQ(nulls, 32 + 5 + 13) << handbook.out;  // the parameters, the moist-air values, the provenance
}

TEST_F(CatalogueCommand, ImportRefusesWhatTheEditorRefusesAndWhatNoStationHasAndWarnsOfContradictions) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const std::string before = Export(Uri());
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"a correction of 5", "Country,Province,City,DjLfStCxXz_N\n中国,北京,北京,5\n",
       ":2:10: DjLfStCxXz_N: 5 is outside 0 to 1, the range the city editor accepts"},
      {"a longitude of 1190", "Country,Province,City,WD,JD\n中国,北京,北京,39.8,116.4\n中国,新疆,新城,43.8,1190\n",
       ":3:15: JD: 1190 is outside -180 to 180 degrees, where every station's value lies"},
      {"a latitude of 95", "Country,Province,City,WD\n中国,新疆,新城,95\n", ":2:10: WD: 95 is outside -90 to 90 degrees, where every station's value lies"},
      {"a relative humidity of 450 %", "Country,Province,City,XjTfSwXdSd\n中国,新疆,新城,450\n",
       ":2:10: XjTfSwXdSd: 450 is outside 0 to 100 %, where every station's value lies"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = File("bad.csv", c.text);
    const CommandResult r = Run({"import", file.string()});
    ExpectFileFailure(r, file.string() + c.says);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(Export(Uri()), before);
  }

  // A contradiction that can be real is a warning at its place (the first of its two columns), and
  // the whole file is stored.
  const fs::path odd = File("odd.csv",
                            "Country,Province,City,XjKtSwGqWd,XjKtSwSqWd,DjCnSwGqWd,DjKtSwGqWd,DjTfSwGqWd\n"
                            "中国,北京,北京,33.5,34.5,-7.6,-9.9,-3.6\n"
                            "中国,新疆,新城,30,20,-20,-22,-25\n");
  const CommandResult r = Run({"import", odd.string()});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, odd.string() +
                       ":2:15: warning: the summer wet-bulb temperature is above the dry-bulb temperature (XjKtSwSqWd "
                       "34.5 > XjKtSwGqWd 33.5 °C)\n" +
                       odd.string() +
                       ":3:16: warning: the winter ventilation temperature is below the heating temperature (DjCnSwGqWd "
                       "-20 > DjTfSwGqWd -25 °C)\n");
  EXPECT_NE(r.out.find("imported 2 rows"), std::string::npos) << r.out;
  EXPECT_NE(Export(Uri()).find("中国,新疆,新城,,,,,30,20,"), std::string::npos);
}

TEST_F(CatalogueCommand, ImportReadsStandardInputAndExportWritesAByteOrderMarkOnRequest) {
  const std::string sample = ReadAll(fs::path(VDV_SOURCE_DIR) / "data/sample-cities.csv");
  const CommandResult fromInput = hosttest::RunVodiduvor({"--db", Uri(), "import", "-"}, {}, sample);
  ASSERT_EQ(fromInput.exitStatus, 0) << fromInput.err;
  EXPECT_NE(fromInput.out.find("imported 13 rows"), std::string::npos) << fromInput.out;
  const CommandResult bad = hosttest::RunVodiduvor({"--db", Uri(), "import", "-"}, {}, "Country,Province,City,JD\n中国,北京,北京,x\n");
  ExpectFileFailure(bad, "standard input:2:10: JD: \"x\" is not a number");

  const CommandResult plain = Run({"export"});
  const CommandResult marked = Run({"export", "--bom"});
  ASSERT_EQ(marked.exitStatus, 0) << marked.err;
  EXPECT_EQ(marked.out, "\xEF\xBB\xBF" + plain.out);
  // A spreadsheet's file with the mark reads back as the same catalogue.
  const fs::path file = File("marked.csv", marked.out);
  ASSERT_EQ(Run({"import", file.string()}, Uri("copy.db")).exitStatus, 0);
  EXPECT_EQ(Export(Uri("copy.db")), plain.out);
}

// A file larger than the pieces it is read in: an error on its last line is named at its place and
// stores nothing, and the file without that line is stored whole, read from a file, from a pipe or
// from standard input (which are read once, into a temporary file), UTF-8 or GB18030.
TEST_F(CatalogueCommand, AFileLargerThanAReadIsCheckedAndStoredWholeFromAFileAPipeOrStandardInput) {
  constexpr int kCities = 12000;  // about 500 KB
  std::string good = "Country,Province,City,JD,WD,XjDqy\n";
  for (int k = 0; k < kCities; ++k)
    good += "中国,省" + std::to_string(k / 1000) + ",城市" + std::to_string(k) + ",116.4,39.9,1000.5\n";
  const std::string bad = good + "中国,省1,城市坏,116.4,39.9,1O00.5\n";
  const std::string place = ":" + std::to_string(kCities + 2) + ":22: XjDqy: \"1O00.5\" is not a number";
  for (bool gbk : {false, true}) {
    SCOPED_TRACE(gbk ? "GB18030" : "UTF-8");
    const std::string badBytes = gbk ? ToGbk(bad) : bad, goodBytes = gbk ? ToGbk(good) : good;
    const std::string uri = Uri(gbk ? "gbk.db" : "utf8.db");
    const fs::path badFile = File("bad.csv", badBytes);
    ExpectFileFailure(Run({"import", badFile.string()}, uri), badFile.string() + place);
    ExpectFileFailure(hosttest::RunVodiduvor({"--db", uri, "import", "-"}, {}, badBytes), "standard input" + place);
    EXPECT_EQ(Export(uri), kHeader) << "nothing of a refused file is stored";

    const std::string summary = "imported " + std::to_string(kCities) + " rows into the design-code table (" +
                                std::to_string(kCities) + " added, 0 updated, " + std::to_string(kCities) +
                                " new cities)" + (gbk ? ", converted from GB18030" : "") + "\n";
    const CommandResult fromPipe = hosttest::RunVodiduvor({"--db", uri, "import", "/dev/stdin"}, {}, goodBytes);
    ASSERT_EQ(fromPipe.exitStatus, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, summary);
    EXPECT_EQ(LineCount(Export(uri)), 1 + kCities);

    const std::string copy = Uri(gbk ? "gbk-copy.db" : "utf8-copy.db");
    const CommandResult fromFile = Run({"import", File("good.csv", goodBytes).string()}, copy);
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, summary);
    EXPECT_EQ(Export(copy), Export(uri));
  }
}

// A city named twice in a file is one city, written twice, the later line winning: in a province
// the file adds as in one the catalogue has; a city of the same name in another province is another.
TEST_F(CatalogueCommand, ACityNamedTwiceInAFileIsOneCityAndTheLaterLineWins) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const fs::path file = File("twice.csv",
                            "Country,Province,City,XjDqy\n"
                            "中国,新省,新城,1001.5\n"
                            "中国,北京,北京,1002.5\n"
                            "中国,新省,新城,1003.5\n"
                            "中国,另省,新城,1004.5\n"
                            "中国,北京,北京,1005.5\n");
  const CommandResult imported = Run({"import", file.string()});
  ASSERT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 5 rows into the design-code table (2 added, 3 updated, 2 new cities)\n");
  const std::string exported = Export(Uri());
  EXPECT_NE(exported.find("\r\n中国,新省,新城,,,,1003.5,"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\r\n中国,另省,新城,,,,1004.5,"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\r\n中国,北京,北京,"), std::string::npos) << exported;
  EXPECT_NE(exported.find(",1005.5,"), std::string::npos) << exported;
  EXPECT_EQ(LineCount(exported), 1 + 13 + 2);
}

TEST_F(CatalogueCommand, ShowOfAnUnknownCityIsAnError) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  ExpectOneLineFailure(Run({"show", "--city-id", "999"}), "999");
  ExpectOneLineFailure(Run({"show", "--city-id", "0"}), "0");
  ExpectOneLineFailure(Run({"show", "--names", "中国", "北京", "上海"}), "上海");
  ExpectOneLineFailure(Run({"show", "--names", "日本", "东京", "东京"}), "日本");
  ExpectOneLineFailure(Run({"show", "--names", "中国", "东京", "东京"}), "东京");
}

TEST_F(CatalogueCommand, AnUnusableDatabaseGivesOneLineAndStatus2) {
  fs::create_directory(folder_ / "folder.db");
  File("corrupt.db", std::string(8192, '\x5A'));
  const fs::path sample = fs::path(VDV_SOURCE_DIR) / "data/sample-cities.csv";
  struct Case {
    const char* name;
    std::string uri;
  };
  const Case cases[] = {
      {"a folder", Uri("folder.db")},
      {"a corrupt file", Uri("corrupt.db")},
      {"a missing folder", Uri("no/such/folder/weather.db")},
      {"an unknown scheme", "mysql://localhost/weather"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectOneLineFailure(Run({"init"}, c.uri), "");
    ExpectOneLineFailure(Run({"import", sample.string()}, c.uri), "");
    ExpectOneLineFailure(Run({"export"}, c.uri), "");
    ExpectOneLineFailure(Run({"show", "--city-id", "1"}, c.uri), "");
  }
  EXPECT_EQ(ReadAll(folder_ / "corrupt.db"), std::string(8192, '\x5A'));
}

TEST_F(CatalogueCommand, OutputThatCannotBeWrittenIsAnErrorAndNotASuccess) {
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  // Standard output on a full disk: small outputs fail only when the buffers are flushed at the
  // end, an export of the whole catalogue while it writes.
  const std::vector<std::vector<std::string>> commands = {
      {"export"}, {"show", "--city-id", "1"}, {"find", "北"}, {"list"}, {"compare", "--all"}, {"--version"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" > /dev/full", hosttest::VodiduvorPath()};
    if (command[0] != "--version") args.insert(args.end(), {"--db", Uri()});
    args.insert(args.end(), command.begin(), command.end());
    const CommandResult r = hosttest::FinishVodiduvor(hosttest::StartProgram("/bin/sh", args), 60);
    ExpectOneLineFailure(r, "cannot write");
    EXPECT_NE(r.err.find("incomplete"), std::string::npos) << r.err;
    if (command[0] != "--version") {
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
  }
  const CommandResult written = Run({"export"});
  EXPECT_EQ(written.exitStatus, 0) << written.err;
  EXPECT_EQ(written.err, "");
}

// A catalogue the user may only read (installed, or on a share), in a folder they cannot write to:
// reading commands read it, a writing one says why it cannot and how to read it. Root may write
// any file, so as root the commands run as the user nobody.
TEST_F(CatalogueCommand, AFileReadOnlyForTheUserIsSaidSoWithTheReadOnlyForm) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "root without runuser";
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  const fs::path file = folder_ / "weather.db";
  const std::string before = ReadAll(file);
  const fs::path sample = ReadableSample();
  fs::permissions(file, kReadable);
  fs::permissions(folder_, kEnterable);
  const CommandResult import = RunAs("nobody", {"import", sample.string()}, Uri());
  ExpectOneLineFailure(import, "the file is read-only for this user (" + Uri() + "?mode=ro reads it)");
  const CommandResult shown = RunAs("nobody", {"show", "--city-id", "1"}, Uri() + "?mode=ro");
  EXPECT_EQ(shown.exitStatus, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"CityName\":\"北京\""), std::string::npos) << shown.out;
  EXPECT_EQ(ReadAll(file), before);
}

// The same file in a folder the user may write to is refused when it is opened, with the same
// reason, not at the first statement that writes; nothing is made beside it.
TEST_F(CatalogueCommand, AReadOnlyFileInAWritableFolderIsRefusedWhenItIsOpened) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "root without runuser";
  const fs::path shared = SharedFolder();
  const std::string uri = "sqlite:" + (shared / "weather.db").string();
  ASSERT_NO_FATAL_FAILURE(MakeSampleAs("daemon", uri));
  fs::permissions(shared / "weather.db", kReadable);
  const std::string before = ReadAll(shared / "weather.db");
  const CommandResult import = RunAs("daemon", {"import", ReadableSample().string()}, uri);
  ExpectOneLineFailure(import, "cannot open the database \"" + (shared / "weather.db").string() +
                                   "\": the file is read-only for this user (" + uri + "?mode=ro reads it)");
  EXPECT_EQ(import.err.find("statement"), std::string::npos) << import.err;
  EXPECT_EQ(ReadAll(shared / "weather.db"), before);
  EXPECT_EQ(Listing(shared), "weather.db\n");
}

// A reader of another user (a colleague's show of a shared catalogue, in a folder all may write to
// such as /tmp) leaves nothing beside the file, so the owner's next import and edit work; files such
// a reader of an older version left are named with their owner when the owner's writer meets them.
TEST_F(CatalogueCommand, AReaderOfAnotherUserLeavesNothingThatBlocksTheOwnersWrites) {
  if (!CanRunAsOtherUsers() || geteuid() != 0) GTEST_SKIP() << "two users need root and runuser";
  const fs::path shared = SharedFolder();
  const fs::path file = shared / "weather.db";
  const std::string uri = "sqlite:" + file.string();
  ASSERT_NO_FATAL_FAILURE(MakeSampleAs("daemon", uri));
  ASSERT_EQ(Listing(shared), "weather.db\n");
  for (const std::vector<std::string>& read : {std::vector<std::string>{"show", "--city-id", "1"}, {"export"}}) {
    SCOPED_TRACE(read[0]);
    const CommandResult shown = RunAs("nobody", read, uri);
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    EXPECT_NE(shown.out.find("北京"), std::string::npos) << shown.out;
    EXPECT_EQ(Listing(shared), "weather.db\n");
  }
  const CommandResult import = RunAs("daemon", {"import", ReadableSample().string()}, uri);
  EXPECT_EQ(import.exitStatus, 0) << import.err;
  EXPECT_NE(import.out.find("imported 13 rows"), std::string::npos) << import.out;

  // What an older reader left: an empty -wal and a -shm of the user nobody, which the owner may
  // not write. The owner's writer says what they are and whose, before it writes anything.
  const std::string before = ReadAll(file);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string left = file.string() + suffix;
    ASSERT_EQ(RunAs("nobody", {"-c", "umask 022; : > \"$0\"", left}, "", "/bin/sh").exitStatus, 0);
  }
  const CommandResult blocked = RunAs("daemon", {"import", ReadableSample().string()}, uri);
  ExpectOneLineFailure(blocked, "its file " + file.string() +
                                    "-wal belongs to the user nobody and is read-only for this user (an empty "
                                    "write-ahead log that SQLite keeps beside a database while a program has it open");
  EXPECT_EQ(ReadAll(file), before);
  // Readers still read, and while a -wal is there they read through it as SQLite does.
  const CommandResult reread = RunAs("nobody", {"show", "--city-id", "1"}, uri);
  EXPECT_EQ(reread.exitStatus, 0) << reread.err;
}

TEST_F(CatalogueCommand, ImportOfAMissingFileOrFolderIsAnError) {
  ExpectOneLineFailure(Run({"import", (folder_ / "absent.csv").string()}), "absent.csv");
  ExpectOneLineFailure(Run({"import", folder_.string()}), "folder");
  const fs::path empty = File("empty.csv", "");
  const CommandResult r = Run({"import", empty.string()});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err, empty.string() + ":1:1: the file is empty; it needs a header line with Country, Province and City\n");
}

TEST_F(CatalogueCommand, WithoutDbTheEnvironmentOrTheDefaultFileIsUsed) {
  // $VODIDUVOR_DB first.
  const std::string fromEnvironment = (folder_ / "env.db").string();
  const CommandResult byEnvironment =
      hosttest::RunVodiduvor({"init", "--sample"}, {{"VODIDUVOR_DB", "sqlite:" + fromEnvironment}});
  ASSERT_EQ(byEnvironment.exitStatus, 0) << byEnvironment.err;
  EXPECT_TRUE(fs::exists(fromEnvironment));
  EXPECT_EQ(Export("sqlite:" + fromEnvironment).size(), Export(Uri("env.db")).size());

  // Else the file below $XDG_DATA_HOME, its folder created: init --sample gives it the sample
  // instead of the national catalogue.
  const std::map<std::string, std::string> dataHome = {{"XDG_DATA_HOME", (folder_ / "data").string()}};
  const CommandResult byDefault = hosttest::RunVodiduvor({"init", "--sample"}, dataHome);
  ASSERT_EQ(byDefault.exitStatus, 0) << byDefault.err;
  EXPECT_TRUE(byDefault.err.empty()) << byDefault.err;
  EXPECT_TRUE(fs::exists(folder_ / "data/vodiduvor/weather.db"));
  EXPECT_EQ(hosttest::RunVodiduvor({"export"}, dataHome).out, Export(Uri("env.db")));
}

// A fresh home: the first command of any kind finds the national catalogue, says once that it
// was made, and shows real values.
TEST_F(CatalogueCommand, TheFirstUseOfTheDefaultDatabaseFillsItWithTheNationalCatalogue) {
  const std::map<std::string, std::string> home = {{"XDG_DATA_HOME", (folder_ / "home").string()}};
  const CommandResult first = hosttest::RunVodiduvor({"show", "--names", "中国", "黑龙江", "哈尔滨"}, home);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(LineCount(first.err), 1) << first.err;
  EXPECT_NE(first.err.find("holds the 294 stations of the national design code in its design-code table"),
            std::string::npos)
      << first.err;
  const auto harbin = nlohmann::json::parse(first.out);
  EXPECT_DOUBLE_EQ(harbin["DjCnSwGqWd"].get<double>(), -24.2);
  EXPECT_DOUBLE_EQ(harbin["DjKtSwGqWd"].get<double>(), -27.1);
  EXPECT_NEAR(harbin["DjDqy"].get<double>(), 100420.0, 1e-6);  // 1004.2 hPa
  EXPECT_EQ(harbin["DistrictCode"], 1);  // 严寒地区A区, as the zones' table has it
  EXPECT_TRUE(harbin["DjSwPjFs"].is_null()) << "the source gives no wind speeds: " << first.out;

  // Several first uses at once fill it once.
  const std::map<std::string, std::string> shared = {{"XDG_DATA_HOME", (folder_ / "shared").string()}};
  std::vector<hosttest::RunningCommand> running;
  for (int k = 0; k < 4; ++k) running.push_back(hosttest::StartVodiduvor({"show", "--city-id", "1"}, shared));
  int notices = 0;
  for (hosttest::RunningCommand& command : running) {
    const CommandResult r = hosttest::FinishVodiduvor(command, 60);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    notices += r.err.find("holds the 294 stations") != std::string::npos;
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(LineCount(hosttest::RunVodiduvor({"export"}, shared).out), 1 + 294);

  // Once only; every station in the design-code table, each under its province.
  const CommandResult again = hosttest::RunVodiduvor({"export"}, home);
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_TRUE(again.err.empty()) << again.err;
  EXPECT_EQ(LineCount(again.out), 1 + 294);
  EXPECT_NE(again.out.find("\r\n中国,安徽,安庆,夏热冬冷地区,117.05,30.5333,1002.3,35.3,28.1,32.1,,,,,31.8,66,1023.3,-0.2,2.9,,75,4,75,"),
            std::string::npos)
      << again.out.substr(0, 2000);
  EXPECT_EQ(hosttest::RunVodiduvor({"export", "--source", "1"}, home).out, kHeader);

  // The shipped file imports again as it is, with the warning of its one doubtful row.
  const CommandResult import =
      hosttest::RunVodiduvor({"import", (fs::path(VDV_SOURCE_DIR) / "data/design-code-stations.csv").string()}, home);
  ASSERT_EQ(import.exitStatus, 0) << import.err;
  EXPECT_NE(import.out.find("imported 294 rows into the design-code table (0 added, 294 updated, 0 new cities)"),
            std::string::npos)
      << import.out;
  EXPECT_EQ(LineCount(import.err), 1) << import.err;
  EXPECT_NE(import.err.find("design-code-stations.csv:92:74: warning: the winter air-conditioning temperature is "
                            "above the heating temperature (DjKtSwGqWd 2.9 > DjCnSwGqWd -0.2 °C)"),
            std::string::npos)
      << import.err;
  EXPECT_EQ(hosttest::RunVodiduvor({"export"}, home).out, again.out);
}

// Readers and writers that start at once on a fresh home: the file appears whole, so no reader
// finds it half made; it is filled once and said once, and the writers' rows join the catalogue.
// A default file that exists is a reader's to read only: an empty one is refused and left as it
// was, and the first writer fills it.
TEST_F(CatalogueCommand, ReadersAndWritersOnAFreshDefaultFileAllFindTheFilledCatalogue) {
  const std::map<std::string, std::string> home = {{"XDG_DATA_HOME", (folder_ / "home").string()}};
  // A city the national catalogue does not have.
  const fs::path extra = File("extra.csv", "Country,Province,City,DjDqy\n中国,新疆,试验站,1000.0\n");
  std::vector<hosttest::RunningCommand> running;
  for (int k = 0; k < 8; ++k) {
    std::vector<std::string> args;
    if (k % 4 == 0) args = {"import", extra.string()};
    else if (k % 4 == 1) args = {"export"};
    else args = {"show", "--names", "中国", "黑龙江", "哈尔滨"};
    running.push_back(hosttest::StartVodiduvor(args, home));
  }
  int notices = 0;
  for (hosttest::RunningCommand& command : running) {
    const CommandResult r = hosttest::FinishVodiduvor(command, 60);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    notices += r.err.find("holds the 294 stations") != std::string::npos;
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(LineCount(hosttest::RunVodiduvor({"export"}, home).out), 1 + 294 + 1);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "home/vodiduvor"))
    EXPECT_EQ(entry.path().filename().string().find("weather.db.new"), std::string::npos) << entry.path();

  const std::map<std::string, std::string> touched = {{"XDG_DATA_HOME", (folder_ / "touched").string()}};
  const fs::path file = folder_ / "touched/vodiduvor/weather.db";
  fs::create_directories(file.parent_path());
  WriteAll(file, "");
  const CommandResult shown = hosttest::RunVodiduvor({"show", "--city-id", "1"}, touched);
  EXPECT_EQ(shown.exitStatus, 2) << shown.err;
  EXPECT_EQ(LineCount(shown.err), 1) << shown.err;
  EXPECT_NE(shown.err.find("it holds no weather catalogue"), std::string::npos) << shown.err;
  EXPECT_EQ(fs::file_size(file), 0u) << "the reader made nothing in it";
  const CommandResult imported = hosttest::RunVodiduvor({"import", extra.string()}, touched);
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_NE(imported.err.find("holds the 294 stations"), std::string::npos) << imported.err;
  EXPECT_EQ(LineCount(hosttest::RunVodiduvor({"export"}, touched).out), 1 + 294 + 1);
}

}  // namespace
