#include <gtest/gtest.h>

#include <array>
#include <string>

#include "TestResources.h"

namespace {

// Small stand-ins for icon files: the registry keeps the bytes, it does not decode them.
const unsigned char kIconBytes[] = {0, 0, 1, 0, 1, 0};
const std::array<AfxResourceFile, 1> kIconFiles = {{{"i.ico", kIconBytes, sizeof kIconBytes}}};

class RegisteredScript {
 public:
  RegisteredScript(HINSTANCE instance, std::string_view script) : m_instance(instance) {
    CString error;
    EXPECT_TRUE(AfxRegisterResources(instance, "test.rc", script, kIconFiles, &error)) << error.GetString();
  }
  ~RegisteredScript() { AfxUnregisterResources(m_instance); }
  RegisteredScript(const RegisteredScript&) = delete;
  RegisteredScript& operator=(const RegisteredScript&) = delete;

 private:
  HINSTANCE m_instance;
};

// An extension module that joins the chain for a test and leaves it after.
class ScopedExtensionModule {
 public:
  explicit ScopedExtensionModule(HINSTANCE instance, BOOL system = FALSE) {
    EXPECT_TRUE(AfxInitExtensionModule(m_state, instance));
    new CDynLinkLibrary(m_state, system);  // owned by the framework
  }
  ~ScopedExtensionModule() { AfxTermExtensionModule(m_state); }
  ScopedExtensionModule(const ScopedExtensionModule&) = delete;
  ScopedExtensionModule& operator=(const ScopedExtensionModule&) = delete;
  AFX_EXTENSION_MODULE& State() { return m_state; }

 private:
  AFX_EXTENSION_MODULE m_state;
};

std::vector<HMODULE> ChainModules() {
  std::vector<HMODULE> modules;
  for (CDynLinkLibrary* library = AfxGetFirstDynLinkLibrary(); library != nullptr; library = library->m_pNextDLL) {
    modules.push_back(library->m_hModule);
  }
  return modules;
}

CString CaptionFound(UINT id) {
  const CDialogTemplate* found = AfxFindDialogTemplate(id);
  return found ? found->caption : CString("(none)");
}

constexpr const char* kHostScript =
    "5460 DIALOGEX 0,0,10,10\nCAPTION \"host\"\nBEGIN\nEND\n"
    "1014 ICON \"i.ico\"\n";
constexpr const char* kModuleScript =
    "5460 DIALOGEX 0,0,10,10\nCAPTION \"module\"\nBEGIN\nDEFPUSHBUTTON \"OK\",IDOK,0,0,5,5\nEND\n"
    "5125 ICON \"i.ico\"\n";

class ResourceSearchTest : public HeadlessTest {};

TEST_F(ResourceSearchTest, ModuleResourceIsNotShadowedByTheHostsWhileTheModuleHandleIsCurrent) {
  HINSTANCE host = AfxGetInstanceHandle();
  HINSTANCE module = TestInstance(20);
  RegisteredScript hostResources(host, kHostScript);
  RegisteredScript moduleResources(module, kModuleScript);
  ScopedExtensionModule extension(module);

  struct Case {
    HINSTANCE current;
    const char* dialogCaption;
    HINSTANCE icon1014;
    HINSTANCE icon5125;
  };
  const Case cases[] = {
      {module, "module", host, module},  // the host's icons are found behind the module's
      {host, "host", host, module},      // the module's icons are found through the chain
      {nullptr, "host", host, module},   // no handle set: the application's
  };
  for (const auto& c : cases) {
    AfxSetResourceHandle(c.current);
    SCOPED_TRACE(c.dialogCaption);
    EXPECT_EQ(CaptionFound(5460), c.dialogCaption);
    EXPECT_EQ(AfxFindResourceHandle(1014, AfxResourceType::Icon), c.icon1014);
    EXPECT_EQ(AfxFindResourceHandle(5125, AfxResourceType::Icon), c.icon5125);
    EXPECT_EQ(AfxGetIconFromHandle(AfxLoadIcon(5125)), AfxGetIconResource(module, 5125));
    EXPECT_EQ(AfxGetApp()->LoadIcon(1014), AfxLoadIcon(host, 1014));
    EXPECT_EQ(AfxLoadIcon(4242), nullptr);
  }

  // DoModal takes its template through the same search.
  for (HINSTANCE current : {module, host}) {
    CAfxResourceSwitch use(current);
    CDialog dialog(5460);
    CString title;
    ui.QueueStep([&](CDialog& top) {
      top.GetWindowText(title);
      top.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(title, current == module ? "module" : "host");
  }
  EXPECT_EQ(AfxGetResourceHandle(), host) << "the switch restored the handle";
}

// A system library holds defaults: the search asks it after the application, so an application's
// resource of the same id wins; it still wins over nothing, whatever handle is current.
TEST_F(ResourceSearchTest, SystemLibrariesAreAskedAfterTheApplication) {
  HINSTANCE host = AfxGetInstanceHandle();
  HINSTANCE module = TestInstance(24);
  HINSTANCE defaults = TestInstance(25);
  RegisteredScript hostResources(host, "1014 ICON \"i.ico\"\n");
  RegisteredScript moduleResources(module, "5125 ICON \"i.ico\"\n1016 ICON \"i.ico\"\n");
  RegisteredScript defaultResources(defaults, "1014 ICON \"i.ico\"\n1015 ICON \"i.ico\"\n1016 ICON \"i.ico\"\n");
  // The defaults join the chain last, so they are its first library.
  ScopedExtensionModule extension(module);
  ScopedExtensionModule system(defaults, TRUE);
  ASSERT_EQ(ChainModules().front(), defaults);

  struct Case {
    UINT id;
    HINSTANCE found;
  };
  const Case cases[] = {
      {1014, host},      // the application's replaces the default
      {1015, defaults},  // only the default has it
      {1016, module},    // a module that is not a system library comes before the application
      {5125, module},
  };
  for (HINSTANCE current : {module, host, static_cast<HINSTANCE>(nullptr)}) {
    AfxSetResourceHandle(current);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      EXPECT_EQ(AfxFindResourceHandle(c.id, AfxResourceType::Icon), c.found);
    }
  }
  AfxSetResourceHandle(nullptr);
}

TEST_F(ResourceSearchTest, ResourcesOfAModuleThatLeftTheChainAreNotSearched) {
  HINSTANCE module = TestInstance(21);
  RegisteredScript moduleResources(module, kModuleScript);
  {
    ScopedExtensionModule extension(module);
    EXPECT_EQ(AfxFindResourceHandle(5125, AfxResourceType::Icon), module);
    AfxSetResourceHandle(module);
  }
  EXPECT_EQ(AfxGetModuleState()->m_hCurrentResourceHandle, nullptr)
      << "leaving the chain resets a current handle that was the module's";
  EXPECT_EQ(AfxFindResourceHandle(5125, AfxResourceType::Icon), nullptr);
  EXPECT_NE(AfxGetIconResource(module, 5125), nullptr) << "asked directly, the instance still has it";
}

TEST_F(ResourceSearchTest, ChainRunsFromTheModuleLoadedLastAndTermRemovesOnlyItsOwn) {
  HINSTANCE first = TestInstance(22);
  HINSTANCE second = TestInstance(23);
  RegisteredScript firstResources(first, "10 DIALOGEX 0,0,1,1\nCAPTION \"first\"\nBEGIN\nEND\n");
  RegisteredScript secondResources(second, "10 DIALOGEX 0,0,1,1\nCAPTION \"second\"\nBEGIN\nEND\n");
  std::vector<HMODULE> before = ChainModules();

  AFX_EXTENSION_MODULE a;
  AFX_EXTENSION_MODULE b;
  ASSERT_TRUE(AfxInitExtensionModule(a, first));
  ASSERT_TRUE(AfxInitExtensionModule(b, second));
  new CDynLinkLibrary(a);
  new CDynLinkLibrary(b);
  std::vector<HMODULE> chain = ChainModules();
  ASSERT_GE(chain.size(), 2u);
  EXPECT_EQ(chain[0], second);
  EXPECT_EQ(chain[1], first);
  EXPECT_EQ(CaptionFound(10), "second");

  AfxTermExtensionModule(b);
  EXPECT_EQ(CaptionFound(10), "first");
  EXPECT_FALSE(b.bInitialized);
  AfxTermExtensionModule(b);  // twice is harmless
  AfxTermExtensionModule(a);
  EXPECT_EQ(CaptionFound(10), "(none)");
  EXPECT_EQ(ChainModules(), before);
}

TEST_F(ResourceSearchTest, InitExtensionModuleRefusesNoInstanceAndASecondModule) {
  AFX_EXTENSION_MODULE state;
  EXPECT_FALSE(AfxInitExtensionModule(state, nullptr));
  EXPECT_TRUE(AfxInitExtensionModule(state, TestInstance(24)));
  EXPECT_TRUE(AfxInitExtensionModule(state, TestInstance(24))) << "the same module again";
  EXPECT_FALSE(AfxInitExtensionModule(state, TestInstance(25)));
  EXPECT_EQ(state.hResource, TestInstance(24));
  AfxTermExtensionModule(state);
  EXPECT_EQ(state.hModule, nullptr);
}

}  // namespace
