#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "TestResources.h"

namespace {

const std::string kModulePath = std::string(VDV_LIBRARY_DIR) + "/libVODiduvor.so";

bool InChain(HINSTANCE module) {
  for (CDynLinkLibrary* library = AfxGetFirstDynLinkLibrary(); library != nullptr; library = library->m_pNextDLL) {
    if (library->m_hModule == module && library->m_hResource == module) return true;
  }
  return false;
}

TEST(ModuleLoadTest, LoadingJoinsTheChainWithTheModulesResourcesAndUnloadingLeavesIt) {
  void* handle = dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  void* symbol = dlsym(handle, "VODiduvorVersion");
  ASSERT_NE(symbol, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(symbol, &info), 0);
  auto module = static_cast<HINSTANCE>(info.dli_fbase);

  EXPECT_TRUE(InChain(module));
  EXPECT_TRUE(AfxHasResources(module));
  const CDialogTemplate* manager = AfxGetDialogTemplate(module, 5460);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->caption, "气象参数管理器");
  EXPECT_EQ(manager->controls.size(), 15u);  // the described 14 and the line under the grid
  EXPECT_NE(AfxGetDialogTemplate(module, 5458), nullptr);
  EXPECT_NE(AfxGetIconResource(module, 5125), nullptr);
  {
    CAfxResourceSwitch use(module);
    EXPECT_EQ(AfxFindResourceHandle(5458, AfxResourceType::Dialog), module);
  }
  EXPECT_EQ(AfxFindResourceHandle(5125, AfxResourceType::Icon), module) << "found through the chain";

  ASSERT_EQ(dlclose(handle), 0);
  ASSERT_EQ(dlopen(kModulePath.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
  EXPECT_FALSE(InChain(module));
  EXPECT_FALSE(AfxHasResources(module));
  EXPECT_EQ(AfxFindResourceHandle(5125, AfxResourceType::Icon), nullptr);
}

}  // namespace
