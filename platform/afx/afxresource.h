#pragma once
// Resources by module instance. A module registers its compiled-in resource script under its own
// instance handle; look-ups then either ask one instance, or run the application's resource search:
// the module state's current resource handle first, then the chain of extension modules (the module
// loaded last first), then the application's own instance, then the chain's system libraries
// (CDynLinkLibrary with bSystem: defaults that the application may replace). So while a module's
// handle is current, a resource of the host with the same id does not shadow the module's.

#include <cstddef>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "afx/afxrcscript.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"

// A file compiled into a module: the resource script, the headers it includes, its icon files.
struct AfxResourceFile {
  const char* name;            // as the script names it, e.g. "resource.h", "VODiduvor.ico"
  const unsigned char* data;   // not owned; copied on registration
  std::size_t size;            // bytes
};

// The files of one script: a C array, std::array, std::vector or std::span of AfxResourceFile, or
// {} for none. A view: the files must outlive the call it is passed to.
class AfxResourceFileList {
 public:
  AfxResourceFileList() = default;
  AfxResourceFileList(const AfxResourceFile* files, std::size_t count) : m_files(files), m_count(count) {}
  template <class Files, class = std::enable_if_t<std::is_convertible_v<
                             decltype(std::data(std::declval<const Files&>())), const AfxResourceFile*>>>
  AfxResourceFileList(const Files& files)  // NOLINT: implicit, so that callers pass their list as it is
      : m_files(std::data(files)), m_count(std::size(files)) {}

  const AfxResourceFile* begin() const { return m_files; }
  const AfxResourceFile* end() const { return m_files + m_count; }
  std::size_t size() const { return m_count; }

 private:
  const AfxResourceFile* m_files = nullptr;
  std::size_t m_count = 0;
};

enum class AfxResourceType { Dialog, Icon };

// Parses the script (its #include and ICON files are taken from files) and registers what it holds
// under instance, replacing what was registered there before. Returns false with a message in
// *error when the script is malformed; nothing is registered then.
bool AfxRegisterResources(HINSTANCE instance, std::string_view scriptName, std::string_view scriptText,
                          AfxResourceFileList files = {}, CString* error = nullptr);
// Same, the script being files[scriptName].
bool AfxRegisterResourceFiles(HINSTANCE instance, std::string_view scriptName,
                              AfxResourceFileList files, CString* error = nullptr);
void AfxUnregisterResources(HINSTANCE instance);
bool AfxHasResources(HINSTANCE instance);

// Look-up in one instance; null when it has no such resource. Pointers stay valid until that
// instance's resources are registered again or unregistered.
const CDialogTemplate* AfxGetDialogTemplate(HINSTANCE instance, UINT id);
const CIconResource* AfxGetIconResource(HINSTANCE instance, UINT id);

// The application's resource search: the instance that holds the resource, or null.
HINSTANCE AfxFindResourceHandle(UINT id, AfxResourceType type);
const CDialogTemplate* AfxFindDialogTemplate(UINT id);

// Icons through the application's resource search; null when not found. An HICON stays valid while
// the instance that holds the icon keeps its resources.
HICON AfxLoadIcon(UINT id);
HICON AfxLoadIcon(HINSTANCE instance, UINT id);
const CIconResource* AfxGetIconFromHandle(HICON icon);
