#include "afx/afxbackend.h"

#include <string>
#include <vector>

#include "afx/afxrcscript.h"
#include "afx/afxstr.h"
#include "afx/afxtrace.h"
#include "os/Environment.h"

namespace {

CWindowBackend*& CurrentBackend() {
  static CWindowBackend* current = nullptr;
  return current;
}

// In the order of registration. Immortal, like every process-wide state of this layer: backends
// are registered from the libraries' start-up and asked for until the process ends.
std::vector<WindowBackendRegistration>& Registrations() {
  static auto* registrations = new std::vector<WindowBackendRegistration>;
  return *registrations;
}

const WindowBackendRegistration* FindRegistration(std::string_view name) {
  for (const WindowBackendRegistration& registration : Registrations())
    if (name == registration.name) return &registration;
  return nullptr;
}

const WindowBackendRegistration* FirstOfKind(WindowBackendRegistration::Kind kind) {
  for (const WindowBackendRegistration& registration : Registrations())
    if (registration.kind == kind) return &registration;
  return nullptr;
}

// What the process runs on when no backend is registered at all (a program that links the window
// layer without its start-up): nothing is shown, every dialog ends as cancelled.
class CNoWindowBackend final : public CWindowBackend {
 public:
  const char* Name() const override { return "none"; }
  void RunModalLoop(CDialog&) override { AfxTraceFault("no window backend is registered: the dialog is cancelled"); }
  int ShowMessageBox(const MessageBoxRequest&) override {
    AfxTraceFault("no window backend is registered: the message box is cancelled");
    return IDCANCEL;
  }
};

// "headless or wx", "headless, wx or win32"
CString RegisteredNames() {
  CString names;
  const auto& registrations = Registrations();
  for (std::size_t i = 0; i < registrations.size(); ++i) {
    if (i > 0) names += i + 1 == registrations.size() ? " or " : ", ";
    names += registrations[i].name;
  }
  return names;
}

CWindowBackend* Start(const WindowBackendRegistration& registration, CString* reason) {
  CString failure;
  CWindowBackend* backend = registration.start != nullptr ? registration.start(&failure) : nullptr;
  if (backend == nullptr && reason) {
    *reason = failure.IsEmpty() ? FormatString("the window backend %s cannot start", registration.name) : failure;
  }
  return backend;
}

}  // namespace

void AfxRegisterWindowBackend(const WindowBackendRegistration& registration) {
  for (WindowBackendRegistration& known : Registrations()) {
    if (std::string_view(known.name) == registration.name) {
      known = registration;
      return;
    }
  }
  Registrations().push_back(registration);
}

CWindowBackend* AfxStartWindowBackend(const char* name, CString* reason) {
  const WindowBackendRegistration* registration =
      name != nullptr ? FindRegistration(name) : FirstOfKind(WindowBackendRegistration::Kind::Windows);
  if (registration == nullptr) {
    if (reason) {
      *reason = name != nullptr ? FormatString("no window backend is called %s", name)
                                : CString("no display: this build shows no real windows");
    }
    return nullptr;
  }
  return Start(*registration, reason);
}

void AfxStopWindowBackends() {
  for (const WindowBackendRegistration& registration : Registrations())
    if (registration.stop != nullptr) registration.stop();
}

CWindowBackend& AfxGetWindowBackend() {
  if (CWindowBackend* current = CurrentBackend()) return *current;
  if (const WindowBackendRegistration* scripted = FirstOfKind(WindowBackendRegistration::Kind::Scripted)) {
    if (CWindowBackend* backend = Start(*scripted, nullptr)) return *backend;
  }
  static CNoWindowBackend none;
  return none;
}

CWindowBackend* AfxSetWindowBackend(CWindowBackend* backend) {
  CWindowBackend* previous = CurrentBackend();
  CurrentBackend() = backend;
  return previous;
}

CWindowBackend* AfxChooseWindowBackend(CString* reason, WindowBackendChoice* choice) {
  WindowBackendChoice chosen = WindowBackendChoice::None;
  CWindowBackend* backend = nullptr;
  const std::string asked = VdvOs::GetEnvironment("VODIDUVOR_UI").value_or("");
  if (CWindowBackend* current = CurrentBackend()) {
    chosen = WindowBackendChoice::ProgramsOwn;
    backend = current;
  } else if (!asked.empty()) {
    const WindowBackendRegistration* registration = FindRegistration(asked);
    if (registration == nullptr) {
      if (reason) {
        *reason = FormatString("VODIDUVOR_UI=%s is not a window backend; use %s, or leave it unset", asked.c_str(),
                               RegisteredNames().GetString());
      }
    } else if ((backend = Start(*registration, reason)) != nullptr) {
      chosen = registration->kind == WindowBackendRegistration::Kind::Scripted ? WindowBackendChoice::HeadlessRequested
                                                                                : WindowBackendChoice::Windows;
    }
  } else {
    CString failure;
    backend = AfxStartWindowBackend(nullptr, &failure);
    if (backend != nullptr) {
      chosen = WindowBackendChoice::Windows;
    } else if (reason) {
      *reason = failure;
      if (failure.view().rfind("no display", 0) == 0) *reason += "; VODIDUVOR_UI=headless runs without one";
    }
  }
  if (choice) *choice = chosen;
  return backend;
}

CSize CWindowBackend::DialogBaseUnits(const DialogFont& font) const {
  // Character cell height at 96 pixels per inch plus leading; the average width about half of it.
  int points = font.pointSize > 0 ? font.pointSize : 8;
  int height = (points * 96 + 36) / 72 + 2;  // pixels
  int width = (height + 1) / 2 - 1;          // pixels
  return CSize(width, height);
}

CRect CWindowBackend::NonClientInsets(DWORD style, DWORD exStyle) const {
  (void)exStyle;
  if ((style & WS_CHILD) != 0) return CRect();
  int frame = (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0 ? 3 : 0;  // pixels
  int caption = (style & WS_CAPTION) == WS_CAPTION ? 23 : 0;                     // pixels
  return CRect(frame, frame + caption, frame, frame);
}
