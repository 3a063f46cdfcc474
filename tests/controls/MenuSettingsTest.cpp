#include <gtest/gtest.h>

#include <cstdlib>

#include "vurorozod/CtrlMenumGlobalSetting.h"
#include "vurorozod/PropertyTheme.h"

namespace {

class MenuSettingsTest : public ::testing::Test {
 protected:
  void TearDown() override { GetCtrlMenumGlobalSetting().ResumeDefult(); }
};

TEST_F(MenuSettingsTest, WeatherSetFillsTheSharedArrayInMenuOrder) {
  CCtrlMenumGlobalSetting& settings = GetCtrlMenumGlobalSetting();
  CArray<stuMenuItem>* items = settings.GetBSListMenuAry();
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->GetSize(), 0);

  settings.Attach("气象参数");
  // Same array: a holder of the pointer sees the new set.
  ASSERT_EQ(settings.GetBSListMenuAry(), items);
  struct Expected {
    const char* text;
    UINT command;
  };
  const Expected expected[] = {{"添加", 30001}, {"删除", 30003}, {"修改", 30002}, {"复制", 30004}, {"撤销删除", 30005}, {"恢复规范值", 30006}};
  ASSERT_EQ(items->GetSize(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ((*items)[i].strText, expected[i].text) << "entry " << i;
    EXPECT_EQ((*items)[i].nCommandID, expected[i].command) << "entry " << i;
    EXPECT_TRUE((*items)[i].bEnabled) << "entry " << i;
  }
}

TEST_F(MenuSettingsTest, AttachAgainEnablesEntriesThatAHolderDisabled) {
  CCtrlMenumGlobalSetting& settings = GetCtrlMenumGlobalSetting();
  CArray<stuMenuItem>* items = settings.GetBSListMenuAry();
  settings.Attach("气象参数");
  (*items)[2].bEnabled = FALSE;
  (*items)[3].bEnabled = FALSE;
  settings.ResumeDefult();
  EXPECT_EQ(items->GetSize(), 0);
  EXPECT_EQ(settings.GetAttachedName(), CCtrlMenumGlobalSetting::kDefaultSetName);

  CString previous = settings.Attach("气象参数");
  EXPECT_EQ(previous, CCtrlMenumGlobalSetting::kDefaultSetName);
  ASSERT_EQ(items->GetSize(), 6);
  for (const stuMenuItem& item : *items) EXPECT_TRUE(item.bEnabled) << item.strText.GetString();
}

TEST_F(MenuSettingsTest, UnknownSetChangesNothing) {
  CCtrlMenumGlobalSetting& settings = GetCtrlMenumGlobalSetting();
  settings.Attach("气象参数");
  (*settings.GetBSListMenuAry())[1].bEnabled = FALSE;

  EXPECT_FALSE(settings.HasSet("no such set"));
  CString returned = settings.Attach("no such set");
  EXPECT_EQ(returned, "气象参数");
  EXPECT_EQ(settings.GetAttachedName(), "气象参数");
  ASSERT_EQ(settings.GetBSListMenuAry()->GetSize(), 6);
  EXPECT_FALSE((*settings.GetBSListMenuAry())[1].bEnabled);
}

// Restores the environment variable as it was.
class ThemeEnvironment {
 public:
  ThemeEnvironment() {
    const char* value = std::getenv("VODIDUVOR_GRID_THEME");
    m_bHad = value != nullptr;
    if (value) m_strSaved = value;
  }
  ~ThemeEnvironment() {
    if (m_bHad) setenv("VODIDUVOR_GRID_THEME", m_strSaved.GetString(), 1);
    else unsetenv("VODIDUVOR_GRID_THEME");
    Quelmor::ResetPropertyTheme();
  }
  void Set(const char* value) {
    if (value) setenv("VODIDUVOR_GRID_THEME", value, 1);
    else unsetenv("VODIDUVOR_GRID_THEME");
  }

 private:
  bool m_bHad = false;
  CString m_strSaved;
};

TEST(PropertyThemeTest, EnvironmentThenOverrideThenBackToEnvironment) {
  ThemeEnvironment environment;
  struct Case {
    const char* value;
    int theme;
  };
  const Case cases[] = {
      {nullptr, Quelmor::kDefaultPropertyTheme},
      {"", Quelmor::kDefaultPropertyTheme},
      {"2", 2},
      {"1", 1},
      {"two", Quelmor::kDefaultPropertyTheme},  // not a number: the default, with a warning
      {"1x", Quelmor::kDefaultPropertyTheme},
  };
  for (const Case& c : cases) {
    environment.Set(c.value);
    EXPECT_EQ(Quelmor::GetPropertyTheme(), c.theme) << (c.value ? c.value : "(unset)");
  }

  environment.Set("1");
  Quelmor::SetPropertyTheme(2);
  EXPECT_EQ(Quelmor::GetPropertyTheme(), 2);
  Quelmor::ResetPropertyTheme();
  EXPECT_EQ(Quelmor::GetPropertyTheme(), 1);
}

}  // namespace
