#include "afx/afxresource.h"

#include <map>
#include <memory>

#include "afx/afxmodule.h"

namespace {
// Immortal: modules may unregister during process end in any order.
std::map<HINSTANCE, std::unique_ptr<CResourceScript>>& Registry() {
  static auto* registry = new std::map<HINSTANCE, std::unique_ptr<CResourceScript>>;
  return *registry;
}

const CResourceScript* ScriptOf(HINSTANCE instance) {
  auto& registry = Registry();
  auto it = registry.find(instance);
  return it == registry.end() ? nullptr : it->second.get();
}
}  // namespace

bool AfxRegisterResources(HINSTANCE instance, std::string_view scriptName, std::string_view scriptText,
                          AfxResourceFileList files, CString* error) {
  if (instance == nullptr) {
    if (error) *error = "resources need a module instance";
    return false;
  }
  ResourceFileReader readFile = [files](std::string_view name) -> std::optional<std::string> {
    for (const AfxResourceFile& file : files) {
      if (file.name != nullptr && name == file.name) {
        return std::string(reinterpret_cast<const char*>(file.data), file.size);
      }
    }
    return std::nullopt;
  };
  auto script = std::make_unique<CResourceScript>();
  if (!script->Parse(scriptText, scriptName, readFile, error)) return false;
  Registry()[instance] = std::move(script);
  return true;
}

bool AfxRegisterResourceFiles(HINSTANCE instance, std::string_view scriptName,
                              AfxResourceFileList files, CString* error) {
  for (const AfxResourceFile& file : files) {
    if (file.name != nullptr && scriptName == file.name) {
      return AfxRegisterResources(instance, scriptName,
                                  std::string_view(reinterpret_cast<const char*>(file.data), file.size), files, error);
    }
  }
  if (error) *error = FormatString("the resource script \"%s\" is not among the module's files", std::string(scriptName).c_str());
  return false;
}

void AfxUnregisterResources(HINSTANCE instance) { Registry().erase(instance); }
bool AfxHasResources(HINSTANCE instance) { return ScriptOf(instance) != nullptr; }

const CDialogTemplate* AfxGetDialogTemplate(HINSTANCE instance, UINT id) {
  const CResourceScript* script = ScriptOf(instance);
  return script ? script->FindDialog(id) : nullptr;
}

const CIconResource* AfxGetIconResource(HINSTANCE instance, UINT id) {
  const CResourceScript* script = ScriptOf(instance);
  return script ? script->FindIcon(id) : nullptr;
}

HINSTANCE AfxFindResourceHandle(UINT id, AfxResourceType type) {
  auto holds = [id, type](HINSTANCE instance) {
    if (instance == nullptr) return false;
    return type == AfxResourceType::Dialog ? AfxGetDialogTemplate(instance, id) != nullptr
                                           : AfxGetIconResource(instance, id) != nullptr;
  };
  HINSTANCE current = AfxGetResourceHandle();
  if (holds(current)) return current;
  auto inChain = [&holds](bool system) -> HINSTANCE {
    for (CDynLinkLibrary* library = AfxGetFirstDynLinkLibrary(); library != nullptr; library = library->m_pNextDLL) {
      if ((library->m_bSystem != FALSE) == system && holds(library->m_hResource)) return library->m_hResource;
    }
    return nullptr;
  };
  if (HINSTANCE found = inChain(false)) return found;
  HINSTANCE application = AfxGetInstanceHandle();
  if (holds(application)) return application;
  return inChain(true);
}

const CDialogTemplate* AfxFindDialogTemplate(UINT id) {
  HINSTANCE instance = AfxFindResourceHandle(id, AfxResourceType::Dialog);
  return instance ? AfxGetDialogTemplate(instance, id) : nullptr;
}

HICON AfxLoadIcon(HINSTANCE instance, UINT id) {
  const CIconResource* icon = AfxGetIconResource(instance, id);
  return icon ? reinterpret_cast<HICON>(const_cast<CIconResource*>(icon)) : nullptr;
}

// A member of CWinApp defined with the resource look-ups, so that the module state needs none.
HICON CWinApp::LoadIcon(UINT nIDResource) const { return AfxLoadIcon(nIDResource); }

HICON AfxLoadIcon(UINT id) {
  HINSTANCE instance = AfxFindResourceHandle(id, AfxResourceType::Icon);
  return instance ? AfxLoadIcon(instance, id) : nullptr;
}

const CIconResource* AfxGetIconFromHandle(HICON icon) {
  if (icon == nullptr) return nullptr;
  // Only a handle that names a registered icon is honoured; a stale one gives null.
  for (const auto& [instance, script] : Registry()) {
    for (const CIconResource& candidate : script->Icons()) {
      if (reinterpret_cast<HICON>(const_cast<CIconResource*>(&candidate)) == icon) return &candidate;
    }
  }
  return nullptr;
}
