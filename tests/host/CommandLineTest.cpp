// The command line itself: help, version, and refusal of bad arguments with one line and status 2.
#include <gtest/gtest.h>

#include "host/RunCommand.h"

namespace {

using hosttest::LineCount;
using hosttest::RunVodiduvor;

TEST(CommandLine, HelpAndVersionSucceed) {
  const auto version = RunVodiduvor({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("vodiduvor ", 0), 0u) << version.out;

  for (const char* command : {"manage", "show", "init", "import", "export", "run"}) {
    const auto help = RunVodiduvor({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.out.find(std::string("vodiduvor ") + command), std::string::npos) << help.out;
  }
  const auto top = RunVodiduvor({"--help"});
  EXPECT_EQ(top.exitStatus, 0);
  EXPECT_NE(top.out.find("--db"), std::string::npos);
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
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
