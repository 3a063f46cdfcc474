// The command line itself: help, version, unknown commands, the database URIs it takes, and
// refusal of bad arguments with one line and status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::LineCount;
using hosttest::RunVodiduvor;

const char* const kCommands[] = {"manage", "show",   "find",   "nearest", "list", "compare",
                                 "init",   "import", "import-design-days", "design-conditions", "export", "revert", "restore", "run"};

// A scratch folder, removed at the end of the test.
struct ScratchFolder {
  ScratchFolder() {
    char pattern[] = "/tmp/vodiduvor-cli-XXXXXX";
    path = mkdtemp(pattern) ? pattern : "/tmp";
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

TEST(CommandLine, HelpAndVersionSucceed) {
  const auto version = RunVodiduvor({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("vodiduvor ", 0), 0u) << version.out;

  for (const char* command : kCommands) {
    const auto help = RunVodiduvor({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.out.find(std::string("Usage: vodiduvor ") + command + " "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nExit status: 0 "), std::string::npos) << help.out;
  }
  const auto top = RunVodiduvor({"--help"});
  EXPECT_EQ(top.exitStatus, 0);
  EXPECT_NE(top.out.find("--db"), std::string::npos);
  EXPECT_NE(top.out.find("\nExit status: 0 success; 1 "), std::string::npos) << top.out;
  for (const char* command : kCommands) EXPECT_NE(top.out.find(std::string("\n  ") + command + " "), std::string::npos);
  EXPECT_EQ(top.out.find("complete"), std::string::npos) << "the completion's own command is not for people";
}

// Each option's help says what it does in its command.
TEST(CommandLine, OptionHelpSaysWhatTheOptionDoesInItsCommand) {
  struct Case {
    const char* command;
    const char* option;
    const char* help;
  };
  const Case cases[] = {
      {"show", "--city-id N", "the city to show"},
      {"manage", "--city-id N", "the city to open the manager on"},
      {"compare", "--city-id N", "the city to compare"},
      {"show", "--source code|handbook", "the table whose row is shown"},
      {"manage", "--source code|handbook", "the table the manager shows first"},
      {"find", "--source code|handbook", "only the cities with a row in this table"},
      {"nearest", "--source code|handbook", "the table whose rows place the cities"},
      {"import", "--source code|handbook", "the table to add to or update"},
      {"export", "--source code|handbook", "the table to write out"},
      {"nearest", "-n N", "how many cities to print"},
      {"nearest", "LAT LON", "the point's latitude and longitude in signed degrees"},
  };
  for (const Case& c : cases) {
    const std::string help = RunVodiduvor({c.command, "--help"}).out;
    const std::size_t at = help.find(std::string("\n  ") + c.option + " ");
    ASSERT_NE(at, std::string::npos) << c.command << " " << c.option << ":\n" << help;
    const std::size_t end = help.find('\n', help.find_first_not_of(' ', at + 3 + std::string(c.option).size()));
    EXPECT_NE(help.substr(at, end - at).find(c.help), std::string::npos) << c.command << ":\n" << help;
  }
}

TEST(CommandLine, AnUnknownCommandIsNamedWithTheCommands) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string commands = "the commands are manage, show, find, nearest, list, compare, init, import, import-design-days, design-conditions, export, revert, restore, run";
  const Case cases[] = {
      {{"shwo"}, "vodiduvor: \"shwo\" is not a command; " + commands + " (did you mean show?)\n"},
      {{"--db", "sqlite::memory:", "fnid", "x"}, "vodiduvor: \"fnid\" is not a command; " + commands + " (did you mean find?)\n"},
      {{"frobnicate", "--help"}, "vodiduvor: \"frobnicate\" is not a command; " + commands + "\n"},
      {{}, "vodiduvor: no command given; " + commands + " (see vodiduvor --help)\n"},
  };
  for (const Case& c : cases) {
    const auto r = RunVodiduvor(c.args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, c.says);
    EXPECT_TRUE(r.out.empty());
  }
}

// --db (and $VODIDUVOR_DB) take the documented forms and nothing else: a slip is never taken as the
// name of a new database file.
TEST(CommandLine, TheDatabaseUriHasOneOfItsForms) {
  ScratchFolder scratch;
  const std::string file = (scratch.path / "weather.db").string();
  // init: a command that only reads (list) makes no file to read.
  for (const std::string& uri : {"sqlite:" + file, "SQLite:" + file, std::string("sqlite::memory:")}) {
    const auto r = RunVodiduvor({"--db", uri, "init"});
    EXPECT_EQ(r.exitStatus, 0) << uri << ": " << r.err;
  }
  EXPECT_EQ(RunVodiduvor({"--db", "sqlite:" + file + "?mode=ro", "list"}).exitStatus, 0);
  // A server that is not there is a connection failure, not a URI of the wrong form.
  const auto server = RunVodiduvor({"--db", "postgresql://127.0.0.1:1/none?connect_timeout=2", "list"});
  EXPECT_EQ(server.exitStatus, 2);
  EXPECT_EQ(server.err.find("not a database URI"), std::string::npos) << server.err;

  struct Case {
    std::string uri;
    std::string says;
  };
  const std::string slip = (scratch.path / "slip.db").string();
  const Case cases[] = {
      {slip, "\"" + slip + "\" is not a database URI; use sqlite:PATH, sqlite:PATH?mode=ro, sqlite::memory: or "
             "postgresql://… (for a file: sqlite:" + slip + ")"},
      {"sqllite:" + slip, "is not a database URI"},
      {"file:" + slip, "is not a database URI"},
      {"", "the database URI is empty"},
      {"sqlite:", "names no file"},
      {"sqlite:?mode=ro", "names no file"},
      {"sqlite:" + slip + "?mode=rw", "takes no query other than ?mode=ro"},
      {"mysql://user:Secret1@host/db", "\"mysql://user:***@host/db\" is not a database URI"},
  };
  for (const Case& c : cases) {
    for (bool fromEnvironment : {false, true}) {
      if (fromEnvironment && c.uri.empty()) continue;  // an empty $VODIDUVOR_DB is one that is not set
      SCOPED_TRACE(c.uri + (fromEnvironment ? " in $VODIDUVOR_DB" : " in --db"));
      const auto r = fromEnvironment ? RunVodiduvor({"list"}, {{"VODIDUVOR_DB", c.uri}})
                                     : RunVodiduvor({"--db", c.uri, "list"});
      EXPECT_EQ(r.exitStatus, 2);
      EXPECT_EQ(LineCount(r.err), 1) << r.err;
      EXPECT_EQ(r.err.rfind(fromEnvironment ? "vodiduvor: $VODIDUVOR_DB: " : "vodiduvor: --db: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find("Secret1"), std::string::npos) << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(slip));
  EXPECT_FALSE(fs::exists("sqllite:" + slip));
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"find"},
      {"nearest", "1"},
      {"nearest", "1", "x"},
      {"list", "a", "b", "c"},
      {"compare"},
      {"compare", "--all", "--city-id", "1"},
      {"show"},
      {"show", "--city-id", "x"},
      {"show", "--city-id", "1", "--names", "a", "b", "c"},
      {"show", "--names", "a", "b"},
      {"show", "--city-id", "1", "--source", "2"},
      {"export", "--source", "-1"},
      {"import"},
      {"run"},
  };
  for (const auto& args : cases) {
    std::string joined;
    for (const auto& a : args) joined += a + ' ';
    const auto result = RunVodiduvor(args);
    EXPECT_EQ(result.exitStatus, 2) << joined;
    EXPECT_EQ(LineCount(result.err), 1) << joined << ": " << result.err;
    EXPECT_EQ(result.err.rfind("vodiduvor: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty()) << joined;
  }
}

// The parser's faults in the command's own words: the option as --help shows it, what it needs,
// and the command whose help says more. None of the parser's own phrases reaches the user.
TEST(CommandLine, BadArgumentsAreSaidInTheCommandsOwnWords) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"show", "--city-id", "abc"}, "--city-id: \"abc\" is not a whole number (see vodiduvor show --help)"},
      {{"show", "--city-id", "12x"}, "--city-id: \"12x\" is not a whole number"},
      {{"show", "--city-id", "99999999999999999999"}, "--city-id: \"99999999999999999999\" is too large"},
      {{"show", "--city-id"}, "--city-id needs a value: N (see vodiduvor show --help)"},
      {{"show", "--names", "a", "b"}, "--names needs 3 values: COUNTRY PROVINCE CITY; 2 were given"},
      {{"show", "--", "a", "b"}, "show takes the city's three names, COUNTRY PROVINCE CITY, as operands; 2 words were given"},
      {{"show", "--city-id", "1", "--names", "a", "b", "c"}, "--city-id and --names cannot be given together"},
      {{"nearest", "1"}, "nearest takes LAT LON, 2 values; 1 was given (see vodiduvor nearest --help)"},
      {{"nearest", "1", "x"}, "LAT LON: \"x\" is not a number"},
      {{"nearest", "-n", "x", "1", "2"}, "-n: \"x\" is not a whole number"},
      {{"find"}, "find needs TEXT, the text the city's, its province's or its country's name contains"},
      {{"find", "a", "b"}, "find does not take \"b\": it is one word too many"},
      {{"find", "--frob", "a"}, "find has no option --frob; its options are --help, --source, --format, --json (see"},
      {{"find", "--fromat", "json", "a"}, "find has no option --fromat; its options are --help, --source, --format, --json "
                                        "(did you mean --format?) (see vodiduvor find --help)"},
      {{"list", "--json", "--format", "csv"}, "--format and --json cannot be given together"},
      {{"import-design-days", "--heating", "98", "f.ddy"}, "--heating: \"98\" is not one of 99.6, 99, code"},
      {{"export", "--source"}, "--source needs a value: code|handbook"},
      {{"help", "find", "x"}, "help takes one command, not \"x\" too"},
  };
  const char* const parserPhrases[] = {"Could not convert", "required but received", "not expected", " excludes ",
                                       " is required", " requires ", "not in {", "At most", "missing"};
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + ' ';
    const auto r = RunVodiduvor(c.args);
    EXPECT_EQ(r.exitStatus, 2) << joined;
    EXPECT_EQ(LineCount(r.err), 1) << joined << ": " << r.err;
    EXPECT_EQ(r.err.rfind("vodiduvor: " + c.says, 0), 0u) << joined << ": " << r.err;
    for (const char* phrase : parserPhrases) EXPECT_EQ(r.err.find(phrase), std::string::npos) << joined << ": " << r.err;
  }
}

// Arguments are text of the locale's character set: GB18030 bytes from a terminal the locale calls
// UTF-8 are refused, naming the argument; in a GB18030 locale they are read as what they say.
TEST(CommandLine, ArgumentsAreReadInTheLocalesCharacterSet) {
  ScratchFolder scratch;
  const std::string db = "sqlite:" + (scratch.path / "weather.db").string();
  ASSERT_EQ(RunVodiduvor({"--db", db, "init", "--sample"}).exitStatus, 0);
  const std::string beijingGb18030 = "\xB1\xB1\xBE\xA9";  // 北京
  for (const char* lang : {"C.UTF-8", ""}) {
    const auto refused = RunVodiduvor({"--db", db, "find", beijingGb18030}, {{"LANG", lang}, {"LC_ALL", ""}});
    EXPECT_EQ(refused.exitStatus, 2) << lang;
    EXPECT_EQ(refused.err.rfind("vodiduvor: argument 4 (\"\\xB1\\xB1\\xBE\\xA9\") is not text of the character set UTF-8", 0), 0u)
        << refused.err;
    EXPECT_EQ(LineCount(refused.err), 1) << refused.err;
    EXPECT_TRUE(refused.out.empty());
  }

  // A GB18030 locale of our own (Debian installs none but C.UTF-8).
  const fs::path locales = scratch.path / "locales";
  fs::create_directories(locales);
  const std::string make = "localedef -i zh_CN -f GB18030 '" + (locales / "zh_CN.GB18030").string() + "' >/dev/null 2>&1";
  if (std::system("command -v localedef >/dev/null 2>&1") != 0 || std::system(make.c_str()) != 0)
    GTEST_SKIP() << "localedef cannot make a GB18030 locale here";
  const std::map<std::string, std::string> gb18030 = {{"LOCPATH", locales.string()}, {"LC_ALL", "zh_CN.GB18030"}};
  const auto found = RunVodiduvor({"--db", db, "find", beijingGb18030}, gb18030);
  EXPECT_EQ(found.exitStatus, 0) << found.err;
  EXPECT_EQ(found.out.rfind("1\t中国/北京/北京\n", 0), 0u) << "a pipe gets UTF-8: " << found.out;
  // The messages are for the person at the terminal: in its character set.
  const std::string missingGb18030 = "\xB2\xBB\xB4\xE6\xD4\xDA";  // 不存在
  const auto missing = RunVodiduvor({"--db", db, "find", missingGb18030}, gb18030);
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.err, "vodiduvor: no city, province or country name contains \"" + missingGb18030 + "\"\n");
  // The completion's words go into the shell's line: in the terminal's set too.
  const auto completed = RunVodiduvor({"complete", "vodiduvor --db " + db + " list " + "\xD6\xD0"}, gb18030);  // 中
  EXPECT_EQ(completed.out, "words\n\xD6\xD0\n\xD6\xD0\xB9\xFA\n") << completed.err;  // 中国
  // The results too when they go to the terminal (script(1) gives the command one).
  if (std::system("command -v script >/dev/null 2>&1") == 0) {
    const std::string command = hosttest::VodiduvorPath() + " --db '" + db + "' find " + beijingGb18030;
    const auto onTerminal = hosttest::FinishVodiduvor(hosttest::StartProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, gb18030));
    EXPECT_EQ(onTerminal.out, "1\t\xD6\xD0\xB9\xFA/\xB1\xB1\xBE\xA9/\xB1\xB1\xBE\xA9\r\n") << onTerminal.err;  // 中国/北京/北京
  }
}

// -V is --version, and help [COMMAND] is [COMMAND] --help.
TEST(CommandLine, VersionAndHelpByTheirShortForms) {
  const auto version = RunVodiduvor({"-V"});
  EXPECT_EQ(version.exitStatus, 0) << version.err;
  EXPECT_EQ(version.out, RunVodiduvor({"--version"}).out);
  const std::pair<std::vector<std::string>, std::vector<std::string>> same[] = {
      {{"help"}, {"--help"}},
      {{"help", "find"}, {"find", "--help"}},
      {{"--db", "sqlite::memory:", "help", "list"}, {"--db", "sqlite::memory:", "list", "--help"}},
  };
  for (const auto& [args, asked] : same) {
    const auto help = RunVodiduvor(args);
    EXPECT_EQ(help.exitStatus, 0) << help.err;
    EXPECT_EQ(help.out, RunVodiduvor(asked).out);
    EXPECT_NE(help.out.find("Usage: vodiduvor"), std::string::npos);
  }
  const auto unknown = RunVodiduvor({"help", "shwo"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_NE(unknown.err.find("\"shwo\" is not a command"), std::string::npos) << unknown.err;
}

}  // namespace
