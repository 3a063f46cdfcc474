// The command line itself: help, version, unknown commands, the database URIs it takes, and
// refusal of bad arguments with one line and status 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
