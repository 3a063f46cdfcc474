// The Win32 backend on the system's windows, driven by real keys and clicks (SendInput): what a
// person does in a native window reaches the model and what the model decides shows. The test
// dialog (tests/wx/WxTestDialog.*) holds every kind of control the module's dialogs use.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "WxTestDialog.h"
#include "Win32TestSupport.h"
#include "os/Environment.h"

namespace {

using vdv_test::Win32Script;

class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VDV_START_WIN32_OR_SKIP(m_win32);
    ASSERT_TRUE(m_resources.Registered()) << m_resources.Error().GetString();
    m_scope = std::make_unique<CWindowBackendScope>(*m_win32);
    m_win32->ClearMessageBoxes();
    m_dlg.m_nProvinces = 5;
    m_dlg.m_nCitiesPerProvince = 4;
  }

  afxwin32::CWin32DialogView* Dialog() { return vdv_test::FindDialogView(*m_win32, IDD_WX_TEST); }
  afxwin32::CWin32GridView* Grid() { return vdv_test::FindControlViewAs<afxwin32::CWin32GridView>(Dialog(), IDC_WX_GRID); }
  afxwin32::CWin32TreeView* Tree() { return vdv_test::FindControlViewAs<afxwin32::CWin32TreeView>(Dialog(), IDC_WX_TREE); }
  // The grid's open editor (an edit control), or null.
  afxwin32::NativeWindow Editor() { return Grid() ? afxwin32::native::GridEditor(Grid()->Window()) : nullptr; }
  std::string Refusal() { return Grid() ? afxwin32::native::GridRefusal(Grid()->Window()) : std::string(); }

  CWin32WindowBackend* m_win32 = nullptr;
  WxTestResources m_resources;
  std::unique_ptr<CWindowBackendScope> m_scope;
  CWxTestDlg m_dlg;
};

// An entry point that finds no backend made current and no request gets the Win32 backend: the
// window layer loads vodiduvor-afxwin32.dll beside itself by its registration, and the dialog
// runs on it.
TEST_F(Win32BackendTest, EntryPointsGetTheWin32BackendLoadedBesideTheWindowLayer) {
  const std::optional<std::string> request = VdvOs::GetEnvironment("VODIDUVOR_UI");
  VdvOs::SetEnvironment("VODIDUVOR_UI", std::nullopt);
  CWindowBackend* previous = AfxSetWindowBackend(nullptr);
  CString reason;
  WindowBackendChoice choice = WindowBackendChoice::None;
  CWindowBackend* chosen = AfxChooseWindowBackend(&reason, &choice);
  AfxSetWindowBackend(previous);
  VdvOs::SetEnvironment("VODIDUVOR_UI", request);
  ASSERT_NE(chosen, nullptr) << reason.GetString();
  EXPECT_EQ(choice, WindowBackendChoice::Windows);
  EXPECT_STREQ(chosen->Name(), "win32");
  EXPECT_EQ(chosen, m_win32) << "the library loaded on demand is the one this program links";
}

// The face the dialogs are drawn with shows a minus sign at the templates' sizes, so that a
// negative design temperature never reads as a positive one, and Chinese text whole: 中 with its
// vertical stroke through the glyph (WenQuanYi Zen Hei drawn at 11 pixels, MS Shell Dlg's 8
// points, loses it and breaks up most characters). A size no face draws whole is shown a point
// or two larger.
TEST_F(Win32BackendTest, TheDialogsFaceDrawsChineseWholeAndTheMinusSignAtEveryTemplatesSize) {
  for (const auto& [face, points] : {std::pair<const char*, int>{"宋体", 9}, {"MS Shell Dlg", 8}, {"MS Shell Dlg", 9}}) {
    afxwin32::native::Font font;
    font.face = face;
    font.points = points;
    const std::string shown = afxwin32::native::ShownFace(font);
    const int size = afxwin32::native::ShownPoints(font);
    EXPECT_GE(size, points) << face;
    EXPECT_LE(size, points + 2) << face;
    EXPECT_GT(vdv_test::win32::InkOfText(shown, size, "-"), 0) << shown << " " << size << " pt draws no minus";
    EXPECT_GT(vdv_test::win32::InkOfText(shown, size, "-24.2"), vdv_test::win32::InkOfText(shown, size, "24.2"))
        << shown << " " << size << " pt";
    EXPECT_GE(vdv_test::win32::LongestInkColumn(shown, size, "中") * 4, vdv_test::win32::PixelsOfPoints(size) * 3)
        << shown << " " << size << " pt breaks 中 up (" << face << " " << points << " pt)";
  }
}

// Every control of the template stands where the dialog manager puts a control of those dialog
// units in a dialog of that font (MapDialogRect of the native dialog), and the dialog's client
// area is the template's size.
TEST_F(Win32BackendTest, ControlsStandWhereTheTemplatesDialogUnitsPutThem) {
  Win32Script script(*m_win32);
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); }, [&] {
    const CDialogTemplate& dialogTemplate = m_dlg.GetTemplate();
    afxwin32::NativeWindow dialog = Dialog()->Window();
    const afxwin32::native::Rect size =
        afxwin32::native::MapDialogUnits(dialog, {0, 0, dialogTemplate.rect.cx, dialogTemplate.rect.cy});
    const afxwin32::native::Rect client = afxwin32::native::ClientRect(dialog);
    EXPECT_EQ(client.Width(), size.Width());
    EXPECT_EQ(client.Height(), size.Height());
    int checked = 0;
    for (const CDialogItemTemplate& item : dialogTemplate.controls) {
      if (item.id == IDC_STATIC) continue;
      auto* view = vdv_test::FindControlView(Dialog(), item.id);
      ASSERT_NE(view, nullptr) << "control " << item.id;
      const afxwin32::native::Rect expected = afxwin32::native::MapDialogUnits(
          dialog, {item.rect.x, item.rect.y, item.rect.x + item.rect.cx, item.rect.y + item.rect.cy});
      const afxwin32::native::Rect shown = afxwin32::native::ChildRect(view->Window());
      EXPECT_EQ(shown.left, expected.left) << "control " << item.id;
      EXPECT_EQ(shown.top, expected.top) << "control " << item.id;
      EXPECT_EQ(shown.right, expected.right) << "control " << item.id;
      EXPECT_EQ(shown.bottom, expected.bottom) << "control " << item.id;
      ++checked;
    }
    EXPECT_GE(checked, 6);
    EXPECT_TRUE(script.Screenshot(IDD_WX_TEST, "win32-dialog.bmp"));
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

// Typing into a value replaces it, whether the cell was selected or not; a refused value keeps
// its editor open with the reason shown, and Escape takes the typing back.
TEST_F(Win32BackendTest, TypedValuesReplaceTheCellAndARefusedOneSaysWhy) {
  Win32Script script(*m_win32);
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, m_dlg.m_pValueRow); });
  script.Then("the value's editor is open with its text selected", [&] { return Editor() != nullptr; }, [&] {
    int start = -1;
    int end = -1;
    vdv_test::win32::EditSelection(Editor(), start, end);
    EXPECT_EQ(vdv_test::win32::EditText(Editor()), "1.50");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4) << "entering the editor selects the whole text";
    script.TypeText("32");
    script.PressKey("Return");
  });
  script.Then("the first value is stored", [&] { return Editor() == nullptr && m_dlg.m_dValue == 32.0; },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, m_dlg.m_pValueRow); });
  script.Then("the selected cell's editor is open again", [&] { return Editor() != nullptr; }, [&] {
    script.TypeText("33");
    script.PressKey("Return");
  });
  script.Then("the second value replaced the first", [&] { return Editor() == nullptr && m_dlg.m_dValue != 32.0; }, [&] {
    EXPECT_EQ(m_dlg.m_dValue, 33.0) << "typing into the selected cell must not append to its text";
    script.PressKey("F2");
  });
  script.Then("F2 opens the editor", [&] { return Editor() != nullptr; }, [&] {
    script.TypeText("abc");
    script.PressKey("Return");
  });
  script.Then("the letters are refused with a reason", [&] { return !Refusal().empty(); }, [&] {
    EXPECT_EQ(Refusal(), "请输入数字");
    EXPECT_EQ(m_dlg.m_pValueRow->GetRefusal(), CString("请输入数字")) << "the model keeps the reason";
    EXPECT_NE(Editor(), nullptr) << "the refused typing stays open";
    EXPECT_EQ(vdv_test::win32::EditText(Editor()), "abc");
    EXPECT_EQ(m_dlg.m_dValue, 33.0);
    EXPECT_TRUE(script.Screenshot(IDD_WX_TEST, "win32-grid-refused.bmp"));
    script.PressKey("Return");  // Enter on a refused value does not press OK
  });
  script.Then("Enter left the refused value where it was", [&] { return Editor() != nullptr; }, [&] {
    EXPECT_EQ(m_dlg.m_nOk, 0);
    script.PressKey("Escape");
  });
  script.Then("Escape took the typing back", [&] { return Editor() == nullptr && Refusal().empty(); }, [&] {
    EXPECT_EQ(m_dlg.m_dValue, 33.0);
    EXPECT_EQ(m_dlg.m_pValueRow->GetRefusal(), CString()) << "Escape ended the refusal in the model too";
    script.PressKey("Delete");  // the test dialog's numbers must keep a value
  });
  script.Then("clearing a value that must stay is refused", [&] { return !Refusal().empty(); }, [&] {
    EXPECT_EQ(Refusal(), "此项必须有数值，不能清除");
    EXPECT_EQ(m_dlg.m_dValue, 33.0);
    EXPECT_TRUE(script.DialogShown(IDD_WX_TEST)) << "Escape in an edit closes the edit, not the dialog";
    script.ClickControl(IDD_WX_TEST, IDCANCEL);
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

// Typing on a selected row starts its edit with what is typed; Delete hands the model a blank
// input, which a number row without a way to be empty refuses.
TEST_F(Win32BackendTest, TypingOnASelectedRowStartsAnEditThatReplacesTheValue) {
  Win32Script script(*m_win32);
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); },
              [&] { script.ClickGridCaption(IDD_WX_TEST, IDC_WX_GRID, m_dlg.m_pGradeRow); });
  script.Then("the row is selected without an editor", [&] { return m_dlg.m_grid.GetSelectedItem() == m_dlg.m_pGradeRow; }, [&] {
    EXPECT_EQ(Editor(), nullptr) << "a click on the caption selects the row only";
    script.TypeText("7");
  });
  script.Then("typing opened the editor", [&] { return Editor() != nullptr; }, [&] {
    EXPECT_EQ(vdv_test::win32::EditText(Editor()), "7");
    script.PressKey("Up");  // commits and moves to the row above
  });
  script.Then("the typed grade is stored and the row above selected",
              [&] { return Editor() == nullptr && m_dlg.m_grid.GetSelectedItem() == m_dlg.m_pValueRow; }, [&] {
    EXPECT_EQ(m_dlg.m_nGrade, 7);
    script.PressKey("Return");  // no edit open: the dialog's default button
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDOK);
  script.ExpectFinished();
  EXPECT_EQ(m_dlg.m_nOk, 1);
}

// A drop-down row opens its list on a click; the keyboard chooses in it.
TEST_F(Win32BackendTest, DropDownRowTakesTheChoiceMadeInItsList) {
  Win32Script script(*m_win32);
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, m_dlg.m_pDirectionRow); });
  script.Then("the list is open", [&] { return Grid() && afxwin32::native::GridIsListOpen(Grid()->Window()); }, [&] {
    script.PressKey("Down");
    script.PressKey("Return");
  });
  script.Then("the list closed on the choice", [&] { return Grid() && !afxwin32::native::GridIsListOpen(Grid()->Window()); }, [&] {
    EXPECT_EQ(m_dlg.m_strDirection, CString("西"));
    EXPECT_TRUE(script.DialogShown(IDD_WX_TEST)) << "Enter in the open list belongs to the list";
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

// The tree: a click selects through the model, the arrows move the selection, Enter presses the
// default button; the radio buttons and the question box answer through the model too.
TEST_F(Win32BackendTest, TreeRadioAndQuestionGoThroughTheModel) {
  Win32Script script(*m_win32);
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); },
              [&] { script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, m_dlg.m_hFirstCountry); });
  script.Then("the click selected the country", [&] { return m_dlg.m_tree.GetSelectedItem() == m_dlg.m_hFirstCountry; }, [&] {
    EXPECT_EQ(afxwin32::native::TreeSelectedItem(Tree()->Window()), reinterpret_cast<std::uintptr_t>(m_dlg.m_hFirstCountry));
    script.PressKey("Down");  // the country is unfolded: to its first province
  });
  script.Then("Down selected the first province", [&] { return m_dlg.m_tree.GetSelectedItem() == m_dlg.m_provinces.at(0); }, [&] {
    EXPECT_FALSE(m_dlg.m_tree.IsExpanded(m_dlg.m_provinces.at(0)));
    script.PressKey("Right");
  });
  script.Then("Right unfolded the province", [&] { return m_dlg.m_tree.IsExpanded(m_dlg.m_provinces.at(0)); }, [&] {
    EXPECT_TRUE(afxwin32::native::TreeIsExpanded(Tree()->Window(), reinterpret_cast<std::uintptr_t>(m_dlg.m_provinces.at(0))));
    EXPECT_EQ(m_dlg.m_selections.back(), CString("省0"));
    script.ClickControl(IDD_WX_TEST, IDC_WX_RAD_TWO);
  });
  script.Then("the radio button is checked by the model", [&] { return m_dlg.IsDlgButtonChecked(IDC_WX_RAD_TWO) == BST_CHECKED; }, [&] {
    auto* view = vdv_test::FindControlView(Dialog(), IDC_WX_RAD_ONE);
    EXPECT_EQ(afxwin32::native::GetCheck(view->Window()), BST_UNCHECKED) << "the other radio button shows unchecked";
    script.ClickControl(IDD_WX_TEST, IDC_WX_ASK);
  });
  script.Then("the question is asked", [&] { return script.MessageBoxShown(); }, [&] {
    EXPECT_EQ(script.MessageBoxText(), "确定要删除吗？");
    EXPECT_TRUE(script.Screenshot(IDD_WX_TEST, "win32-question.bmp"));
    script.PressKey("Return");  // the default button: Cancel
  });
  script.Then("the box is answered", [&] { return !script.MessageBoxShown() && script.DialogShown(IDD_WX_TEST); }, [&] {
    ASSERT_EQ(m_dlg.m_answers.size(), 1u);
    EXPECT_EQ(m_dlg.m_answers[0], IDCANCEL);
    ASSERT_EQ(m_win32->MessageBoxes().size(), 1u);
    EXPECT_EQ(m_win32->MessageBoxes()[0].icon, MessageBoxIcon::Warning);
    afxwin32::native::SetFocus(Tree()->Window());
    script.PressKey("Return");
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDOK);
  script.ExpectFinished();
  EXPECT_EQ(m_dlg.m_nRadio, 1);
}

// A row's tool tip shows while the pointer rests on the row, and goes with an empty one.
TEST_F(Win32BackendTest, ARowsToolTipShowsWhileThePointerRestsOnIt) {
  Win32Script script(*m_win32);
  auto pointAt = [&](const CPropertyGridItem* row) {
    afxwin32::native::Rect rect;
    ASSERT_TRUE(afxwin32::native::GridCaptionScreenRect(Grid()->Window(), Grid()->IndexOf(row), rect));
    vdv_test::win32::MoveMouse(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
  };
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); }, [&] {
    m_dlg.m_grid.SetItemToolTip(m_dlg.m_pValueRow, "含湿量 19.14 g/kg干空气");
  });
  script.Then("the row has its tip", [&] { return true; }, [&] { pointAt(m_dlg.m_pValueRow); });
  script.Then("the tip shows", [&] { return !afxwin32::native::GridShownTip(Grid()->Window()).empty(); }, [&] {
    EXPECT_EQ(afxwin32::native::GridShownTip(Grid()->Window()), "含湿量 19.14 g/kg干空气");
    EXPECT_EQ(m_dlg.m_grid.GetItemText(m_dlg.m_pValueRow), CString("1.50")) << "the row's value stays";
    pointAt(m_dlg.m_pGradeRow);  // a row without a tip
  });
  unsigned long long pointedAt = 0;
  script.Then("no tip shows over a row without one", [&] { return afxwin32::native::GridShownTip(Grid()->Window()).empty(); }, [&] {
    m_dlg.m_grid.SetItemToolTip(m_dlg.m_pValueRow, "");
    pointAt(m_dlg.m_pValueRow);
    pointedAt = vdv_test::win32::NowMs();
  });
  // Longer than the tips' initial delay (500 ms), after which a tip would show.
  script.Then("the pointer rested on the row", [&] { return vdv_test::win32::NowMs() - pointedAt > 1000; }, [&] {
    EXPECT_EQ(afxwin32::native::GridShownTip(Grid()->Window()), "");
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

// Typed text finds an item in a folded branch, which the native tree then unfolds to show; a right
// click opens the tree's context menu, whose entry chosen with the keyboard reaches the dialog.
TEST_F(Win32BackendTest, TypedTextFindsAFoldedItemAndTheContextMenuSendsItsCommand) {
  Win32Script script(*m_win32);
  HTREEITEM found = nullptr;
  script.Then("the dialog is on the screen", [&] { return script.DialogShown(IDD_WX_TEST); }, [&] {
    EXPECT_FALSE(m_dlg.m_tree.IsExpanded(m_dlg.m_provinces.at(3)));
    afxwin32::native::SetFocus(Tree()->Window());
    script.TypeText("省3市2");
  });
  script.Then("the typed city is selected", [&] { return m_dlg.m_selections.size() > 0 && m_dlg.m_selections.back() == "省3市2"; }, [&] {
    found = m_dlg.m_tree.GetSelectedItem();
    EXPECT_EQ(afxwin32::native::TreeSelectedItem(Tree()->Window()), reinterpret_cast<std::uintptr_t>(found));
    EXPECT_TRUE(afxwin32::native::TreeIsExpanded(Tree()->Window(), reinterpret_cast<std::uintptr_t>(m_dlg.m_provinces.at(3))))
        << "the view unfolds the found item's province";
    script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, found, 3);
  });
  script.Then("the context menu is open", [&] { return afxwin32::native::IsMenuOpen(); }, [&] {
    script.PressKey("Down");
    script.PressKey("Return");
  });
  script.Then("the first entry's command reached the dialog", [&] { return !m_dlg.m_commands.empty(); }, [&] {
    EXPECT_EQ(m_dlg.m_commands, (std::vector<UINT>{ID_WX_MENU_ADD}));
    EXPECT_EQ(m_dlg.m_tree.GetSelectedItem(), found) << "the right click kept the item selected";
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(m_dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

}  // namespace
