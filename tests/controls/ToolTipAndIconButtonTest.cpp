#include <gtest/gtest.h>

#include "ControlsFixture.h"

namespace {

class ToolTipTest : public ControlsFixture {};

TEST_F(ToolTipTest, ToolsAreKeptAndTheRelayedPointerChoosesTheShownTip) {
  CControlsTestDlg dlg;
  dlg.onInit = [&](CControlsTestDlg& d) {
    ASSERT_TRUE(d.m_toolTip.Create(&d, TTS_ALWAYSTIP));
    d.m_toolTip.Activate(TRUE);
    d.m_toolTip.SetDelayTime(TTDT_AUTOPOP, 10000);
    d.m_toolTip.SetMaxTipWidth(150);
    EXPECT_TRUE(d.m_toolTip.AddTool(d.GetDlgItem(IDC_TEST_ICON_BUTTON), "添加"));
    EXPECT_TRUE(d.m_toolTip.AddTool(d.GetDlgItem(IDC_TEST_PLAIN_BUTTON), "普通"));
    EXPECT_FALSE(d.m_toolTip.AddTool(d.GetDlgItem(4242), "无")) << "no such control";
  };
  RunOpen(dlg, [&] {
    CToolTipCtrl& tips = dlg.m_toolTip;
    EXPECT_TRUE(tips.GetStyle() & TTS_ALWAYSTIP);
    EXPECT_EQ(tips.GetDelayTime(TTDT_AUTOPOP), 10000);
    EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 500) << "untouched delays keep their defaults";
    EXPECT_EQ(tips.GetMaxTipWidth(), 150);
    ASSERT_EQ(tips.GetToolCount(), 2);
    CString text;
    tips.GetText(text, dlg.GetDlgItem(IDC_TEST_ICON_BUTTON));
    EXPECT_EQ(text, "添加");

    // The pointer on a tool shows its tip; the dialog relays the message in PreTranslateMessage.
    EXPECT_TRUE(ui.HoverControl(IDC_TEST_PLAIN_BUTTON));
    EXPECT_EQ(ui.ShownToolTip().Value(), "普通");
    EXPECT_TRUE(ui.HoverControl(IDC_TEST_TREE));
    EXPECT_EQ(ui.ShownToolTip().Value(), "") << "not a tool";
    ui.HoverControl(IDC_TEST_ICON_BUTTON);
    EXPECT_EQ(ui.ShownToolTip().Value(), "添加");
    MSG press;
    press.hwnd = dlg.GetDlgItem(IDC_TEST_ICON_BUTTON)->GetSafeHwnd();
    press.message = WM_LBUTTONDOWN;
    tips.RelayEvent(&press);
    EXPECT_EQ(tips.GetShownTool(), nullptr) << "a press hides the tip";

    ui.HoverControl(IDC_TEST_ICON_BUTTON);
    tips.Activate(FALSE);
    EXPECT_EQ(ui.ShownToolTip().Value(), "") << "an inactive control shows nothing";
  });
}

class IconButtonTest : public ControlsFixture {};

TEST_F(IconButtonTest, IconsComeFromTheResourceSearchAndAMissingOneLeavesNoIcon) {
  // The application supplies an icon the dialog's module does not have.
  HINSTANCE app = AfxGetInstanceHandle();
  const std::string_view appScript = "1014 ICON \"add.xpm\"\n";
  const std::string_view xpm = "/* XPM */\nstatic char* a[] = {\"1 1 1 1\", \"a c #00FF00\", \"a\"};\n";
  const AfxResourceFile files[] = {{"add.xpm", reinterpret_cast<const unsigned char*>(xpm.data()), xpm.size()}};
  CString error;
  ASSERT_TRUE(AfxRegisterResources(app, "app.rc", appScript, files, &error)) << error.GetString();

  CControlsTestDlg dlg;
  RunOpen(dlg, [&] {
    CIconPushButton& button = dlg.m_btnIcon;
    EXPECT_TRUE(button.SetIcon(CSize(16, 16), IDI_TEST_ICON));
    EXPECT_EQ(button.GetIconId(), IDI_TEST_ICON);
    EXPECT_NE(button.GetIconHandle(), nullptr);
    button.SetXButtonStyle(BS_XT_SEMIFLAT, TRUE);

    IconButtonState state = ui.ReadIconButton(IDC_TEST_ICON_BUTTON).Value();
    EXPECT_EQ(state.iconId, IDI_TEST_ICON);
    EXPECT_EQ(state.iconWidth, 16);
    EXPECT_EQ(state.iconHeight, 16);
    EXPECT_EQ(state.xButtonStyle, 2u);

    EXPECT_TRUE(button.SetIcon(CSize(16, 16), 1014)) << "found in the application's resources";
    const CIconResource* icon = AfxGetIconFromHandle(button.GetIconHandle());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->fileName, "add.xpm");

    EXPECT_FALSE(button.SetIcon(CSize(16, 16), 1013)) << "nobody has 1013";
    EXPECT_EQ(button.GetIconId(), 0u);
    EXPECT_EQ(button.GetIconHandle(), nullptr);
    EXPECT_EQ(ui.ReadIconButton(IDC_TEST_ICON_BUTTON).Value().iconId, 0u);
    EXPECT_TRUE(ui.Click(IDC_TEST_ICON_BUTTON)) << "the button still works";
  });
  AfxUnregisterResources(app);
}

}  // namespace
