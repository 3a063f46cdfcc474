// vodiduvor manage with real windows on the test display: the manager opens on the city asked for,
// Enter (OK) prints the record the host received and Escape (Cancel) prints nothing and gives 1.
// Input reaches the window through XTest, as a person's keys would. Skipped without a display.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "host/RunCommand.h"
#include "host/XTestKeys.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;

const char* const kManagerTitle = "气象参数管理器";

class ManageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("VDV_TEST_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "VDV_TEST_DISPLAY is not set, so there is no display for this run (scripts/test starts Xvfb)";
    displayName_ = display;
    std::string error;
    keys_ = hosttest::XTestKeys::Open(displayName_, &error);
    ASSERT_TRUE(keys_) << error;
    char pattern[] = "/tmp/vodiduvor-manage-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    uri_ = "sqlite:" + (folder_ / "weather.db").string();
    ASSERT_EQ(hosttest::RunVodiduvor({"--db", uri_, "init", "--sample"}).exitStatus, 0);
    // With the heating temperatures the sample does not give, Enter hands a city over without a
    // question about missing values.
    ASSERT_EQ(hosttest::RunVodiduvor({"--db", uri_, "import", std::string(VDV_SOURCE_DIR) + "/tests/support/sample-heating.csv"})
                  .exitStatus,
              0);
  }
  void TearDown() override {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // Runs manage, waits for the manager's window and presses key in it.
  CommandResult ManageAndPress(std::vector<std::string> args, hosttest::XTestKeys::Key key) {
    args.insert(args.begin(), {"--db", uri_, "manage"});
    // One test at a time acts on the display: the input focus is the display's, not the window's.
    const int lock = open(("/tmp/vodiduvor-display" + displayName_ + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
    if (lock >= 0) flock(lock, LOCK_EX);
    hosttest::RunningCommand running = hosttest::StartVodiduvor(args, {{"DISPLAY", displayName_}});
    EXPECT_TRUE(keys_->PressInWindow(running.pid, kManagerTitle, key, 20000)) << "the manager's window did not appear";
    CommandResult result = hosttest::FinishVodiduvor(running, 30);
    if (lock >= 0) close(lock);
    return result;
  }

  std::string Show(const std::vector<std::string>& choice) {
    std::vector<std::string> args = {"--db", uri_, "show"};
    args.insert(args.end(), choice.begin(), choice.end());
    const CommandResult r = hosttest::RunVodiduvor(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r.out;
  }

  std::string displayName_;
  std::unique_ptr<hosttest::XTestKeys> keys_;
  fs::path folder_;
  std::string uri_;
};

TEST_F(ManageWindow, EnterConfirmsTheCityAndPrintsTheRecord) {
  const CommandResult byId = ManageAndPress({"--city-id", "3", "--source", "0"}, hosttest::XTestKeys::Key::Return);
  ASSERT_EQ(byId.exitStatus, 0) << byId.err;
  EXPECT_EQ(nlohmann::json::parse(byId.out), nlohmann::json::parse(Show({"--city-id", "3"})));

  const CommandResult byNames = ManageAndPress({"--names", "中国", "西藏", "拉萨"}, hosttest::XTestKeys::Key::Return);
  ASSERT_EQ(byNames.exitStatus, 0) << byNames.err;
  EXPECT_EQ(nlohmann::json::parse(byNames.out), nlohmann::json::parse(Show({"--names", "中国", "西藏", "拉萨"})));
}

TEST_F(ManageWindow, EscapeCancelsWithStatus1) {
  for (const std::vector<std::string>& choice :
       {std::vector<std::string>{"--city-id", "2"}, std::vector<std::string>{"--names", "中国", "北京", "北京"}}) {
    const CommandResult r = ManageAndPress(choice, hosttest::XTestKeys::Key::Escape);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err, "vodiduvor: cancelled\n");
  }
}

TEST_F(ManageWindow, ACityThatIsNotThereIsSaidBeforeTheManagerOpensWithoutIt) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--city-id", "99999"}, "no city has the id 99999"},
      {{"--names", "中国", "北京", "上海"}, "no city of 中国/北京 is named \"上海\""},
  };
  for (const auto& [choice, said] : cases) {
    const CommandResult r = ManageAndPress(choice, hosttest::XTestKeys::Key::Escape);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_EQ(r.err, "vodiduvor: " + said + "; the manager opens without a city chosen\nvodiduvor: cancelled\n");
  }
}

TEST(ManageWithoutDisplay, SaysSoWithStatus2) {
  char pattern[] = "/tmp/vodiduvor-manage-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string uri = std::string("sqlite:") + pattern + "/weather.db";
  const CommandResult r = hosttest::RunVodiduvor({"--db", uri, "manage", "--city-id", "1"});
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err.rfind("vodiduvor: no display", 0), 0u) << r.err;
  EXPECT_EQ(hosttest::LineCount(r.err), 1);
  EXPECT_TRUE(r.out.empty());
  std::error_code ec;
  fs::remove_all(pattern, ec);
}

}  // namespace
