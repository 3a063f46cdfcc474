// The wx backend on real windows under the test display: layout from the template, keyboard,
// mouse, message boxes, the tree, the grid. Every step is real input (XTest) into the windows.

#include <gtest/gtest.h>

#include <wx/propgrid/props.h>

#include "WxTestDialog.h"
#include "WxTestSupport.h"

namespace {

using vdv_test::UiScript;

class WxBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VDV_START_WX_OR_SKIP(m_wx);
    ASSERT_TRUE(m_resources.Registered()) << m_resources.Error().GetString();
    m_scope = std::make_unique<CWindowBackendScope>(*m_wx);
    m_wx->ClearMessageBoxes();
  }
  void TearDown() override { m_scope.reset(); }

  afxwx::CWxDialogView* View() { return vdv_test::FindDialogView(*m_wx, IDD_WX_TEST); }
  template <class V>
  V* Control(int id) {
    return vdv_test::FindControlViewAs<V>(View(), id);
  }
  bool Shown(UiScript& script) { return script.DialogShown(IDD_WX_TEST); }

  CWxWindowBackend* m_wx = nullptr;
  WxTestResources m_resources;
  std::unique_ptr<CWindowBackendScope> m_scope;
};

TEST_F(WxBackendTest, WindowsStandWhereTheTemplatePutsThemAndEscapeCancels) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen", [&] { return Shown(script); }, [&] {
    afxwx::CWxDialogView* view = View();
    CRect client;
    dlg.GetClientRect(&client);
    wxSize size = view->Window()->GetClientSize();
    EXPECT_EQ(size.x, client.Width());
    EXPECT_EQ(size.y, client.Height());
    // The client area is the template's 300 by 200 units in the font's base units.
    CSize units = dlg.GetDialogBaseUnits();
    EXPECT_EQ(client.Width(), (300 * units.cx + 2) / 4);
    EXPECT_EQ(client.Height(), (200 * units.cy + 4) / 8);
    for (const auto& control : view->Views()) {
      CWnd* model = control->Model();
      wxWindow* window = control->Window();
      if (model == nullptr || window == nullptr || !window->IsShown()) continue;
      const CRect& rect = model->GetModelRect();
      EXPECT_EQ(window->GetPosition(), wxPoint(rect.left, rect.top)) << "control " << model->GetDlgCtrlID();
      EXPECT_EQ(window->GetSize(), wxSize(rect.Width(), rect.Height())) << "control " << model->GetDlgCtrlID();
    }
    // The hidden frame under the grid stays hidden; the grid covers it.
    EXPECT_FALSE(Control<afxwx::CWxStaticView>(IDC_WX_GRID_HOLDER)->Window()->IsShown());
    EXPECT_TRUE(Control<afxwx::CWxGridView>(IDC_WX_GRID)->Window()->IsShown());
    EXPECT_EQ(view->Window()->GetTitle(), wxString::FromUTF8("窗口测试"));
    wxImage shot = vdv_test::CaptureWindow(view->Window());
    shot.SaveFile(vdv_test::ScreenshotDir() + "/wx-test-dialog.png", wxBITMAP_TYPE_PNG);
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_nOk, 0);
}

}  // namespace
