// The docs' examples of the command run as written: the README's, one after the other, from a copy
// of the top of the source tree (its build and docs folders linked in), on a default database of their
// own, and print what their comments say; the scenario page's first script, on a new default database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The indented lines of the README's section "Using the command".
std::vector<std::string> Examples() {
  std::ifstream in(fs::path(VDV_SOURCE_DIR) / "README.md");
  std::vector<std::string> lines;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Using the command";
    else if (inSection && line.rfind("    ", 0) == 0) lines.push_back(line.substr(4));
  }
  return lines;
}

struct Result {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The command of an example line, without its comment and the blanks before it.
std::string CommandOf(const std::string& example) {
  std::string command = example.substr(0, example.find("  #"));
  while (!command.empty() && command.back() == ' ') command.pop_back();
  return command;
}

constexpr double kDegree = 0.017453292519943295;  // radians

// What each example prints, as its comment in the README says, on the national catalogue the
// first example creates; the examples run in the README's order, so later ones see what earlier
// ones stored. top is the folder they run in.
using OutputCheck = std::function<void(const Result& r, const fs::path& top)>;
const std::map<std::string, OutputCheck>& OutputChecks() {
  static const std::map<std::string, OutputCheck> checks = {
      {"vodiduvor show --names 中国 黑龙江 哈尔滨",
       [](const Result& r, const fs::path&) {
         // The record the host would receive: radians, Pa, fractions, null where the code has no value.
         const nlohmann::json record = nlohmann::json::parse(r.out);
         EXPECT_EQ(record["CityName"], "哈尔滨");
         EXPECT_EQ(record["ProvinceName"], "黑龙江");
         EXPECT_EQ(record["CId"], 56);
         EXPECT_NEAR(record["JD"].get<double>(), 126.7667 * kDegree, 1e-9);
         EXPECT_NEAR(record["WD"].get<double>(), 45.75 * kDegree, 1e-9);
         EXPECT_NEAR(record["XjDqy"].get<double>(), 98770.0, 1e-6);
         EXPECT_NEAR(record["DjKtSwXdSd"].get<double>(), 0.73, 1e-12);
         EXPECT_TRUE(record["XjSwPjFs"].is_null());
       }},
      {"vodiduvor find 广",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_GE(lines.size(), 2u);
         EXPECT_EQ(lines.front(), "165\t中国/广东/广州");
         for (const std::string& line : lines) {
           const std::vector<std::string> fields = Fields(line);
           ASSERT_EQ(fields.size(), 2u) << line;
           EXPECT_GT(std::stol(fields[0]), 0) << line;
           EXPECT_TRUE(Contains(fields[1], "广")) << "a path without 广: " << line;
         }
       }},
      {"vodiduvor find beijing", [](const Result& r, const fs::path&) { EXPECT_EQ(r.out, "1\t中国/北京/北京\n"); }},
      {"vodiduvor list --format csv 中国 广东",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_GE(lines.size(), 2u) << r.out;
         EXPECT_EQ(lines[0], "Id,Name,DesignCodeRow,HandbookRow\r");
         EXPECT_EQ(lines[1], "165,广州,true,false\r");
       }},
      {"vodiduvor nearest 31.0 121.0 -n 3",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_EQ(lines.size(), 3u) << r.out;
         double before = 0.0;
         for (const std::string& line : lines) {
           const std::vector<std::string> fields = Fields(line);
           ASSERT_EQ(fields.size(), 4u) << line;
           const double km = std::stod(fields[1]);
           EXPECT_GE(km, before) << "nearest first: " << line;
           before = km;
         }
         EXPECT_TRUE(Contains(r.out, "\t中国/上海/上海\t")) << r.out;
       }},
      {"vodiduvor list 中国 广东",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_FALSE(lines.empty());
         EXPECT_EQ(lines.front(), "165\t广州\tdesign-code");
         for (const std::string& line : lines) EXPECT_EQ(Fields(line).size(), 3u) << line;
         EXPECT_TRUE(Contains(r.out, "\t深圳\t")) << r.out;
       }},
      {"vodiduvor export --bom > cities.csv",
       [](const Result& r, const fs::path& top) {
         EXPECT_EQ(r.out, "");
         const std::vector<std::string> lines = Lines(ReadFile(top / "cities.csv"));
         ASSERT_FALSE(lines.empty());
         EXPECT_EQ(lines.front().rfind("\xEF\xBB\xBF" "Country,Province,City,", 0), 0u) << lines.front();
         EXPECT_EQ(lines.size(), 1u + 294u) << "the header and the code's 294 stations";
       }},
      {"vodiduvor import --source 1 cities.csv",
       [](const Result& r, const fs::path& top) {
         EXPECT_EQ(r.out, "imported 294 rows into the handbook table (294 added, 0 updated, 0 new cities)\n");
         // The warning names a line of the file: 安庆's.
         const std::vector<std::string> lines = Lines(ReadFile(top / "cities.csv"));
         bool anqing = false;
         for (const std::string& line : Lines(r.err)) {
           const std::size_t at = line.find("cities.csv:");
           if (at == std::string::npos) continue;
           const std::size_t row = std::stoul(line.substr(at + 11));
           anqing = anqing || (row >= 1 && row <= lines.size() && lines[row - 1].rfind("中国,安徽,安庆,", 0) == 0);
         }
         EXPECT_TRUE(anqing) << r.err;
       }},
      {"vodiduvor import-design-days docs/examples/chicago-ohare.ddy",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_GE(lines.size(), 2u);
         EXPECT_EQ(lines[0], "imported 1 row into the design-code table (1 added, 0 updated, 1 new city)");
         EXPECT_EQ(lines[1].rfind("station: USA / IL / Chicago Ohare Intl Ap (city 295)", 0), 0u) << lines[1];
       }},
      {"vodiduvor design-conditions build/default/tests/hourly/CHN_Henan.Zhengzhou.570830_CSWD.epw",
       [](const Result& r, const fs::path&) {
         EXPECT_EQ(r.out.rfind("station: Zhengzhou / Henan / CHN (570830)", 0), 0u) << r.out;
         // A value of each of the code's heating and cooling columns, with its unit.
         for (const char* column : {"\nDjCnSwGqWd: ", "\nDjKtSwGqWd: ", "\nXjKtSwGqWd: ", "\nDjDqy: ", "\nXjDqy: "})
           EXPECT_TRUE(Contains(r.out, column)) << column;
         EXPECT_TRUE(Contains(r.out, "\nDjCnSwGqWd: -1.7 °C")) << r.out;
       }},
      {"vodiduvor compare --names 中国 北京 北京",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_GE(lines.size(), 3u);
         EXPECT_EQ(lines[0], "中国/北京/北京 (city 1)");
         // The handbook table was filled from the export: the two agree.
         bool pressure = false;
         for (const std::string& line : lines) {
           if (line.rfind("XjDqy ", 0) != 0) continue;
           pressure = true;
           std::istringstream words(line);
           std::string name, unit, code, handbook;
           words >> name >> unit >> code >> handbook;
           EXPECT_EQ(unit, "hPa");
           EXPECT_EQ(code, "1000.2");
           EXPECT_EQ(handbook, code);
         }
         EXPECT_TRUE(pressure) << r.out;
       }},
      {"vodiduvor compare --all",
       [](const Result& r, const fs::path&) {
         // Only the station added after the handbook table was filled.
         EXPECT_EQ(r.out, "295\tUSA/IL/Chicago Ohare Intl Ap\tonly in the design-code table\n");
       }},
      {"vodiduvor run docs/examples/confirm-beijing.txt",
       [](const Result& r, const fs::path&) {
         const std::vector<std::string> lines = Lines(r.out);
         ASSERT_FALSE(lines.empty());
         const std::string& last = lines.back();
         ASSERT_EQ(last.rfind("return 1 ", 0), 0u) << r.out;
         const nlohmann::json record = nlohmann::json::parse(last.substr(9));
         EXPECT_EQ(record["CityName"], "北京");
         EXPECT_EQ(record["CId"], 1);
         EXPECT_NEAR(record["XjDqy"].get<double>(), 100020.0, 1e-6);
       }},
      {"vodiduvor revert --names 中国 河北 廊坊（霸州）",
       [](const Result& r, const fs::path&) {
         EXPECT_EQ(r.out,
                   "中国/河北/廊坊（霸州）: the design-code row holds the values of GB 50736-2012 again (station 54518 "
                   "霸州, 1971-2000)\n");
       }},
      {"vodiduvor restore", [](const Result& r, const fs::path&) { EXPECT_EQ(r.out, "") << "nothing was deleted"; }},
  };
  return checks;
}

TEST(Readme, TheCommandExamplesRunAsWritten) {
  const std::vector<std::string> examples = Examples();
  ASSERT_GE(examples.size(), 5u);
  ASSERT_EQ(examples[0].rfind("export PATH=", 0), 0u) << "the examples start by putting the command on PATH";

  char pattern[] = "/tmp/vodiduvor-readme-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  fs::create_directories(top / "build");
  fs::create_directory_symlink(VDV_BINARY_DIR, top / "build/default");
  fs::create_directory_symlink(fs::path(VDV_SOURCE_DIR) / "docs", top / "docs");
  fs::create_directory(top / "data-home");

  // Standard error stays empty but for what the README says there: the one line of the first use
  // of the default database, and an import's warnings. Standard output is what the example's
  // comment says it shows.
  int firstUseNotices = 0;
  for (std::size_t k = 1; k < examples.size(); ++k) {
    SCOPED_TRACE(examples[k]);
    const fs::path script = top / "example.sh";
    std::ofstream(script) << "set -euo pipefail\n" << examples[0] << "\n" << examples[k] << "\n";
    Result r;
    r.status = std::system(("cd '" + top.string() + "' && env -u DISPLAY -u VODIDUVOR_DB XDG_DATA_HOME='" +
                            (top / "data-home").string() + "' bash --norc --noprofile example.sh >out.txt 2>err.txt")
                               .c_str());
    r.out = ReadFile(top / "out.txt");
    r.err = ReadFile(top / "err.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : Lines(r.err)) {
      if (line.rfind("vodiduvor: the new database ", 0) == 0) {
        ++firstUseNotices;
        continue;
      }
      const bool warning = line.find(": warning: ") != std::string::npos;
      EXPECT_TRUE(warning && examples[k].find("vodiduvor import") != std::string::npos)
          << "its standard error: " << line;
    }
    const auto check = OutputChecks().find(CommandOf(examples[k]));
    if (check == OutputChecks().end()) {
      ADD_FAILURE() << "the README's example has no check of its output here (OutputChecks)";
      continue;
    }
    check->second(r, top);
  }
  EXPECT_EQ(firstUseNotices, 1) << "the default database is created once, by the first example";
  EXPECT_TRUE(fs::exists(top / "data-home/vodiduvor/weather.db"));

  std::error_code ec;
  fs::remove_all(top, ec);
}

// The first script of docs/scenarios.md, which its comment says confirms Beijing, does so on the
// catalogue a new user has: the national one of the default database.
TEST(ScenarioPage, TheFirstScriptConfirmsBeijingOnANewDefaultDatabase) {
  std::ifstream in(fs::path(VDV_SOURCE_DIR) / "docs/scenarios.md");
  std::string script;
  bool started = false;
  for (std::string line; std::getline(in, line);) {
    const bool indented = line.rfind("    ", 0) == 0;
    if (indented) {
      script += line.substr(4) + "\n";
      started = true;
    } else if (started) {
      break;
    }
  }
  ASSERT_NE(script.find("call ShowWeatherDlgById 1"), std::string::npos) << script;

  char pattern[] = "/tmp/vodiduvor-scenario-page-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  std::ofstream(top / "first.txt") << script;
  Result r;
  r.status = std::system(("env -u DISPLAY -u VODIDUVOR_DB XDG_DATA_HOME='" + (top / "data").string() + "' '" +
                          (fs::path(VDV_BINARY_DIR) / "bin/vodiduvor").string() + "' run '" +
                          (top / "first.txt").string() + "' >'" + (top / "out.txt").string() + "' 2>/dev/null")
                             .c_str());
  r.out = ReadFile(top / "out.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("close 5460 IDOK\nreturn 1 {\"CId\":1,"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("box "), std::string::npos) << "no question stands in its way: " << r.out;

  std::error_code ec;
  fs::remove_all(top, ec);
}

}  // namespace
