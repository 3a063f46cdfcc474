#include <gtest/gtest.h>

#include <string>

#include "TestResources.h"

namespace {

constexpr const char* kScript = R"rc(
10 DIALOGEX 0,0,100,50
STYLE WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Outer"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,1,1,10,10
    PUSHBUTTON      "Cancel",IDCANCEL,12,1,10,10
    PUSHBUTTON      "Open",100,24,1,10,10
    PUSHBUTTON      "Ask",101,36,1,10,10
    LTEXT           "label",IDC_STATIC,1,20,40,10
    CONTROL         "Check",102,"Button",BS_AUTOCHECKBOX | WS_TABSTOP,1,30,40,10
END
11 DIALOGEX 0,0,80,40
STYLE WS_POPUP | WS_CAPTION
CAPTION "Inner"
BEGIN
    DEFPUSHBUTTON   "OK",IDOK,1,1,10,10
    PUSHBUTTON      "Cancel",IDCANCEL,12,1,10,10
END
)rc";

class COuterDialog : public CDialog {
 public:
  COuterDialog() : CDialog(10) {}
  INT_PTR innerResult = 0;
  int answer = 0;

 private:
  void OnOpen() {
    CDialog inner(11, this);
    innerResult = inner.DoModal();
  }
  void OnAsk() { answer = AfxMessageBox("确定要删除吗？", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COuterDialog, CDialog)
  ON_BN_CLICKED(100, &COuterDialog::OnOpen)
  ON_BN_CLICKED(101, &COuterDialog::OnAsk)
END_MESSAGE_MAP()

class HeadlessUserTest : public HeadlessTest {
 protected:
  HeadlessUserTest() : resources(TestInstance(30), kScript) { AfxSetResourceHandle(resources.Instance()); }
  ScopedTestResources resources;
  COuterDialog outer;
};

CString TitleOf(const CDialog& dialog) {
  CString title;
  dialog.GetWindowText(title);
  return title;
}

TEST_F(HeadlessUserTest, NestedDialogTakesTheFollowingStepsThenTheOuterGoesOn) {
  std::vector<CString> seen;
  ui.QueueStep([&](CDialog& top) {
    seen.push_back(TitleOf(top));
    ui.Click(100);  // opens the inner dialog, which runs the next step
    seen.push_back("back in step 1");
  });
  ui.QueueStep([&](CDialog& top) {
    seen.push_back(TitleOf(top));
    EXPECT_EQ(ui.DialogStack().size(), 2u);
    EXPECT_EQ(ui.DialogStack()[0], &outer);
    EXPECT_EQ(ui.TopDialog(), &top);
    EXPECT_EQ(ui.TopDialogTitle(), "Inner");
    ui.Click(IDOK);
  });
  ui.QueueStep([&](CDialog& top) {
    seen.push_back(TitleOf(top));
    EXPECT_EQ(ui.DialogStack().size(), 1u);
    ui.Click(IDOK);
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(outer.innerResult, IDOK);
  EXPECT_EQ(seen, (std::vector<CString>{"Outer", "Inner", "back in step 1", "Outer"}));
  EXPECT_TRUE(ui.Errors().empty());
  EXPECT_EQ(ui.PendingSteps(), 0u);
  EXPECT_TRUE(ui.DialogStack().empty());
}

TEST_F(HeadlessUserTest, StepsRunningOutCancelEachOpenDialogAndAreRecorded) {
  ui.QueueStep([&](CDialog&) { ui.Click(100); });
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(outer.innerResult, IDCANCEL);
  ASSERT_EQ(ui.Errors().size(), 2u);
  EXPECT_NE(ui.Errors()[0].Find("dialog 11 \"Inner\""), -1) << ui.Errors()[0].GetString();
  EXPECT_NE(ui.Errors()[1].Find("dialog 10 \"Outer\""), -1) << ui.Errors()[1].GetString();
  EXPECT_TRUE(ui.DialogStack().empty());
}

TEST_F(HeadlessUserTest, MessageBoxesAreRecordedAndAnsweredFromTheQueueOrByTheirDefault) {
  struct Case {
    const char* name;
    UINT type;
    std::optional<int> queued;
    int answer;
    MessageBoxIcon icon;
    std::vector<int> buttons;
    int defaultButton;
    bool fromQueue;
    bool error;
  };
  const Case cases[] = {
      {"ok box, nothing queued", MB_OK | MB_ICONINFORMATION, std::nullopt, IDOK, MessageBoxIcon::Information, {IDOK},
       IDOK, false, false},
      {"question, Cancel default", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, std::nullopt, IDCANCEL,
       MessageBoxIcon::Warning, {IDOK, IDCANCEL}, IDCANCEL, false, false},
      {"question answered OK", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDOK, IDOK, MessageBoxIcon::Warning,
       {IDOK, IDCANCEL}, IDCANCEL, true, false},
      {"stop icon", MB_ICONSTOP, std::nullopt, IDOK, MessageBoxIcon::Error, {IDOK}, IDOK, false, false},
      {"second default beyond the buttons", MB_OK | MB_DEFBUTTON2, std::nullopt, IDOK, MessageBoxIcon::None, {IDOK},
       IDOK, false, false},
      {"answer the box does not offer", MB_OKCANCEL, IDYES, IDOK, MessageBoxIcon::None, {IDOK, IDCANCEL}, IDOK, false,
       true},
  };
  AfxSetAppName("气象");
  for (const auto& c : cases) {
    ui.Reset();
    if (c.queued) ui.QueueAnswer(*c.queued);
    EXPECT_EQ(AfxMessageBox("文本", c.type, 7), c.answer) << c.name;
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << c.name;
    const MessageBoxRecord& box = ui.MessageBoxes()[0];
    EXPECT_EQ(box.text, "文本") << c.name;
    EXPECT_EQ(box.caption, "气象") << c.name;
    EXPECT_EQ(box.icon, c.icon) << c.name;
    EXPECT_EQ(box.buttons, c.buttons) << c.name;
    EXPECT_EQ(box.defaultButton, c.defaultButton) << c.name;
    EXPECT_EQ(box.answer, c.answer) << c.name;
    EXPECT_EQ(box.answeredFromQueue, c.fromQueue) << c.name;
    EXPECT_EQ(ui.Errors().size(), c.error ? 1u : 0u) << c.name;
    EXPECT_EQ(ui.PendingAnswers(), 0u) << c.name;
  }
}

TEST_F(HeadlessUserTest, BoxFromADialogHandlerNamesItsOwnerAndTakesTheAnswersInOrder) {
  ui.QueueAnswer(IDOK);
  ui.QueueStep([&](CDialog&) { ui.Click(101); });
  ui.QueueStep([&](CDialog&) {
    EXPECT_EQ(outer.answer, IDOK);
    ui.Click(101);  // no answer queued: the default button, Cancel
    EXPECT_EQ(outer.answer, IDCANCEL);
    ui.PressKey(VK_ESCAPE);
  });
  outer.DoModal();
  ASSERT_EQ(ui.MessageBoxes().size(), 2u);
  EXPECT_EQ(ui.MessageBoxes()[0].ownerTitle, "Outer");
  EXPECT_TRUE(ui.MessageBoxes()[0].answeredFromQueue);
  EXPECT_FALSE(ui.MessageBoxes()[1].answeredFromQueue);
  EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(HeadlessUserTest, ReadsWhatTheUserSeesOfEachControl) {
  ui.QueueStep([&](CDialog&) {
    ui.Click(102);
    outer.GetDlgItem(101)->EnableWindow(FALSE);
    outer.GetDlgItem(100)->SetWindowText("Open…");
  });
  ui.QueueStep([&](CDialog&) {
    std::optional<ControlState> check = ui.ReadControl(102);
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->checked, BST_CHECKED) << "an auto check box toggles on a click";
    EXPECT_EQ(check->className, "Button");
    EXPECT_FALSE(ui.ReadControl(101)->enabled);
    EXPECT_TRUE(ui.ReadControl(100)->enabled);
    EXPECT_EQ(ui.ReadControl(100)->text, "Open…");
    EXPECT_EQ(ui.ReadControl(IDC_STATIC)->text, "label");
    EXPECT_TRUE(ui.ReadControl(IDC_STATIC)->visible);
    EXPECT_FALSE(ui.ReadControl(999).has_value());
    EXPECT_EQ(ui.ReadControls().size(), 6u);
    ui.Click(IDCANCEL);
  });
  outer.DoModal();
  EXPECT_FALSE(ui.ReadControl(100).has_value()) << "no dialog open";
  EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(HeadlessUserTest, ModelChangesReachTheBackendWhenRecorded) {
  ui.RecordChanges(true);
  ui.QueueStep([&](CDialog&) {
    outer.GetDlgItem(100)->SetWindowText("x");
    outer.GetDlgItem(100)->SetWindowText("x");  // no change, no notice
    outer.GetDlgItem(101)->EnableWindow(FALSE);
    outer.GetDlgItem(102)->NotifyViewChanged(WindowChange::ItemState, 42);
    ui.Click(IDCANCEL);
  });
  outer.DoModal();
  ui.RecordChanges(false);
  auto count = [&](int id, WindowChange change, UINT_PTR item = 0) {
    return std::count_if(ui.Changes().begin(), ui.Changes().end(), [&](const WindowChangeRecord& r) {
      return r.id == id && r.change == change && r.item == item;
    });
  };
  EXPECT_EQ(count(100, WindowChange::Text), 1);
  EXPECT_EQ(count(101, WindowChange::Enabled), 1);
  EXPECT_EQ(count(102, WindowChange::ItemState, 42), 1);
  EXPECT_EQ(count(10, WindowChange::Created), 1);
  EXPECT_EQ(count(10, WindowChange::Destroyed), 1);
}

TEST_F(HeadlessUserTest, DialogEndedDuringInitialisationTakesNoStep) {
  class CQuickDialog : public CDialog {
   public:
    CQuickDialog() : CDialog(11) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      EndDialog(IDOK);
      return TRUE;
    }
  } quick;
  ui.QueueStep([](CDialog&) {});
  EXPECT_EQ(quick.DoModal(), IDOK);
  EXPECT_EQ(ui.PendingSteps(), 1u);
}

TEST_F(HeadlessUserTest, ActionsWithoutADialogAreRefused) {
  EXPECT_FALSE(ui.Click(IDOK));
  EXPECT_FALSE(ui.PressKey(VK_RETURN));
  EXPECT_FALSE(ui.CloseTopDialog());
  EXPECT_EQ(ui.Errors().size(), 3u);
  ui.Reset();
  EXPECT_TRUE(ui.Errors().empty());
}

}  // namespace
