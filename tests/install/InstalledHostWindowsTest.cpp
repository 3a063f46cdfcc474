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
#include <fstream>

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
  const hosttest::CommandResult r = RunAndConfirm(host, {ModuleFile().string()});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, DlopenHostLine(1));
}

// A host that is itself a wxWidgets program: its application runs the toolkit, which started
// before the module's window backend (and the libraries it brings) was loaded. The manager opens
// in the host's loop, and the host's own log is still its own afterwards.
constexpr const char* kWxHostSource = R"cpp(
#include <wx/wx.h>

#include <cstdio>

#include "entry/ShowWeatherDlg.h"

class HostLog : public wxLog {
 protected:
  void DoLogText(const wxString& text) override { std::fprintf(stderr, "host log: %s\n", text.utf8_str().data()); }
};

class HostApp : public wxApp {
 public:
  bool OnInit() override {
    wxLog::SetActiveTarget(&m_log);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "host");
    frame->Show();
    CallAfter([this, frame] {
      CVODiduvorData data;
      // The line of the example host of docs/embedding.md, then whose log is current.
      if (Quelmor::ShowWeatherDlgById(wxAtol(argv[1]), data) == 1)
        std::printf("%ld %s/%s/%s %.1f %.1f %.4f %d\n", data.CId, data.CountryName.GetString(),
                    data.ProvinceName.GetString(), data.CityName.GetString(), data.XjDqy, data.DjDqy,
                    data.DjKtSwXdSd, data.DataSource);
      std::puts(wxLog::GetActiveTarget() == &m_log ? "own log" : "log replaced");
      std::fflush(stdout);
      frame->Close();
    });
    return true;
  }
  int OnExit() override {
    wxLog::SetActiveTarget(nullptr);
    return 0;
  }

 private:
  HostLog m_log;
};
wxIMPLEMENT_APP(HostApp);
)cpp";

TEST_F(InstalledHostWindows, AWxWidgetsHostKeepsItsApplicationAndLogAndGetsTheCity) {
  const fs::path source = m_scratch / "wx-host";
  fs::create_directories(source);
  std::ofstream(source / "wx-host.cpp") << kWxHostSource;
  // The host links the toolkit's core alone, as a program without a property grid does.
  const hosttest::CommandResult build =
      RunShell("cd " + ShellQuoted(source.string()) + " && " + ShellQuoted(VDV_CXX_COMPILER) +
                   " -std=c++17 wx-host.cpp -o wx-host $(wx-config --cxxflags --libs core,base)"
                   " $(pkg-config --cflags --libs vodiduvor-cxx) -Wl,-rpath,\"$(pkg-config --variable=libdir vodiduvor)\"",
               {{"PKG_CONFIG_PATH", (LibraryFolder() / "pkgconfig").string()}});
  ASSERT_EQ(build.exitStatus, 0) << build.out << build.err;
  const long cityId = 5;
  const hosttest::CommandResult r = RunAndConfirm(source / "wx-host", {std::to_string(cityId)});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, HostLine(cityId) + "own log\n");
  EXPECT_EQ(r.err.find("wx assertion"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace installtest
