#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestResources.h"

namespace {

constexpr UINT IDD_TEST = 900;
constexpr int IDC_ADD = 1001;
constexpr int IDC_A = 1101, IDC_B = 1102, IDC_C = 1103, IDC_D = 1104;
constexpr int IDC_TREE = 1004;
constexpr int IDC_FRAME = 1021;

constexpr const char* kTestScript = R"rc(
900 DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Test dialog"
FONT 8, "MS Shell Dlg"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,10,80,50,14
    PUSHBUTTON      "Cancel",IDCANCEL,70,80,50,14
    PUSHBUTTON      "Add",1001,130,80,50,14
    CONTROL         "A",1101,"Button",BS_AUTORADIOBUTTON | WS_GROUP,10,10,50,10
    GROUPBOX        "Group",IDC_STATIC,5,5,100,40
    CONTROL         "B",1102,"Button",BS_AUTORADIOBUTTON,10,22,50,10
    CONTROL         "C",1103,"Button",BS_AUTORADIOBUTTON,10,34,50,10
    CONTROL         "D",1104,"Button",BS_AUTORADIOBUTTON | WS_GROUP,110,10,50,10
    LTEXT           "Note",IDC_STATIC,10,50,100,20
    CONTROL         "",1021,"Static",SS_BLACKFRAME | NOT WS_VISIBLE,120,30,60,40
    CONTROL         "",1004,"SysTreeView32",WS_BORDER | WS_TABSTOP,120,30,60,40
END
)rc";

// The dialog under test: binds a button, exchanges the radio group, logs what happens in order.
class CTestDialog : public CDialog {
  DECLARE_DYNAMIC(CTestDialog)

 public:
  CTestDialog() : CDialog(IDD_TEST) {}

  int m_nChoice = 2;
  CButton m_btnAdd;
  CWnd m_tree;
  CWnd m_extra;
  std::vector<std::string> log;
  int bindMissing = 0;  // a control id to bind that the template lacks; 0 for none
  bool redStatics = false;
  bool swallowButtonDown = false;
  std::vector<UINT> preTranslated;

  BOOL OnInitDialog() override {
    log.push_back("init:before-base children=" + std::to_string(GetChildWindows().size()));
    CDialog::OnInitDialog();
    log.push_back("init:after-base checked=" + std::to_string(GetCheckedRadioButton(IDC_A, IDC_C)));
    return TRUE;
  }

  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (redStatics && nCtlColor == CTLCOLOR_STATIC) pDC->SetTextColor(RGB(255, 0, 0));
    return brush;
  }

  BOOL PreTranslateMessage(MSG* pMsg) override {
    preTranslated.push_back(pMsg->message);
    if (swallowButtonDown && pMsg->message == WM_LBUTTONDOWN) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
  }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, IDC_TREE, m_tree);
    if (bindMissing != 0) DDX_Control(pDX, bindMissing, m_extra);
    DDX_Radio(pDX, IDC_A, m_nChoice);
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("cancel");
    CDialog::OnCancel();
  }

 private:
  void OnAdd() { log.push_back("add"); }
  void OnRadioB() { log.push_back("radio-b checked=" + std::to_string(IsDlgButtonChecked(IDC_B))); }
  LRESULT OnPosted(WPARAM wParam, LPARAM) {
    log.push_back("posted:" + std::to_string(wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNAMIC(CTestDialog, CDialog)
BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(IDC_ADD, &CTestDialog::OnAdd)
  ON_BN_CLICKED(IDC_B, &CTestDialog::OnRadioB)
  ON_MESSAGE(WM_USER + 5, &CTestDialog::OnPosted)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class DialogTest : public HeadlessTest {
 protected:
  DialogTest() : resources(TestInstance(1), kTestScript) { AfxSetResourceHandle(resources.Instance()); }
  ScopedTestResources resources;
  CTestDialog dlg;
};

TEST_F(DialogTest, OnInitDialogFindsChildrenCreatedAndDataShownAfterTheBase) {
  std::vector<std::string> seen;
  ui.QueueStep([&](CDialog& top) {
    EXPECT_EQ(&top, &dlg);
    // The member took over the template's button: same handle, state and place.
    ASSERT_NE(dlg.m_btnAdd.m_hWnd, nullptr);
    EXPECT_EQ(dlg.GetDlgItem(IDC_ADD), &dlg.m_btnAdd);
    EXPECT_EQ(CWnd::FromHandle(dlg.m_btnAdd.m_hWnd), &dlg.m_btnAdd);
    EXPECT_EQ(dlg.m_btnAdd.GetWindowTextRef(), "Add");
    EXPECT_EQ(dlg.m_btnAdd.GetWindowClassName(), "Button");
    EXPECT_EQ(dlg.m_btnAdd.GetParent(), &dlg);
    EXPECT_EQ(dlg.GetChildWindows()[2], &dlg.m_btnAdd) << "keeps its place in tab order";
    EXPECT_EQ(dlg.m_tree.GetWindowClassName(), "SysTreeView32");
    CString title;
    dlg.GetWindowText(title);
    EXPECT_EQ(title, "Test dialog");
    EXPECT_TRUE(dlg.IsWindowVisible());
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init:before-base children=11", "init:after-base checked=1103", "ok"}));
  EXPECT_TRUE(ui.Errors().empty());
  // After the dialog: members lose their window, the template's objects are gone.
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_btnAdd.m_hWnd, nullptr);
  EXPECT_TRUE(dlg.GetChildWindows().empty());
}

TEST_F(DialogTest, RadioExchangeShowsTheMemberAndReadsTheClickedButton) {
  struct Case {
    int shown;
    std::vector<UINT> checked;  // A, B, C after UpdateData(FALSE)
  };
  const Case cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 0}}, {2, {0, 0, 1}}, {5, {0, 0, 0}}, {-1, {0, 0, 0}}};
  for (const auto& c : cases) {
    dlg.m_nChoice = c.shown;
    ui.QueueStep([&](CDialog&) {
      EXPECT_EQ((std::vector<UINT>{dlg.IsDlgButtonChecked(IDC_A), dlg.IsDlgButtonChecked(IDC_B),
                                   dlg.IsDlgButtonChecked(IDC_C)}),
                c.checked)
          << "shown " << c.shown;
      EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_D), 0u) << "the next group is not touched";
      EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_A, IDC_C), c.shown >= 0 && c.shown <= 2 ? IDC_A + c.shown : 0);
      // Saving reads back what is shown; with none checked the value is -1.
      dlg.UpdateData(TRUE);
      EXPECT_EQ(dlg.m_nChoice, c.shown >= 0 && c.shown <= 2 ? c.shown : -1);
      ui.Click(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }

  dlg.m_nChoice = 0;
  ui.QueueStep([&](CDialog&) { ui.Click(IDC_B); });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_A), 0u) << "an auto radio button unchecks its group";
    ui.Click(IDC_D);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_B), 1u) << "a button of another group leaves this one";
    dlg.CheckRadioButton(IDC_A, IDC_C, IDC_C);
    EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_A, IDC_D), IDC_C);
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_D), 1u) << "outside the id range";
    dlg.CheckRadioButton(IDC_A, IDC_C, IDC_B);
    ui.Click(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nChoice, 1) << "OnOK exchanged the data";
  EXPECT_EQ(dlg.log.back(), "ok");
  EXPECT_NE(std::find(dlg.log.begin(), dlg.log.end(), "radio-b checked=1"), dlg.log.end())
      << "the radio button was checked before its command reached the handler";
  EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(DialogTest, CancelLeavesTheMembersUnchanged) {
  dlg.m_nChoice = 0;
  ui.QueueStep([&](CDialog&) { ui.Click(IDC_C); });
  ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_nChoice, 0);
  EXPECT_EQ(dlg.log.back(), "cancel");
}

TEST_F(DialogTest, FailedExchangeKeepsTheDialogOpenOnOK) {
  dlg.bindMissing = 4242;
  ui.QueueStep([&](CDialog&) { ui.Click(IDOK); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "OK did not end it; the script ran out";
  ASSERT_EQ(ui.Errors().size(), 1u);
  EXPECT_NE(ui.Errors()[0].Find("ran out of steps"), -1);
}

TEST_F(DialogTest, DisabledOrHiddenControlsRefuseClicks) {
  ui.QueueStep([&](CDialog&) {
    dlg.m_btnAdd.EnableWindow(FALSE);
    ActionResult disabled = ui.Click(IDC_ADD);
    EXPECT_FALSE(disabled);
    EXPECT_NE(disabled.Reason().Find("disabled"), -1) << disabled.Reason().GetString();
    dlg.m_btnAdd.EnableWindow(TRUE);
    dlg.m_btnAdd.ShowWindow(SW_HIDE);
    EXPECT_FALSE(ui.Click(IDC_ADD));
    dlg.m_btnAdd.ShowWindow(SW_SHOW);
    EXPECT_TRUE(ui.Click(IDC_ADD));
    EXPECT_FALSE(ui.Click(4711)) << "no such control";
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "add"), 1);
  EXPECT_EQ(ui.Errors().size(), 3u) << "each refusal is recorded";
}

// Tab walks the tab stops in template order, wrapping, past hidden and disabled ones; radio
// buttons without WS_TABSTOP are not among them.
TEST_F(DialogTest, TabStopsFollowTheTemplatesOrderPastHiddenAndDisabledControls) {
  ui.QueueStep([&](CDialog& top) {
    auto next = [&](int from, bool previous) {
      CWnd* found = top.GetNextDlgTabItem(from != 0 ? top.GetDlgItem(from) : nullptr, previous ? TRUE : FALSE);
      return found != nullptr ? found->GetDlgCtrlID() : 0;
    };
    EXPECT_EQ(next(0, false), IDOK) << "from nothing: the first tab stop";
    EXPECT_EQ(next(0, true), IDC_TREE) << "from nothing backwards: the last";
    EXPECT_EQ(next(IDOK, false), IDCANCEL);
    EXPECT_EQ(next(IDC_ADD, false), IDC_TREE) << "the radio buttons are no tab stops";
    EXPECT_EQ(next(IDC_TREE, false), IDOK) << "wrapping";
    EXPECT_EQ(next(IDC_B, false), IDC_TREE) << "from a control that is no tab stop: the tab stop after it";
    EXPECT_EQ(next(IDC_B, true), IDC_ADD) << "and before it";
    top.GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    top.GetDlgItem(IDC_ADD)->ShowWindow(SW_HIDE);
    EXPECT_EQ(next(IDOK, false), IDC_TREE) << "past a disabled and a hidden tab stop";
    EXPECT_EQ(next(IDC_TREE, true), IDOK);
    top.GetDlgItem(IDC_TREE)->EnableWindow(FALSE);
    EXPECT_EQ(next(IDOK, false), 0) << "no other tab stop";
    ui.Click(IDOK);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  ui.QueueStep([&](CDialog&) { ui.PressKey(VK_RETURN); });
  EXPECT_EQ(dlg.DoModal(), IDOK);

  ui.QueueStep([&](CDialog&) { ui.PressKey(VK_ESCAPE); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);

  ui.QueueStep([&](CDialog&) {
    dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
    ui.PressKey(VK_RETURN);  // a disabled default button is not pressed
  });
  ui.QueueStep([&](CDialog&) { ui.CloseTopDialog(); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.log.back(), "cancel") << "the close box cancels through OnCancel";
}

TEST_F(DialogTest, InputPassesPreTranslateMessageBeforeTheControlActs) {
  ui.QueueStep([&](CDialog&) {
    dlg.preTranslated.clear();
    ui.Click(IDC_ADD);
    EXPECT_EQ(dlg.preTranslated, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    dlg.swallowButtonDown = true;
    ui.Click(IDC_ADD);  // taken by PreTranslateMessage: no command
    dlg.swallowButtonDown = false;
    dlg.PostMessage(WM_USER + 5, 77);
    dlg.preTranslated.clear();
    dlg.GetDlgItem(IDC_FRAME)->Invalidate();
  });
  ui.QueueStep([&](CDialog&) {
    // The loop delivered the posted message and the paint, both through PreTranslateMessage.
    EXPECT_EQ(dlg.preTranslated, (std::vector<UINT>{WM_USER + 5, WM_PAINT}));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_FRAME)->IsPaintPending());
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
  EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "add"), 1);
  EXPECT_EQ(std::count(dlg.log.begin(), dlg.log.end(), "posted:77"), 1);
}

TEST_F(DialogTest, ControlsSitAtTheirTemplateRectanglesInDialogUnits) {
  ui.QueueStep([&](CDialog&) {
    CSize units = dlg.GetDialogBaseUnits();
    ASSERT_GT(units.cx, 0);
    ASSERT_GT(units.cy, 0);
    // The hidden frame, as the grid's holder is found: window rectangle to client coordinates.
    CRect rect;
    dlg.GetDlgItem(IDC_FRAME)->GetWindowRect(&rect);
    dlg.ScreenToClient(&rect);
    CRect expected(120, 30, 180, 70);
    dlg.MapDialogRect(&expected);
    EXPECT_EQ(rect, expected);
    EXPECT_EQ(expected.left, (120 * units.cx + 2) / 4);
    EXPECT_EQ(expected.bottom, (70 * units.cy + 4) / 8);
    // The client area is the template's size.
    CRect client;
    dlg.GetClientRect(&client);
    CRect size(0, 0, 200, 100);
    dlg.MapDialogRect(&size);
    EXPECT_EQ(client, size);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_FRAME)->IsWindowVisible());
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, SetIconStoresEachSizeAndReturnsThePrevious) {
  ui.QueueStep([&](CDialog&) {
    auto small = reinterpret_cast<HICON>(0x100);
    auto big = reinterpret_cast<HICON>(0x200);
    EXPECT_EQ(dlg.SetIcon(small, FALSE), nullptr);
    EXPECT_EQ(dlg.SetIcon(big, TRUE), nullptr);
    EXPECT_EQ(dlg.SetIcon(small, FALSE), small);
    EXPECT_EQ(dlg.GetIcon(FALSE), small);
    EXPECT_EQ(dlg.GetIcon(TRUE), big);
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, CtlColorChoicesAreRecordedOnTheChildrenThatAskForThem) {
  dlg.redStatics = true;
  ui.QueueStep([&](CDialog&) {
    for (const ControlState& state : ui.ReadControls()) {
      bool asksStatic = state.className == "Static" ||
                        (state.className == "Button" && (state.style & BS_TYPEMASK) != BS_PUSHBUTTON &&
                         (state.style & BS_TYPEMASK) != BS_DEFPUSHBUTTON);
      SCOPED_TRACE(state.text.GetString());
      if (asksStatic) {
        ASSERT_TRUE(state.colors.text.has_value());
        EXPECT_EQ(*state.colors.text, RGB(255, 0, 0));
        EXPECT_EQ(state.colors.brush, GetSysColorBrush(COLOR_BTNFACE)) << "the base class's brush";
      } else {
        EXPECT_FALSE(state.colors.text.has_value()) << state.id;
      }
    }
    ui.Click(IDCANCEL);
  });
  dlg.DoModal();
}

TEST_F(DialogTest, MissingTemplateFailsDoModalWithAReason) {
  CDialog missing(4711);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_NE(AfxGetLastDialogError().Find("4711"), -1);
  EXPECT_EQ(ui.PendingSteps(), 0u);
}

}  // namespace
