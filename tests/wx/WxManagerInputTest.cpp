// The manager and its editor on real windows: what a keyboard or mouse action there hands the
// host or stores must be what the user chose and saw. Drop-down lists of the grid, the first
// focus and the tab order, rows shown with values outside their lists, a cancelled rename, the
// look of the grid, and finding a city in the tree by typing its name.

#include <gtk/gtk.h>
#include <wx/combo.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "WxManagerFixture.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

class WxManagerInputTest : public vdv_test::WxManagerTest {
 protected:
  // The open editor control of a dialog's grid, when it is a drop-down list.
  static wxComboCtrl* OpenList(afxwx::CWxDialogView* dialog) {
    auto* grid = Grid(dialog);
    return grid ? dynamic_cast<wxComboCtrl*>(grid->Grid()->GetEditorControl()) : nullptr;
  }
  static bool ListPopupShown(afxwx::CWxDialogView* dialog) {
    wxComboCtrl* list = OpenList(dialog);
    return list != nullptr && list->IsPopupShown();
  }
  // Guangzhou's stored summer pressure (hPa).
  double StoredSummerPressure() const {
    return m_db->Real("select XjDqy from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " +
                      std::to_string(m_guangzhou));
  }
};

// Enter in an open list of the editor takes the highlighted choice and leaves the editor open;
// the editor stores what the row then shows.
TEST_F(WxManagerInputTest, EnterInAnOpenListOfTheEditorTakesTheChoice) {
  vdv_test::CapturedStderr stderrText;
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "东西经")); });
  script.Then("the row's list is there", [&] { return OpenList(Editor()) != nullptr; }, [&] {
    if (!ListPopupShown(Editor())) script.ClickWindow(OpenList(Editor()));
  });
  script.Then("the list is open", [&] { return ListPopupShown(Editor()); }, [&] { script.PressKey("Down"); });
  script.Then("the next choice is highlighted", [&] { return ListPopupShown(Editor()); }, [&] { script.PressKey("Return"); });
  script.Then("the list closed on the choice and the editor is open",
              [&] { return script.DialogShown(kEditor) && !ListPopupShown(Editor()); }, [&] {
    EXPECT_EQ(Shown(Editor(), "东西经"), "西经");
    script.ClickControl(kEditor, IDOK);
  });
  script.Then("the manager shows what was stored", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), "东西经"), "西经");
    script.ClickControl(kManager, IDCANCEL);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_LT(m_db->Real("select JD from " + vdv_test::TempDatabase::WeatherTable() + " where CId = " + std::to_string(m_guangzhou)), 0.0)
      << "the city is stored west";
  EXPECT_EQ(stderrText.Text(), "") << "opening and closing the list leaves standard error clean";
}

// The same in the manager's city row: Enter takes the highlighted city, which the tree selects;
// the manager stays open until OK.
TEST_F(WxManagerInputTest, EnterInTheOpenCityListOfTheManagerSelectsThatCity) {
  vdv_test::CapturedStderr stderrText;
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickGridValue(kManager, IDC_WEATHER_GRID, Row(Manager(), "城市")); });
  script.Then("the row's list is there", [&] { return OpenList(Manager()) != nullptr; }, [&] {
    if (!ListPopupShown(Manager())) script.ClickWindow(OpenList(Manager()));
  });
  script.Then("the list is open", [&] { return ListPopupShown(Manager()); }, [&] { script.PressKey("Down"); });
  script.Then("the next city is highlighted", [&] { return ListPopupShown(Manager()); }, [&] { script.PressKey("Return"); });
  script.Then("the list closed and the manager moved to Shenzhen",
              [&] { return script.DialogShown(kManager) && !ListPopupShown(Manager()) && SelectedText() == "深圳"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "深圳");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100340.00");
    script.ClickControl(kManager, IDOK);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CId, m_shenzhen);
  EXPECT_EQ(data.CityName, CString("深圳"));
  EXPECT_EQ(stderrText.Text(), "");
}

// The city row offers the cities of the province as they were when the province was first shown;
// a name stored since (a rename, a copy) is none of those choices and must still be shown.
TEST_F(WxManagerInputTest, TheCityRowShowsANameThatIsNoneOfItsChoices) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "城市")); });
  script.Then("the name can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("GZ");
    script.PressKey("Return");
  });
  script.Then("the new name is in the row", [&] { return Shown(Editor(), "城市") == "GZ"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the manager shows the renamed city", [&] { return script.DialogShown(kManager) && SelectedText() == "GZ"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "GZ");
    script.ClickGridValue(kManager, IDC_WEATHER_GRID, Row(Manager(), "城市"));
  });
  script.Then("the row's list is there", [&] { return OpenList(Manager()) != nullptr; }, [&] {
    EXPECT_EQ(OpenList(Manager())->GetValue(), "GZ") << "the list's field shows the name too";
    script.ClickControl(kManager, IDC_BTN_COPY);
  });
  script.Then("the copy is selected", [&] { return script.DialogShown(kManager) && SelectedText() == "复件 GZ"; }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "复件 GZ");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00") << "the copy has the source's values";
    script.ClickControl(kManager, IDOK);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CityName, CString("复件 GZ"));
}

// What the grid draws, read from the screen: every caption and every value whole (no glyph cut
// at the splitter or at the grid's edge), the rows' cells reaching the edge (no blank strip), a
// scroll bar while rows are out of view, and category rows whose text stands out from their face.
struct GridLook {
  std::set<const wxPGProperty*> rows;  // the rows read so far
  std::vector<std::string> faults;
};

double Luminance(const unsigned char* rgb) {  // relative luminance, 0 to 1
  double channel[3];
  for (int i = 0; i < 3; ++i) {
    double c = rgb[i] / 255.0;
    channel[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
}

// Checks the rows of grid that are wholly on the screen in shot (the dialog's client area).
void CheckGridLook(afxwx::CWxGridView& view, wxWindow& dialog, const wxImage& shot, GridLook& look) {
  wxPropertyGrid* grid = view.Grid();
  wxPoint origin = grid->ClientToScreen(wxPoint(0, 0)) - dialog.ClientToScreen(wxPoint(0, 0));
  wxSize client = grid->GetClientSize();
  int splitter = grid->GetSplitterPosition();
  const unsigned char* data = shot.GetData();
  auto pixel = [&](int x, int y) { return data + ((origin.y + y) * shot.GetWidth() + origin.x + x) * 3; };
  auto ink = [&](int x, int y) { return Luminance(pixel(x, y)) < 0.35; };
  for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) {
    wxPGProperty* property = *it;
    wxRect rect = grid->GetPropertyRect(property, property);
    wxPoint top = grid->CalcScrolledPosition(rect.GetTopLeft());
    if (top.y < 0 || top.y + rect.height > client.y) continue;
    std::string name(property->GetLabel().utf8_str());
    look.rows.insert(property);
    if (property->IsCategory()) {
      // The face is the commonest colour of the row, the text its darkest.
      std::map<unsigned, int> counts;
      const unsigned char* darkest = pixel(client.x / 2, top.y + rect.height / 2);
      for (int y = top.y + 1; y < top.y + rect.height - 1; ++y) {
        for (int x = grid->GetMarginWidth(); x < client.x; ++x) {
          const unsigned char* p = pixel(x, y);
          ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
          if (Luminance(p) < Luminance(darkest)) darkest = p;
        }
      }
      auto face = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
      unsigned char faceRgb[3] = {static_cast<unsigned char>(face >> 16), static_cast<unsigned char>(face >> 8),
                                  static_cast<unsigned char>(face)};
      double contrast = (Luminance(faceRgb) + 0.05) / (Luminance(darkest) + 0.05);
      if (contrast < 4.5) look.faults.push_back("category " + name + ": text contrast " + std::to_string(contrast) + ":1");
      continue;
    }
    // The row's lower line ends where the row is drawn to: it must reach the edge (the toolkit
    // leaves the last pixel column of the grid clear).
    int line = top.y + rect.height - 1;
    int rowRight = splitter + 2;
    for (int x = splitter + 2; x < client.x; ++x) {
      if (std::memcmp(pixel(x, line), pixel(splitter + 2, line), 3) == 0) rowRight = x;
    }
    if (rowRight < client.x - 2) look.faults.push_back("row " + name + " ends " + std::to_string(client.x - 2 - rowRight) + " px before the grid's edge");
    for (int y = top.y + 2; y < top.y + rect.height - 2; ++y) {
      if (ink(splitter - 1, y)) look.faults.push_back("caption " + name + " runs into the splitter");
      if (ink(rowRight - 1, y)) look.faults.push_back("value of " + name + " runs into the row's end");
      if (ink(splitter - 1, y) || ink(rowRight - 1, y)) break;
    }
  }
}

TEST_F(WxManagerInputTest, TheGridShowsWholeCaptionsAndValuesAScrollBarAndReadableCategories) {
  UiScript script(*m_wx);
  GridLook look;
  int shots = 0;
  // Checks the dialog's grid, saves a screenshot, and scrolls the grid down with the wheel.
  auto check = [&](afxwx::CWxDialogView* dialog, const std::string& name, bool last) {
    afxwx::CWxGridView* grid = Grid(dialog);
    wxImage shot = vdv_test::CaptureWindow(dialog->Window());
    ASSERT_TRUE(shot.IsOk());
    CheckGridLook(*grid, *dialog->Window(), shot, look);
    EXPECT_TRUE(shot.SaveFile(vdv_test::ScreenshotDir() + "/" + name + ".png", wxBITMAP_TYPE_PNG));
    ++shots;
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(grid->Grid()->GetHandle()));
    EXPECT_TRUE(bar != nullptr && gtk_widget_get_mapped(bar) && gtk_widget_get_allocated_width(bar) >= 4 &&
                gtk_widget_get_opacity(bar) > 0.99)
        << name << ": rows are out of view and the scroll bar shows it";
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(grid->Grid()->GetHandle())));
    if (!last) return;
    std::size_t rows = 0;
    for (wxPropertyGridIterator it = grid->Grid()->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) ++rows;
    EXPECT_EQ(look.rows.size(), rows) << name << ": every row was on the screen in one of the two shots";
    look.rows.clear();
  };
  auto scrolledDown = [&](afxwx::CWxDialogView* dialog) {
    wxPropertyGrid* grid = Grid(dialog)->Grid();
    int unitX = 0;
    int unitY = 0;
    grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    return grid->GetViewStart().y * unitY + grid->GetClientSize().y >= grid->GetVirtualSize().y - unitY;
  };
  auto wheelDown = [&](afxwx::CWxDialogView* dialog) {
    wxPoint centre = vdv_test::CentreOnScreen(Grid(dialog)->Grid());
    for (int notch = 0; notch < 30; ++notch) script.Input().Click(centre.x, centre.y, 5);
  };
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); }, [&] {
    check(Manager(), "grid-manager-top", false);
    wheelDown(Manager());
  });
  script.Then("the manager's grid scrolled to its end", [&] { return script.DialogShown(kManager) && scrolledDown(Manager()); }, [&] {
    check(Manager(), "grid-manager-bottom", true);
    script.ClickControl(kManager, IDC_BTN_MODIFY);
  });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); }, [&] {
    check(Editor(), "grid-editor-top", false);
    wheelDown(Editor());
  });
  script.Then("the editor's grid scrolled to its end", [&] { return script.DialogShown(kEditor) && scrolledDown(Editor()); }, [&] {
    check(Editor(), "grid-editor-bottom", true);
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("back in the manager", [&] { return script.DialogShown(kManager); }, [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(shots, 4);
  for (const std::string& fault : look.faults) ADD_FAILURE() << fault;
}

// The control that has the keyboard, by its id in the dialog; 0 for none of its controls.
int FocusedId(afxwx::CWxDialogView* dialog) {
  afxwx::CWxControlView* view = dialog ? dialog->FindViewOfWindow(wxWindow::FindFocus()) : nullptr;
  return view != nullptr && view->Model() != nullptr ? view->Model()->GetDlgCtrlID() : 0;
}

// The template makes OK the first tab stop and gives the radio buttons none: the keyboard starts
// on OK, Tab walks the tab stops in the template's order and never reaches a radio button.
TEST_F(WxManagerInputTest, TheKeyboardStartsOnOkAndTabWalksTheTabStopsOfTheTemplate) {
  UiScript script(*m_wx);
  std::vector<int> forward;
  std::vector<int> backward;
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); }, [&] {
    forward.push_back(FocusedId(Manager()));
    script.PressKey("Tab");
  });
  for (int i = 0; i < 8; ++i) {
    const bool last = i == 7;
    script.Then("Tab " + std::to_string(i + 1), [&] { return script.DialogShown(kManager); }, [&, last] {
      forward.push_back(FocusedId(Manager()));
      script.PressKey("Tab", last);  // the last one is Shift+Tab
    });
  }
  script.Then("Shift+Tab", [&] { return script.DialogShown(kManager); }, [&] {
    backward.push_back(FocusedId(Manager()));
    script.PressKey("Tab", true);
  });
  script.Then("Shift+Tab again", [&] { return script.DialogShown(kManager); }, [&] {
    backward.push_back(FocusedId(Manager()));
    script.PressKey("Escape");
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(forward, (std::vector<int>{IDOK, IDCANCEL, IDC_BTN_ADD, IDC_BTN_MODIFY, IDC_BTN_DELETE, IDC_BTN_COPY,
                                       IDC_TREE_CITY, IDC_WEATHER_GRID, IDOK}));
  EXPECT_EQ(backward, (std::vector<int>{IDC_WEATHER_GRID, IDC_TREE_CITY}));
}

// Down, Down, Enter right after the manager opens, as a user reaching for the arrows would: they
// must not switch the data source unseen; the host gets the city shown, from the table shown.
TEST_F(WxManagerInputTest, ArrowKeysAfterOpeningDoNotSwitchTheDataSource) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Beijing", [&] { return script.DialogShown(kManager); },
              [&] { script.PressKey("Down"); });
  script.Then("Down", [&] { return script.DialogShown(kManager); }, [&] { script.PressKey("Down"); });
  script.Then("Down again", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(ManagerModel()->IsDlgButtonChecked(IDC_RAD_ONE), static_cast<UINT>(BST_CHECKED));
    script.PressKey("Return");
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.DataSource, 0);
  EXPECT_EQ(data.CId, m_beijing);
  EXPECT_DOUBLE_EQ(data.XjDqy, 99860.0) << "Beijing's design-code row, in Pa";
}

// Typing in the tree finds a city, folded provinces included, as the input method gives the text
// (Chinese characters): the item that starts with what was typed, a longer text going on from the
// item found, else an item that contains it; the same character again goes on to the next item
// that starts with it. An arrow key starts a new text.
TEST_F(WxManagerInputTest, TypingInTheTreeFindsTheCityWhoseNameStartsWithOrContainsTheText) {
  UiScript script(*m_wx);
  auto shown = [&](HTREEITEM item) { return SelectedText() == TreeModel()->GetItemText(item) && Tree()->SelectedInView() == item; };
  script.Then("the manager is on the screen at Beijing",
              [&] { return script.DialogShown(kManager) && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国"})); });
  script.Then("the tree has the keyboard on China", [&] { return SelectedText() == "中国" && FocusedId(Manager()) == IDC_TREE_CITY; }, [&] {
    EXPECT_FALSE(TreeModel()->IsExpanded(Item({"中国", "广东"})));
    script.TypeUnicode("广");
  });
  script.Then("广 finds the province Guangdong", [&] { return shown(Item({"中国", "广东"})); },
              [&] { script.TypeUnicode("州"); });
  script.Then("广州 goes on to the city in the folded province", [&] { return shown(Item({"中国", "广东", "广州"})); }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "广州") << "the grid follows the selection";
    EXPECT_TRUE(Tree()->IsExpandedInView(Item({"中国", "广东"}))) << "the found city is shown";
    script.PressKey("Up");
  });
  script.Then("Up selects Guangdong", [&] { return shown(Item({"中国", "广东"})); }, [&] { script.TypeUnicode("尔"); });
  script.Then("尔, which starts no name, finds the city that contains it", [&] { return shown(Item({"中国", "黑龙江", "哈尔滨"})); },
              [&] { script.PressKey("Down"); });
  script.Then("Down ends that text", [&] { return shown(Item({"中国", "西藏"})); }, [&] { script.TypeUnicode("上"); });
  script.Then("上 finds the province Shanghai (from the top again)", [&] { return shown(Item({"中国", "上海"})); },
              [&] { script.TypeUnicode("上"); });
  script.Then("上 again goes to the next item that starts with it", [&] { return shown(Item({"中国", "上海", "上海"})); },
              [&] { script.PressKey("Return"); });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CityName, CString("上海"));
}

// Latin letters find a Chinese name by its pinyin, as find does: "shenzhen" goes on from the
// province 上海 ("s", "sh") to 深圳.
TEST_F(WxManagerInputTest, TypingPinyinInTheTreeFindsTheCity) {
  UiScript script(*m_wx);
  auto shown = [&](HTREEITEM item) { return SelectedText() == TreeModel()->GetItemText(item) && Tree()->SelectedInView() == item; };
  script.Then("the manager is on the screen at Beijing",
              [&] { return script.DialogShown(kManager) && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国"})); });
  script.Then("the tree has the keyboard on China", [&] { return SelectedText() == "中国" && FocusedId(Manager()) == IDC_TREE_CITY; },
              [&] { script.TypeText("shenzhen"); });
  script.Then("shenzhen finds Shenzhen in its folded province", [&] { return shown(Item({"中国", "广东", "深圳"})); }, [&] {
    EXPECT_EQ(Shown(Manager(), "城市"), "深圳") << "the grid follows the selection";
    script.PressKey("Return");
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CId, m_shenzhen);
}

// A rename to a name the province holds already is refused; Cancel then leaves the manager on the
// city as it is stored, and OK hands that city to the host, not the one whose name was typed.
TEST_F(WxManagerInputTest, CancelAfterARefusedRenameKeepsTheStoredCity) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "城市")); });
  script.Then("the name can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeUnicode("深圳");
    script.PressKey("Return");
  });
  script.Then("Shenzhen's name is in the row", [&] { return Shown(Editor(), "城市") == "深圳"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the rename is refused", [&] { return BoxShown(script, "该名称的城市已经存在！\r\n[广东] - [深圳]"); },
              [&] { script.PressKey("Return"); });
  script.Then("the editor stays open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickControl(kEditor, IDCANCEL); });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(SelectedText(), CString("广州"));
    EXPECT_EQ(Shown(Manager(), "城市"), "广州");
    EXPECT_EQ(Shown(Manager(), "夏季大气压(Pa)"), "100450.00");
    script.ClickControl(kManager, IDOK);
  });
  script.Start();
  CVODiduvorData data;
  int result = Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(data.CId, m_guangzhou);
  EXPECT_EQ(data.CityName, CString("广州"));
  EXPECT_EQ(CityId("广州"), m_guangzhou) << "nothing was renamed";
}

// A typed value the grid refuses is neither stored nor thrown away by a click on 修改 or by Tab:
// the typing stays open with the keyboard, and the value typed once it is right is what is stored.
TEST_F(WxManagerInputTest, ARefusedTypedValueKeepsTheEditorOpenPastTabAndAClickOnModify) {
  constexpr const char* kPressure = "夏季大气压(Pa)";
  auto typed = [&] {
    auto* editor = dynamic_cast<wxTextCtrl*>(Grid(Editor())->Grid()->GetEditorControl());
    return editor ? std::string(editor->GetValue().utf8_str()) : std::string("<no typing>");
  };
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kPressure)); });
  script.Then("the pressure can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("1003x");
    script.PressKey("Tab");
    // Lands in the typing only if Tab left it open with the keyboard.
    script.PressKey("End");
    script.TypeText("1");
  });
  script.Then("Tab keeps the refused typing", [&] { return typed() == "1003x1"; },
              [&] { script.ClickControl(kEditor, IDOK); });
  // The click has run once the keyboard is back in the typing.
  script.Then("the click on 修改 was refused", [&] { return script.DialogShown(kEditor) && typed() == "1003x1"; }, [&] {
    EXPECT_DOUBLE_EQ(StoredSummerPressure(), 1004.5) << "nothing is stored past a refused value";
    script.PressKey("End");
    script.TypeText("2");
  });
  script.Then("the typing still has the keyboard", [&] { return typed() == "1003x12"; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("100300");
    script.ClickControl(kEditor, IDOK);
  });
  script.Then("the manager shows the stored pressure", [&] { return script.DialogShown(kManager); }, [&] {
    EXPECT_EQ(Shown(Manager(), kPressure), "100300.00");
    script.ClickControl(kManager, IDCANCEL);
  });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_DOUBLE_EQ(StoredSummerPressure(), 1003.0);
}

// Cancel still closes the editor past a refused value, and nothing is stored.
TEST_F(WxManagerInputTest, CancelClosesTheEditorPastARefusedTypedValue) {
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), "夏季大气压(Pa)")); });
  script.Then("the pressure can be typed", [&] { return Grid(Editor())->Grid()->GetEditorControl() != nullptr; }, [&] {
    script.PressKey("a", false, true);
    script.TypeText("abc");
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
  EXPECT_DOUBLE_EQ(StoredSummerPressure(), 1004.5);
}

// A range refused on 修改 in a category the user folded: the category unfolds and the refused row
// is selected on the screen, where it can be typed into again.
TEST_F(WxManagerInputTest, ARefusedRowInAFoldedCategoryIsShownSelected) {
  constexpr const char* kSouthEast = "东南";  // an infiltration correction, 0 to 1
  wxPGProperty* shown = nullptr;
  auto view = [&] { return Grid(Editor())->Grid(); };
  UiScript script(*m_wx);
  script.Then("the manager is on the screen at Guangzhou", [&] { return script.DialogShown(kManager); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor); },
              [&] { script.ClickGridValue(kEditor, IDC_WEATHER_GRID, Row(Editor(), kSouthEast)); });
  script.Then("the correction can be typed", [&] { return view()->GetEditorControl() != nullptr; }, [&] {
    script.TypeText("2");
    script.PressKey("Return");
  });
  script.Then("the typed value is in the row", [&] { return Shown(Editor(), kSouthEast) == "2.00"; }, [&] {
    // The fold button of the row's category, in the grid's left margin.
    wxPGProperty* category = Grid(Editor())->FindViewRow(Row(Editor(), kSouthEast)->GetParentItem());
    wxRect rect = view()->GetPropertyRect(category, category);
    wxPoint centre = view()->CalcScrolledPosition(rect.GetTopLeft()) + wxPoint(view()->GetMarginWidth() / 2, rect.height / 2);
    wxPoint point = view()->ClientToScreen(centre);
    script.Input().Click(point.x, point.y);
  });
  script.Then("the category is folded", [&] { return !Row(Editor(), kSouthEast)->GetParentItem()->IsExpanded(); },
              [&] { script.ClickControl(kEditor, IDOK); });
  script.Then("the range is refused", [&] { return script.MessageBoxShown(); }, [&] { script.PressKey("Return"); });
  script.Then("the refused row is selected on the screen",
              [&] {
                shown = Grid(Editor())->FindViewRow(Row(Editor(), kSouthEast));
                return !script.MessageBoxShown() && view()->GetSelection() == shown;
              },
              [&] {
                EXPECT_TRUE(shown->GetParent()->IsExpanded());
                wxRect rect = view()->GetPropertyRect(shown, shown);
                int top = view()->CalcScrolledPosition(rect.GetTopLeft()).y;
                EXPECT_GE(top, 0) << "the row is scrolled into view";
                EXPECT_LE(top + rect.height, view()->GetClientSize().y);
                script.ClickControl(kEditor, IDCANCEL);
              });
  script.Then("the manager is back", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDCANCEL); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_guangzhou), data);
  script.ExpectFinished();
}

}  // namespace
