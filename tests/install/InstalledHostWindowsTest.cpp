// Hosts written from docs/embedding.md, built against the installed tree with CMake's
// find_package, with pkg-config, and one that loads the module with dlopen, each open the manager
// in a real window on the test display (the module loads the window backend itself), are answered
// with a real key press through XTest, and print the city the module handed back. So does the C
// host of docs/c-api.md, with a parent window of its own too; and from a second thread nothing
// opens. Skipped without a display.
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
    return RunWithKeys(host, args, {hosttest::XTestKeys::Key::Return}, {{"VODIDUVOR_DB", DatabaseUri()}});
  }

  // The same with these keys, in environment besides the display's.
  hosttest::CommandResult RunWithKeys(const fs::path& host, const std::vector<std::string>& args,
                                      const std::vector<hosttest::XTestKeys::Key>& keys,
                                      std::map<std::string, std::string> environment) {
    // One test at a time acts on the display: the input focus is the display's.
    const int lock = open(("/tmp/vodiduvor-display" + m_display + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
    if (lock >= 0) flock(lock, LOCK_EX);
    environment["DISPLAY"] = m_display;
    environment["VODIDUVOR_UI"] = "";
    hosttest::RunningCommand running = hosttest::StartProgram(host.string(), args, environment);
    EXPECT_TRUE(m_keys->PressKeysInWindow(running.pid, kManagerTitle, keys, 20000))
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
  // The host links the toolkit's core alone, as a program without a property grid does.
  const fs::path host = BuildHostProgram("wx-host.cpp", kWxHostSource, ShellQuoted(VDV_CXX_COMPILER),
                                         "-std=c++17 $(wx-config --cxxflags)", "$(wx-config --libs core,base)");
  ASSERT_FALSE(host.empty());
  const long cityId = 5;
  const hosttest::CommandResult r = RunAndConfirm(host, {std::to_string(cityId)});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, HostLine(cityId) + "own log\n");
  EXPECT_EQ(r.err.find("wx assertion"), std::string::npos) << r.err;
}

// The C host of docs/c-api.md picks a city in the real window with the keyboard: Tab to the tree
// (past OK, Cancel and the four buttons under the tree), Down to the next city, Enter for OK.
TEST_F(InstalledHostWindows, TheCHostPicksTheCityChosenWithTheKeyboard) {
  const fs::path host = BuildCHost();
  ASSERT_FALSE(host.empty());
  // The city after 哈尔滨 in its province, as the tree lists it.
  const hosttest::CommandResult listed = hosttest::FinishVodiduvor(
      hosttest::StartProgram((Prefix() / "bin/vodiduvor").string(), {"list", "中国", "黑龙江"}, DefaultDatabase()), 60);
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  const std::size_t harbin = listed.out.find("56\t哈尔滨\t");
  ASSERT_NE(harbin, std::string::npos) << listed.out;
  const std::size_t next = listed.out.find('\n', harbin) + 1;
  const std::size_t name = listed.out.find('\t', next) + 1;
  const std::string nextCity = listed.out.substr(name, listed.out.find('\t', name) - name);
  ASSERT_FALSE(nextCity.empty());

  using Key = hosttest::XTestKeys::Key;
  const hosttest::CommandResult r =
      RunWithKeys(host, {"--pick", "56"},
                  {Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Down, Key::Return},
                  DefaultDatabase());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, CHostLines({"中国", "黑龙江", nextCity}));
  EXPECT_EQ(r.err, "");

  const hosttest::CommandResult cancelled = RunWithKeys(host, {"--pick", "56"}, {Key::Escape}, DefaultDatabase());
  EXPECT_EQ(cancelled.exitStatus, 1);
  EXPECT_EQ(cancelled.out, "");
  EXPECT_EQ(cancelled.err, "VDV_CANCELLED: the user closed the weather manager without a city\n");
}

// A host with a window of its own (plain Xlib) hands it to the picker: the manager is its
// transient dialog while it is open. With "inner" the host hands the id of a window inside its
// own, as Tk's winfo_id() gives it: the manager is the dialog of the top-level all the same.
constexpr const char* kParentHostSource = R"c(
#include <stdio.h>
#include <string.h>
#include <X11/Xlib.h>
#include <vodiduvor.h>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) return 3;
  Window own = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
  XStoreName(display, own, "host window");
  Window inner = XCreateSimpleWindow(display, own, 0, 0, 300, 200, 0, 0, 0);
  XMapWindow(display, inner);
  XMapWindow(display, own);
  XSync(display, False);
  const Window given = argc > 1 && strcmp(argv[1], "inner") == 0 ? inner : own;
  vdv_catalogue* catalogue = NULL;
  vdv_record city = {0};
  city.struct_size = sizeof city;
  vdv_status status = vdv_open(NULL, &catalogue);
  if (status == VDV_OK) status = vdv_pick(catalogue, 56, VDV_SOURCE_DESIGN_CODE, (uintptr_t)given, &city);
  printf("%lu %s %s\n", (unsigned long)own, vdv_status_name(status), status == VDV_OK ? city.CityName : vdv_message(catalogue));
  vdv_close(catalogue);
  XCloseDisplay(display);
  return 0;
}
)c";

TEST_F(InstalledHostWindows, TheManagerIsTheDialogOfTheParentWindowTheHostGives) {
  const fs::path host = BuildHostProgram("parent-host.c", kParentHostSource, "cc", "-std=c99 -Wall -Wextra -Werror", "-lX11");
  ASSERT_FALSE(host.empty());

  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"inner"}}) {
    SCOPED_TRACE(arguments.empty() ? "its own window" : "a window inside its own");
    const int lock = open(("/tmp/vodiduvor-display" + m_display + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
    if (lock >= 0) flock(lock, LOCK_EX);
    hosttest::RunningCommand running = hosttest::StartProgram(
        host.string(), arguments, DefaultDatabase({{"DISPLAY", m_display}, {"VODIDUVOR_UI", ""}}));
    const unsigned long manager = m_keys->WaitForWindow(running.pid, kManagerTitle, 20000);
    EXPECT_NE(manager, 0u) << "the manager's window did not appear";
    const unsigned long owner = manager != 0 ? m_keys->TransientFor(manager) : 0;
    EXPECT_TRUE(m_keys->PressInWindow(running.pid, kManagerTitle, hosttest::XTestKeys::Key::Return, 20000));
    const hosttest::CommandResult r = hosttest::FinishVodiduvor(running, 30);
    if (lock >= 0) close(lock);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(owner) + " VDV_OK 哈尔滨\n");
    EXPECT_NE(owner, 0u) << "the manager is transient for no window";
  }
}

// From a second thread the entry points open nothing, even with a display: the C interface says
// VDV_WRONG_THREAD, the C++ entry point returns as Cancel with one line, and the program exits
// without the toolkit's complaints.
constexpr const char* kThreadHostSource = R"cpp(
#include <cstdio>
#include <thread>

#include <vodiduvor.h>

#include "entry/ShowWeatherDlg.h"

int main() {
  int result = -1;
  CVODiduvorData data;
  vdv_status status = VDV_OK;
  vdv_catalogue* catalogue = nullptr;
  if (vdv_open(nullptr, &catalogue) != VDV_OK) return 3;
  std::thread([&] {
    result = Quelmor::ShowWeatherDlgById(1, data);
    vdv_record city{};
    city.struct_size = sizeof city;
    status = vdv_pick(catalogue, 1, VDV_SOURCE_DESIGN_CODE, 0, &city);
  }).join();
  std::printf("%d %ld %s\n", result, data.CId, vdv_status_name(status));
  vdv_close(catalogue);
  return 0;
}
)cpp";

TEST_F(InstalledHostWindows, FromASecondThreadNothingOpensAndTheCallsSayWhy) {
  const fs::path host = BuildHostProgram("thread-host.cpp", kThreadHostSource, ShellQuoted(VDV_CXX_COMPILER),
                                         "-std=c++17 -pthread");
  ASSERT_FALSE(host.empty());
  const hosttest::CommandResult r = hosttest::FinishVodiduvor(
      hosttest::StartProgram(host.string(), {},
                             {{"DISPLAY", m_display}, {"VODIDUVOR_UI", ""}, {"VODIDUVOR_DB", DatabaseUri()}}),
      30);
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "0 0 VDV_WRONG_THREAD\n");
  EXPECT_EQ(r.err,
            "VODiduvor: the weather manager cannot open: called from a thread other than the program's main thread: "
            "windows open only on the main thread\n");
}

// The same pick through the Python package installed in the prefix.
TEST_F(InstalledHostWindows, PythonPicksTheCityChosenWithTheKeyboard) {
  using Key = hosttest::XTestKeys::Key;
  const hosttest::CommandResult r = RunWithKeys(
      "/usr/bin/python3",
      {"-c",
       "import vodiduvor\n"
       "city = vodiduvor.pick(56)\n"
       "print('cancelled' if city is None else f'{city.CId} {city.CityName} {city.XjDqy:.1f} {city.DjSwPjFs}')\n"},
      {Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Tab, Key::Down, Key::Return},
      DefaultDatabase({{"PYTHONPATH", (Prefix() / "lib/python3/dist-packages").string()},
                       {"PYTHONDONTWRITEBYTECODE", "1"}}));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  // 齐齐哈尔 follows 哈尔滨 in 黑龙江: 987.9 hPa in the catalogue, no wind speeds.
  EXPECT_EQ(r.out, "57 齐齐哈尔 98790.0 None\n");
}

}  // namespace
}  // namespace installtest
