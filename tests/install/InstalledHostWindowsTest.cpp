// Hosts written from docs/embedding.md, built against the installed tree with CMake's
// find_package, with pkg-config, and one that loads the module with dlopen, each open the manager
// in a real window on the test display (the module loads the window backend itself), are answered
// with a real key press through XTest, and print the city the module handed back. Skipped
// without a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "host/XTestKeys.h"
#include "install/InstalledPrefix.h"

namespace installtest {
namespace {

class InstalledHostWindows : public InstalledPrefix {
 protected:
  void SetUp() override {
    VDV_SKIP_HOSTS_IN_SANITIZED_BUILD();
    const char* display = std::getenv("VDV_TEST_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "VDV_TEST_DISPLAY is not set, so there is no display for this run (scripts/test starts Xvfb)";
    m_display = display;
    std::string error;
    m_keys = hosttest::XTestKeys::Open(m_display, &error);
    ASSERT_TRUE(m_keys) << error;
    InstalledPrefix::SetUp();
  }

  // Runs the host on the display with nothing asking for a backend, presses Enter in the manager
  // (OK on the city it opened on) and returns what the host printed.
  hosttest::CommandResult RunAndConfirm(const fs::path& host, const std::vector<std::string>& args) {
    // One test at a time acts on the display: the input focus is the display's.
    const int lock = open(("/tmp/vodiduvor-display" + m_display + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
    if (lock >= 0) flock(lock, LOCK_EX);
    hosttest::RunningCommand running = hosttest::StartProgram(
        host.string(), args, {{"DISPLAY", m_display}, {"VODIDUVOR_UI", ""}, {"VODIDUVOR_DB", DatabaseUri()}});
    EXPECT_TRUE(m_keys->PressInWindow(running.pid, kManagerTitle, hosttest::XTestKeys::Key::Return, 20000))
        << "the manager's window did not appear";
    hosttest::CommandResult result = hosttest::FinishVodiduvor(running, 30);
    if (lock >= 0) close(lock);
    return result;
  }

  std::string m_display;
  std::unique_ptr<hosttest::XTestKeys> m_keys;
};

TEST_F(InstalledHostWindows, FindPackageHostGetsTheCityConfirmedInTheWindow) {
  const fs::path host = BuildWithFindPackage();
  ASSERT_FALSE(host.empty());
  const hosttest::CommandResult r = RunAndConfirm(host, {DatabaseUri(), "3"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, HostLine(3));
}

TEST_F(InstalledHostWindows, PkgConfigHostGetsTheCityConfirmedInTheWindow) {
  const fs::path host = BuildWithPkgConfig();
  ASSERT_FALSE(host.empty());
  const hosttest::CommandResult r = RunAndConfirm(host, {DatabaseUri(), "5"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, HostLine(5));
}

TEST_F(InstalledHostWindows, DlopenHostGetsTheCityConfirmedInTheWindow) {
  const fs::path host = BuildDlopenHost();
  ASSERT_FALSE(host.empty());
  const hosttest::CommandResult r = RunAndConfirm(host, {(Prefix() / "lib/libVODiduvor.so.0").string()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, DlopenHostLine(1));
}

}  // namespace
}  // namespace installtest
