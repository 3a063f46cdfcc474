// Shell completion: what vodiduvor complete offers at the cursor, with names from a real
// catalogue, and the bash completion script that reads it, run in a real bash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/CommandLine.h"
#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;
using hosttest::RunVodiduvor;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vodiduvor-complete-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    uri_ = "sqlite:" + (folder_ / "weather.db").string();
    ASSERT_EQ(RunVodiduvor({"--db", uri_, "init", "--sample"}).exitStatus, 0);
    std::ofstream(folder_ / "abroad.csv") << "Country,Province,City\nCôte d'Ivoire,Lagunes,Abidjan\n";
    ASSERT_EQ(RunVodiduvor({"--db", uri_, "import", (folder_ / "abroad.csv").string()}).exitStatus, 0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The kind ("words" or "files"), the word as typed, then the candidates.
  static std::vector<std::string> Complete(const std::string& line,
                                           const std::map<std::string, std::string>& environment = {}) {
    const CommandResult r = RunVodiduvor({"complete", line}, environment);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    return Lines(r.out);
  }

  fs::path folder_;
  std::string uri_;
};

TEST_F(Completion, CommandsOptionsAndNamesAtTheCursor) {
  const std::string db = "vodiduvor --db " + uri_ + " ";
  struct Case {
    std::string line;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {"vodiduvor ",
       {"words", "", "manage", "show", "find", "nearest", "list", "compare", "init", "import", "import-design-days", "design-conditions", "export", "revert", "restore", "run", "help"}},
      {"vodiduvor n", {"words", "n", "nearest"}},
      {"vodiduvor help f", {"words", "f", "find"}},
      {"vodiduvor help find ", {"words", ""}},
      {"vodiduvor --", {"words", "--", "--db", "--help", "--version"}},
      {"vodiduvor show --",
       {"words", "--", "--help", "--city-id", "--names", "--source", "--format", "--json", "--"}},
      {"vodiduvor find --s", {"words", "--s", "--source"}},
      // Every option's values: the words it takes, or file names.
      {"vodiduvor show --source ", {"words", "", "code", "handbook"}},
      {"vodiduvor find --format ", {"words", "", "text", "json", "csv"}},
      {"vodiduvor export --format j", {"words", "j", "json"}},
      {"vodiduvor import-design-days --heating ", {"words", "", "99.6", "99", "code"}},
      {"vodiduvor import-design-days --heating 99 --cooling 0", {"words", "0", "0.4"}},
      {"vodiduvor import-design-days --heating 99 ", {"files", ""}},
      {"vodiduvor init --catalogue ", {"files", ""}},
      {"vodiduvor design-conditions ", {"files", ""}},
      {"vodiduvor design-conditions --format ", {"words", "", "text", "json"}},
      {"vodiduvor show --city-id ", {"words", ""}},
      {"vodiduvor --db=sq", {"words", "--db=sq", "--db=sqlite:", "--db=sqlite::memory:"}},
      {"vodiduvor --db ", {"words", "", "sqlite:", "sqlite::memory:", "postgresql://"}},
      // Names from the catalogue of the line's --db, one level after the other.
      {db + "show --names ", {"words", "", "中国", "Côte d'Ivoire"}},
      {db + "show --names 中国 广", {"words", "广", "广东"}},
      {db + "manage --names 中国 广东 ", {"words", "", "广州", "深圳"}},
      {db + "compare -- 中国 广东 深", {"words", "深", "深圳"}},
      {db + "show --source 1 -- 中国 北", {"words", "北", "北京"}},
      {db + "list 'Côte d", {"words", "'Côte d", "Côte d'Ivoire"}},
      {db + "list Côte\\ d\\'Iv", {"words", "Côte\\ d\\'Iv", "Côte d'Ivoire"}},
      {db + "list \"Côte d'Ivoire\" ", {"words", "", "Lagunes"}},
      {db + "list 中国 北京 ", {"words", ""}},
      {"vodiduvor import ", {"files", ""}},
      {"vodiduvor run scr", {"files", "scr"}},
      {"vodiduvor nearest ", {"words", ""}},
      {"vodiduvor shwo ", {"words", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Complete(c.line), c.says) << c.line;
}

// Every option of every command completes its value: the words of a list of choices, file names
// for a FILE, nothing for a number (no option is left without completion by an oversight).
TEST(CompletionOfValues, EveryOptionOfEveryCommand) {
  host::CommandLine line;
  int checked = 0;
  for (const CLI::App* command : line.Commands()) {
    for (const CLI::Option* option : command->get_options()) {
      if (option->get_positional() || option->get_items_expected_max() == 0) continue;
      const std::string name = option->get_name(false, false);
      const std::string type = option->get_type_name();
      std::vector<std::string> wanted;
      if (name == "--names") continue;  // names from the catalogue, above
      if (type == "FILE") {
        wanted = {"files", ""};
      } else if (type.find('|') != std::string::npos) {
        wanted = {"words", ""};
        std::size_t start = 0;
        for (std::size_t bar; (bar = type.find('|', start)) != std::string::npos; start = bar + 1)
          wanted.push_back(type.substr(start, bar - start));
        wanted.push_back(type.substr(start));
      } else {
        wanted = {"words", ""};  // a number or an id: nothing to offer
      }
      const CommandResult r = RunVodiduvor({"complete", "vodiduvor " + command->get_name() + " " + name + " "});
      EXPECT_EQ(Lines(r.out), wanted) << command->get_name() << " " << name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

TEST_F(Completion, NeverMakesADatabase) {
  const fs::path dataHome = folder_ / "data";
  fs::create_directory(dataHome);
  const std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", dataHome.string()}};
  EXPECT_EQ(Complete("vodiduvor show --names ", environment), (std::vector<std::string>{"words", ""}));
  const std::string absent = (folder_ / "absent.db").string();
  EXPECT_EQ(Complete("vodiduvor --db sqlite:" + absent + " list ", environment), (std::vector<std::string>{"words", ""}));
  EXPECT_TRUE(fs::is_empty(dataHome));
  EXPECT_FALSE(fs::exists(absent));
  // The default file once it exists, and $VODIDUVOR_DB before it.
  ASSERT_EQ(RunVodiduvor({"init", "--sample"}, environment).exitStatus, 0);
  EXPECT_EQ(Complete("vodiduvor show --names 中", environment), (std::vector<std::string>{"words", "中", "中国"}));
  EXPECT_EQ(Complete("vodiduvor show --names C", {{"VODIDUVOR_DB", uri_}}),
            (std::vector<std::string>{"words", "C", "Côte d'Ivoire"}));
}

// The completion script in bash, with the words as bash splits them.
TEST_F(Completion, TheBashScriptQuotesNamesAndKeepsWhatTheShellSplitOff) {
  const std::string script = std::string(VDV_BINARY_DIR) + "/share/bash-completion/completions/vodiduvor";
  ASSERT_TRUE(fs::exists(script));
  const std::string program = hosttest::VodiduvorPath();
  std::ofstream(folder_ / "cities.csv") << "";
  const fs::path test = folder_ / "complete.sh";
  std::ofstream(test) << "source '" << script << "'\n"
                      << "try() { COMP_LINE=$1; COMP_POINT=${#1}; shift; COMP_WORDS=(\"$@\");"
                         " COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _vodiduvor; printf '[%s]' \"${COMPREPLY[@]}\"; echo; }\n"
                      << "P='" << program << "'; U='" << uri_.substr(7) << "'; F='" << folder_.string() << "'\n"
                      << "try \"$P sh\" \"$P\" sh\n"
                      << "try \"$P --db sqlite:$U list C\" \"$P\" --db sqlite : \"$U\" list C\n"
                      << "try \"$P --db sqlite:$U list 'Cô\" \"$P\" --db sqlite : \"$U\" list \"'Cô\"\n"
                      << "try \"$P --db sqlite:\" \"$P\" --db sqlite :\n"
                      << "try \"$P import $F/cit\" \"$P\" import \"$F/cit\"\n"
                      << "complete -p vodiduvor\n";
  // A UTF-8 locale, as a user of these names has: in the C locale bash quotes every byte beyond
  // ASCII as $'\\ooo' (a minimal system sets no locale).
  FILE* pipe = popen(("LC_ALL=C.UTF-8 bash --norc --noprofile '" + test.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << out;
  EXPECT_EQ(Lines(out), (std::vector<std::string>{
                            "[show]",
                            "[Côte\\ d\\'Ivoire]",
                            "[Côte\\ d\\'Ivoire]",
                            "[:][::memory:]",  // after "sqlite" and ":", which bash split off
                            "[" + folder_.string() + "/cities.csv]",
                            "complete -F _vodiduvor vodiduvor",
                        }));
}

}  // namespace
