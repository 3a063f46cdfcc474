// The wx backend on real windows under the test display: layout from the template, keyboard,
// mouse, message boxes, the tree, the grid. Every step is real input (XTest) into the windows.

#include <gtest/gtest.h>

#include <wx/propgrid/props.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <set>

#include <wx/dcclient.h>
#include <wx/frame.h>

#include "afxwx/afxwxresources.h"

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
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_nOk, 0);
}


TEST_F(WxBackendTest, EnterInTheTreePressesTheDefaultButton) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen",
              [&] { return Shown(script) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, dlg.m_hFirstCountry); },
              [&] { script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, dlg.m_hFirstCountry); });
  script.Then("the tree has the focus and the country is selected",
              [&] {
                return dlg.m_tree.GetSelectedItem() == dlg.m_hFirstCountry &&
                       View()->FindViewOfWindow(wxWindow::FindFocus()) == Control<afxwx::CWxTreeView>(IDC_WX_TREE);
              },
              [&] { script.PressKey("Return"); });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_nOk, 1);
}

TEST_F(WxBackendTest, TabMovesTheFocusFromControlToControl) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  std::set<int> focused;  // control ids that had the focus
  auto record = [&] {
    afxwx::CWxControlView* view = View()->FindViewOfWindow(wxWindow::FindFocus());
    if (view != nullptr && view->Model() != nullptr) focused.insert(view->Model()->GetDlgCtrlID());
  };
  script.Then("the dialog is on the screen",
              [&] { return Shown(script) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, dlg.m_hRoot); },
              [&] { script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, dlg.m_hRoot); });
  for (int i = 0; i < 8; ++i) {
    script.Then("tab " + std::to_string(i), [&] { return Shown(script); }, [&] {
      record();
      script.PressKey("Tab");
    });
  }
  script.Then("the last focus is noted", [&] { return Shown(script); }, [&] {
    record();
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
  EXPECT_TRUE(focused.count(IDC_WX_TREE)) << "the tree never had the focus";
  std::string ids;
  for (int id : focused) ids += " " + std::to_string(id);
  EXPECT_GE(focused.size(), 4u) << "Tab reached only" << ids;
}

TEST_F(WxBackendTest, QuestionBoxShowsItsButtonsAndEnterAnswersTheDefaultCancel) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen", [&] { return Shown(script); },
              [&] { script.ClickControl(IDD_WX_TEST, IDC_WX_ASK); });
  script.Then("the question is shown", [&] { return script.MessageBoxShown(); }, [&] {
    afxwx::CWxMessageBox* box = script.TopMessageBox();
    ASSERT_NE(box->ButtonFor(IDOK), nullptr);
    ASSERT_NE(box->ButtonFor(IDCANCEL), nullptr);
    EXPECT_EQ(box->ButtonFor(IDOK)->GetLabel(), wxString::FromUTF8("确定"));
    EXPECT_EQ(box->ButtonFor(IDCANCEL)->GetLabel(), wxString::FromUTF8("取消"));
    EXPECT_EQ(wxWindow::FindFocus(), box->ButtonFor(IDCANCEL)) << "the default button has the focus";
    EXPECT_TRUE(box->Window()->IsModal());
    bool hasIcon = false;
    for (wxWindow* child : box->Window()->GetChildren()) hasIcon = hasIcon || dynamic_cast<wxStaticBitmap*>(child) != nullptr;
    EXPECT_TRUE(hasIcon) << "the exclamation icon is drawn";
    script.PressKey("Return");
  });
  script.Then("the box is gone", [&] { return Shown(script) && dlg.m_answers.size() == 1; },
              [&] { script.ClickControl(IDD_WX_TEST, IDC_WX_ASK); });
  script.Then("the question is shown again", [&] { return script.MessageBoxShown(); },
              [&] { script.ClickMessageBoxButton(IDOK); });
  script.Then("answered", [&] { return Shown(script) && dlg.m_answers.size() == 2; },
              [&] { script.PressKey("Escape"); });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_answers, (std::vector<int>{IDCANCEL, IDOK}));
  ASSERT_EQ(m_wx->MessageBoxes().size(), 2u);
  EXPECT_EQ(m_wx->MessageBoxes()[0].text, CString("确定要删除吗？"));
  EXPECT_EQ(m_wx->MessageBoxes()[0].defaultButton, IDCANCEL);
  EXPECT_EQ(m_wx->MessageBoxes()[0].icon, MessageBoxIcon::Warning);
}

TEST_F(WxBackendTest, TreeFollowsClicksKeysAndTheContextMenu) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  HTREEITEM province = nullptr;
  HTREEITEM city = nullptr;
  HTREEITEM nextCity = nullptr;
  afxwx::CWxTreeView* tree = nullptr;
  std::size_t itemsReadFolded = 0;
  auto selected = [&](HTREEITEM item) { return dlg.m_tree.GetSelectedItem() == item && tree->SelectedInView() == item; };
  script.Then("the dialog is on the screen",
              [&] { return Shown(script) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, dlg.m_provinces[1]); }, [&] {
    tree = Control<afxwx::CWxTreeView>(IDC_WX_TREE);
    EXPECT_EQ(dlg.m_tree.GetCount(), 1u + 2u + 30u + 30u * 200u);
    province = dlg.m_provinces[1];
    city = dlg.m_tree.GetChildItem(province);
    for (int i = 0; i < 5; ++i) city = dlg.m_tree.GetNextSiblingItem(city);
    nextCity = dlg.m_tree.GetNextSiblingItem(city);
    // The view unfolds what the model unfolds.
    EXPECT_TRUE(tree->IsExpandedInView(dlg.m_hFirstCountry));
    EXPECT_FALSE(tree->IsExpandedInView(province));
    EXPECT_EQ(tree->SelectedInView(), dlg.m_hRoot);
    // The folded provinces show their expanders without one of their 6,000 cities read (each
    // holds 200): the rows read are the root, the countries and the provinces.
    itemsReadFolded = tree->ItemsRead();
    EXPECT_LT(itemsReadFolded, 200u);
    script.ClickTreeButton(IDD_WX_TEST, IDC_WX_TREE, province);
  });
  script.Then("the expander unfolds the province",
              [&] { return dlg.m_tree.IsExpanded(province) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, city); }, [&] {
    EXPECT_TRUE(tree->IsExpandedInView(province));
    EXPECT_GE(tree->ItemsRead(), itemsReadFolded + 200u) << "the unfolded province's 200 cities are read";
    EXPECT_LT(tree->ItemsRead(), itemsReadFolded + 3u * 200u) << "no other province is read";
    script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, city);
  });
  script.Then("a click selects the city", [&] { return selected(city); }, [&] {
    EXPECT_EQ(dlg.m_selections.back(), CString("省1市5"));
    script.PressKey("Down");
  });
  script.Then("Down selects the next city", [&] { return selected(nextCity); }, [&] {
    EXPECT_EQ(dlg.m_selections.back(), CString("省1市6"));
    script.PressKey("Left");
  });
  script.Then("Left on a city goes to its province", [&] { return selected(province); }, [&] { script.PressKey("Left"); });
  script.Then("Left again folds it", [&] { return !dlg.m_tree.IsExpanded(province) && !tree->IsExpandedInView(province); },
              [&] { script.PressKey("Right"); });
  script.Then("Right unfolds it", [&] { return dlg.m_tree.IsExpanded(province) && tree->IsExpandedInView(province); },
              [&] { script.PressKey("Right"); });
  script.Then("Right again goes to the first city", [&] { return selected(dlg.m_tree.GetChildItem(province)); },
              [&] { script.PressKey("End"); });
  script.Then("End goes to the last row", [&] { return selected(dlg.m_tree.GetNextSiblingItem(dlg.m_hFirstCountry)); },
              [&] { script.PressKey("Home"); });
  script.Then("Home goes to the root",
              [&] { return selected(dlg.m_hRoot) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, dlg.m_provinces[2]); },
              [&] { script.DoubleClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, dlg.m_provinces[2]); });
  script.Then("a double click unfolds a province",
              [&] { return dlg.m_tree.IsExpanded(dlg.m_provinces[2]) && script.TreeItemShown(IDD_WX_TEST, IDC_WX_TREE, province); },
              [&] {
    EXPECT_TRUE(tree->IsExpandedInView(dlg.m_provinces[2]));
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), dlg.m_provinces[2]);
    script.ClickTreeItem(IDD_WX_TEST, IDC_WX_TREE, province, 3);
  });
  script.Then("the right click opens the menu on the province", [&] { return tree->OpenContextMenu() != nullptr; }, [&] {
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), province) << "a right click selects its item first";
    wxMenu* menu = tree->OpenContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    wxMenuItem* add = menu->FindItemByPosition(0);
    wxMenuItem* modify = menu->FindItemByPosition(1);
    EXPECT_EQ(add->GetItemLabelText(), wxString::FromUTF8("添加"));
    EXPECT_TRUE(add->IsEnabled());
    EXPECT_EQ(modify->GetItemLabelText(), wxString::FromUTF8("修改"));
    EXPECT_FALSE(modify->IsEnabled()) << "on a province the second entry is greyed";
    script.PressKey("Down");
  });
  script.Then("the first entry is highlighted", [&] { return tree->OpenContextMenu() != nullptr; },
              [&] { script.PressKey("Return"); });
  script.Then("the command arrives", [&] { return !dlg.m_commands.empty() && Shown(script); }, [&] {
    EXPECT_FALSE(dlg.m_tree.IsContextMenuOpen());
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_commands, (std::vector<UINT>{ID_WX_MENU_ADD}));
}

TEST_F(WxBackendTest, ARowsToolTipIsItsHelpShownAsATip) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  afxwx::CWxGridView* grid = nullptr;
  script.Then("the dialog is on the screen", [&] { return Shown(script); }, [&] {
    grid = Control<afxwx::CWxGridView>(IDC_WX_GRID);
    EXPECT_TRUE(grid->Grid()->GetExtraStyle() & wxPG_EX_HELP_AS_TOOLTIPS);
    EXPECT_EQ(grid->FindViewRow(dlg.m_pValueRow)->GetHelpString(), wxString());
    dlg.m_grid.SetItemToolTip(dlg.m_pValueRow, "含湿量 19.14 g/kg干空气");
  });
  wxPoint onRow;
  script.Then("the tip reaches the row", [&] { return !grid->FindViewRow(dlg.m_pValueRow)->GetHelpString().empty(); }, [&] {
    EXPECT_EQ(grid->FindViewRow(dlg.m_pValueRow)->GetHelpString(), wxString::FromUTF8("含湿量 19.14 g/kg干空气"));
    EXPECT_EQ(grid->FindViewRow(dlg.m_pValueRow)->GetValueAsString(), "1.50") << "the row's value stays";
    ASSERT_TRUE(vdv_test::GridValuePoint(*grid, dlg.m_pValueRow, &onRow));
    script.Input().MoveTo(onRow.x - 2, onRow.y);
    script.Input().MoveTo(onRow.x, onRow.y);
  });
  int nudge = 1;
  script.Then("the pointer on the row shows the tip",
              [&] {
                if (grid->Grid()->GetToolTipText() == wxString::FromUTF8("含湿量 19.14 g/kg干空气")) return true;
                // A motion lost before the window could take it: move again, a pixel each way.
                nudge = -nudge;
                script.Input().MoveTo(onRow.x + nudge, onRow.y);
                return false;
              },
              [&] { dlg.m_grid.SetItemToolTip(dlg.m_pValueRow, ""); });
  script.Then("an empty tip takes it away", [&] { return grid->FindViewRow(dlg.m_pValueRow)->GetHelpString().empty(); },
              [&] { script.PressKey("Escape"); });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

TEST_F(WxBackendTest, GridCommitsTypedValuesOnEnterAndOnLeavingTheRow) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  afxwx::CWxGridView* grid = nullptr;
  auto shownText = [&](const CPropertyGridItem* row) { return grid->FindViewRow(row)->GetValueAsString(); };
  script.Then("the dialog is on the screen", [&] { return Shown(script); }, [&] {
    grid = Control<afxwx::CWxGridView>(IDC_WX_GRID);
    EXPECT_EQ(shownText(dlg.m_pValueRow), "1.50") << "reals are shown with %.2f at the least";
    EXPECT_TRUE(grid->FindViewRow(dlg.m_pFixedRow)->HasFlag(wxPG_PROP_READONLY));
    script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, dlg.m_pValueRow);
  });
  script.Then("the value can be typed", [&] { return grid->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("12.345");
    script.PressKey("Return");
  });
  script.Then("Enter commits it", [&] { return dlg.m_dValue == 12.345; }, [&] {
    EXPECT_EQ(dlg.m_gridChanges, (std::vector<CString>{"数值一"}));
    script.PressKey("Down");
  });
  script.Then("the arrow key selects the next row", [&] { return dlg.m_grid.GetSelectedItem() == dlg.m_pGradeRow; },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, dlg.m_pGradeRow); });
  script.Then("the grade can be typed", [&] { return shownText(dlg.m_pValueRow) == "12.345" && grid->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("abc");
    script.PressKey("Return");
    // Typed after Enter: it lands in the editor only if Enter left the editor open.
    script.TypeText("x");
  });
  auto editorText = [&] {
    auto* editor = dynamic_cast<wxTextCtrl*>(grid->Grid()->GetEditorControl());
    return editor ? editor->GetValue() : wxString();
  };
  script.Then("a word is refused and the typing stays open", [&] { return editorText() == "abcx"; }, [&] {
    EXPECT_EQ(dlg.m_nGrade, 3);
    EXPECT_EQ(dlg.m_gridChanges.size(), 1u);
    script.PressKey("Escape");  // drops the refused typing; the dialog stays
  });
  script.Then("the name row is next", [&] { return Shown(script) && !grid->Grid()->IsEditorsValueModified(); },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, dlg.m_pNameRow); });
  script.Then("the name can be typed", [&] { return grid->Grid()->GetSelection() == grid->FindViewRow(dlg.m_pNameRow) && grid->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("Lhasa");
    script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, dlg.m_pDirectionRow);
  });
  script.Then("leaving the row commits the name", [&] { return dlg.m_strName == "Lhasa"; }, [&] {
    EXPECT_EQ(grid->Grid()->GetSelection(), grid->FindViewRow(dlg.m_pDirectionRow));
    script.PressKey("Down");
  });
  script.Then("the drop-down row takes its next choice", [&] { return dlg.m_strDirection == "西"; },
              [&] { script.ClickGridValue(IDD_WX_TEST, IDC_WX_GRID, dlg.m_pFixedRow); });
  script.Then("the view-only row is selected", [&] { return grid->Grid()->GetSelection() == grid->FindViewRow(dlg.m_pFixedRow); }, [&] {
    script.TypeText("9");
    script.PressKey("Return");
  });
  // Nothing can be typed into a view-only row, so Enter there presses the default button (the
  // dialog closes with IDOK below).
  script.Start();
  INT_PTR result = dlg.DoModal();
  script.ExpectFinished();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_dFixed, 7.25);
  EXPECT_EQ(dlg.m_strName, CString("Lhasa"));
  EXPECT_EQ(dlg.m_strDirection, CString("西"));
  EXPECT_EQ(dlg.m_gridChanges, (std::vector<CString>{"数值一", "名称", "方向"}));
}

TEST_F(WxBackendTest, RadioClickGoesThroughTheModelAndToolTipFollowsThePointer) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen", [&] { return Shown(script); }, [&] {
    wxWindow* ask = Control<afxwx::CWxButtonView>(IDC_WX_ASK)->Window();
    EXPECT_EQ(ask->GetToolTipText(), wxString::FromUTF8("提问"));
    wxPoint centre = vdv_test::CentreOnScreen(ask);
    script.Input().MoveTo(centre.x - 2, centre.y);
    script.Input().MoveTo(centre.x, centre.y);
  });
  int nudge = 1;
  script.Then("the model knows the pointer is on the button",
              [&] {
                if (dlg.m_toolTip.GetShownTool() == dlg.m_btnAsk.m_hWnd) return true;
                // A motion that reached the screen before the window could take it is lost (seen
                // on a loaded machine): the pointer moves again, a pixel each way, until one arrives.
                wxPoint centre = vdv_test::CentreOnScreen(Control<afxwx::CWxButtonView>(IDC_WX_ASK)->Window());
                nudge = -nudge;
                script.Input().MoveTo(centre.x + nudge, centre.y);
                return false;
              },
              [&] { script.ClickControl(IDD_WX_TEST, IDC_WX_RAD_TWO); });
  script.Then("the second radio button is checked", [&] { return dlg.m_radioSeen.size() == 1; }, [&] {
    EXPECT_EQ(dlg.m_radioSeen, (std::vector<int>{1}));
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_WX_RAD_ONE), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_TRUE(static_cast<wxRadioButton*>(Control<afxwx::CWxButtonView>(IDC_WX_RAD_TWO)->Window())->GetValue());
    EXPECT_FALSE(static_cast<wxRadioButton*>(Control<afxwx::CWxButtonView>(IDC_WX_RAD_ONE)->Window())->GetValue());
    View()->Window()->Close();  // the title bar's close box
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

TEST_F(WxBackendTest, ScreenshotShowsTheRedNoteAndIsNotBlank) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen", [&] { return Shown(script); }, [&] {
    afxwx::CWxDialogView* view = View();
    wxImage shot = vdv_test::CaptureWindow(view->Window());
    ASSERT_TRUE(shot.IsOk());
    vdv_test::ImageStats all = vdv_test::AnalyseImage(shot);
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(all.width, client.Width());
    EXPECT_EQ(all.height, client.Height());
    EXPECT_GT(all.distinctColours, 50);
    EXPECT_LT(all.dominantShare, 0.9);
    // The note's text is red; the radio buttons' texts too (every static-coloured control).
    const CRect& note = dlg.GetDlgItem(IDC_WX_NOTE)->GetModelRect();
    vdv_test::ImageStats noteStats = vdv_test::AnalyseImage(shot.GetSubImage(wxRect(note.left, note.top, note.Width(), note.Height())));
    EXPECT_GT(noteStats.redPixels, 100) << "the note is drawn in red";
    const CRect& tree = dlg.m_tree.GetModelRect();
    vdv_test::ImageStats treeStats = vdv_test::AnalyseImage(shot.GetSubImage(wxRect(tree.left, tree.top, tree.Width(), tree.Height())));
    EXPECT_EQ(treeStats.redPixels, 0) << "the tree is not a static";
    shot.SaveFile(vdv_test::ScreenshotDir() + "/wx-test-dialog.png", wxBITMAP_TYPE_PNG);
    script.PressKey("Escape");
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  script.ExpectFinished();
}

TEST_F(WxBackendTest, DialogEndedUnderAnOpenBoxClosesWhenTheBoxIsAnswered) {
  CWxTestDlg dlg;
  UiScript script(*m_wx);
  script.Then("the dialog is on the screen", [&] { return Shown(script); },
              [&] { script.ClickControl(IDD_WX_TEST, IDC_WX_ASK); });
  script.Then("the question is shown", [&] { return script.MessageBoxShown(); }, [&] {
    // The program ends the dialog while the box above it is open: the box stays until answered.
    dlg.EndDialog(IDOK);
  });
  script.Then("the box is still there", [&] { return script.MessageBoxShown(); }, [&] {
    EXPECT_TRUE(View()->IsRunning());
    script.ClickMessageBoxButton(IDOK);
  });
  script.Start();
  EXPECT_EQ(dlg.DoModal(), IDOK);
  script.ExpectFinished();
  EXPECT_EQ(dlg.m_answers, (std::vector<int>{IDOK}));
}

// Wrapping a static's text to its width: every line fits (a line of one character may not), no
// character is lost, and a line breaks at a space where it has one.
TEST_F(WxBackendTest, WrappedTextFitsItsWidthAndKeepsEveryCharacter) {
  wxFrame frame(nullptr, wxID_ANY, "wrap");
  frame.SetFont(afxwx::MakeTemplateFont(DialogFont{9, "宋体", 400, false, 0}));
  wxClientDC dc(&frame);
  dc.SetFont(frame.GetFont());
  struct Case {
    const char* text;
    int width;  // pixels
  };
  const Case cases[] = {
      {"注意：由于《实用供热空调设计手册》第二版中增加了一些规范中所没有的城市，因此这些城市在规范版的数据中都是0。", 150},
      {"The quick brown fox jumps over the lazy dog near the river bank", 90},
      {"第一行\n第二行比较长一些需要换行才能放下", 60},
      {"Supercalifragilistic", 20},
  };
  for (const Case& c : cases) {
    wxString text = wxString::FromUTF8(c.text);
    wxString wrapped = afxwx::WrapText(text, frame, c.width);
    SCOPED_TRACE(std::string(wrapped.utf8_str()));
    wxArrayString lines = wxSplit(wrapped, '\n', '\0');
    EXPECT_GT(lines.size(), 1u);
    wxString joined;
    for (const wxString& line : lines) {
      if (line.length() > 1) {
        EXPECT_LE(dc.GetTextExtent(line).x, c.width) << line.utf8_str();
      }
      joined += line;
    }
    // A break at a space takes the space; nothing else is lost or added.
    wxString expected = text;
    expected.Replace("\n", "");
    expected.Replace(" ", "");
    joined.Replace(" ", "");
    EXPECT_EQ(joined, expected);
  }
  // Between words, not inside one.
  int twoWords = std::max(dc.GetTextExtent("alpha beta").x, dc.GetTextExtent("gamma delta").x);
  wxString words = afxwx::WrapText("alpha beta gamma delta", frame, twoWords + 1);
  EXPECT_EQ(words, "alpha beta\ngamma delta");
}

}  // namespace
