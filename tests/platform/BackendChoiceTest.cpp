// Which window backend an entry point gets (AfxChooseWindowBackend): the one a program made current,
// else the headless one when the environment asks for it, else real windows loaded on demand when a
// display is there, else none with a reason.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "afx/afxbackend.h"
#include "afx/afxheadless.h"
#include "afx/afxwxloader.h"
#include "afx/afxstr.h"

namespace {

// Sets environment variables for a test and puts the old values back after it.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
      Set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved) Set(name, value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  std::map<std::string, std::optional<std::string>> m_saved;
};

// The wx backend and $DISPLAY are Linux's.
#ifndef _WIN32
bool Loaded(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

TEST(BackendChoice, TheEnvironmentAsksForHeadlessOrGetsAReason) {
  struct Case {
    std::optional<std::string> ui;       // VODIDUVOR_UI
    std::optional<std::string> display;  // DISPLAY
    bool headless;                       // else none, with the reason starting so:
    const char* reason;
  };
  const Case cases[] = {
      {"headless", std::nullopt, true, ""},
      {"headless", ":97", true, ""},  // asked for, even with a display
      {std::nullopt, std::nullopt, false,
       "no display: the windows need a graphical session ($DISPLAY is not set); VODIDUVOR_UI=headless runs without one"},
      {"", "", false, "no display: the windows need a graphical session ($DISPLAY is not set); VODIDUVOR_UI=headless"},
      {"wx", std::nullopt, false, "no display: the windows need a graphical session ($DISPLAY is not set)"},
      {"Headless", ":97", false, "VODIDUVOR_UI=Headless is not a window backend; use headless or wx, or leave it unset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("VODIDUVOR_UI=") + c.ui.value_or("(unset)") + " DISPLAY=" + c.display.value_or("(unset)"));
    ScopedEnvironment environment({{"VODIDUVOR_UI", c.ui}, {"DISPLAY", c.display}});
    CString reason = "untouched";
    WindowBackendChoice choice = WindowBackendChoice::Windows;
    CWindowBackend* backend = AfxChooseWindowBackend(&reason, &choice);
    if (c.headless) {
      EXPECT_EQ(backend, &AfxGetHeadlessBackend());
      EXPECT_EQ(choice, WindowBackendChoice::HeadlessRequested);
    } else {
      EXPECT_EQ(backend, nullptr);
      EXPECT_EQ(choice, WindowBackendChoice::None);
      EXPECT_EQ(reason.view().rfind(c.reason, 0), 0u) << reason.GetString();
    }
  }
  EXPECT_FALSE(Loaded("libvodiduvor-afxwx.so." VDV_INTERFACE_VERSION)) << "no window was asked for";
}

#endif

TEST(BackendChoice, ABackendTheProgramMadeCurrentWins) {
  ScopedEnvironment environment({{"VODIDUVOR_UI", "wx"}, {"DISPLAY", std::nullopt}});
  CHeadlessBackend own;
  {
    CWindowBackendScope scope(own);
    WindowBackendChoice choice = WindowBackendChoice::None;
    EXPECT_EQ(AfxChooseWindowBackend(nullptr, &choice), &own);
    EXPECT_EQ(choice, WindowBackendChoice::ProgramsOwn);
    EXPECT_EQ(&AfxGetWindowBackend(), &own);
  }
  EXPECT_EQ(AfxSetWindowBackend(nullptr), nullptr) << "the scope put back that none was set";
  EXPECT_EQ(AfxChooseWindowBackend(), nullptr);
}

#ifndef _WIN32
// With a display and no request, the window backend is loaded the first time it is chosen and then
// kept; once closed it is not started again. This program links no toolkit.
TEST(BackendChoice, WithADisplayTheWindowBackendLoadsOnDemand) {
  const char* display = std::getenv("VDV_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "VDV_TEST_DISPLAY is not set (scripts/test starts Xvfb)";
  ScopedEnvironment environment({{"VODIDUVOR_UI", std::nullopt}, {"DISPLAY", std::string(display)}});
  ASSERT_FALSE(Loaded("libvodiduvor-afxwx.so." VDV_INTERFACE_VERSION));
  ASSERT_FALSE(Loaded("libwx_gtk3u_core-3.2.so.0"));

  CString reason;
  WindowBackendChoice choice = WindowBackendChoice::None;
  CWindowBackend* wx = AfxChooseWindowBackend(&reason, &choice);
  ASSERT_NE(wx, nullptr) << reason.GetString();
  EXPECT_EQ(choice, WindowBackendChoice::Windows);
  EXPECT_STREQ(wx->Name(), "wx");
  EXPECT_TRUE(Loaded("libvodiduvor-afxwx.so." VDV_INTERFACE_VERSION));
  EXPECT_EQ(AfxChooseWindowBackend(), wx) << "started once";
  EXPECT_EQ(&AfxGetWindowBackend(), &AfxGetHeadlessBackend()) << "chosen, not made current";

  AfxUnloadWxWindowBackend();
  EXPECT_EQ(AfxLoadWxWindowBackend(&reason), nullptr);
  EXPECT_EQ(reason, "the window toolkit was closed and cannot be started again in this process");
}
#endif

// A backend the platform adds is one more registration: VODIDUVOR_UI names it, it is started and
// chosen, and the message for a name that is none lists it. (It stays registered for the rest of
// the program, so this test comes last.)
TEST(BackendChoice, ARegisteredBackendIsChosenByItsName) {
  static CHeadlessBackend windows;  // stands for a backend of real windows
  static int starts = 0;
  AfxRegisterWindowBackend({"test-windows", WindowBackendRegistration::Kind::Windows,
                            [](CString*) -> CWindowBackend* { ++starts; return &windows; }, nullptr});
  AfxRegisterWindowBackend({"test-broken", WindowBackendRegistration::Kind::Windows,
                            [](CString* reason) -> CWindowBackend* {
                              *reason = "the test backend cannot start";
                              return nullptr;
                            },
                            nullptr});
  struct Case {
    const char* ui;
    CWindowBackend* backend;
    WindowBackendChoice choice;
    const char* reason;  // a part of it
  };
  const Case cases[] = {
      {"test-windows", &windows, WindowBackendChoice::Windows, ""},
      {"test-broken", nullptr, WindowBackendChoice::None, "the test backend cannot start"},
      {"test", nullptr, WindowBackendChoice::None, "VODIDUVOR_UI=test is not a window backend; use headless, "},
      {"test", nullptr, WindowBackendChoice::None, "test-windows or test-broken, or leave it unset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ui);
    ScopedEnvironment environment({{"VODIDUVOR_UI", std::string(c.ui)}});
    CString reason;
    WindowBackendChoice choice = WindowBackendChoice::ProgramsOwn;
    EXPECT_EQ(AfxChooseWindowBackend(&reason, &choice), c.backend);
    EXPECT_EQ(choice, c.choice);
    EXPECT_NE(reason.view().find(c.reason), std::string_view::npos) << reason.GetString();
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(&AfxGetWindowBackend(), &AfxGetHeadlessBackend()) << "the default stays the headless backend";
}

}  // namespace
