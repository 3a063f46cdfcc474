// The manager as a window on real input: finding a city in a large catalogue by typing its name
// (or moving to it with the arrow keys) shows that city's values and nobody else's, and brings it
// into view; the captions are whole whatever city is shown; the dialogs grow; the control with
// the keyboard is framed.

#include <wx/dcclient.h>
#include <wx/timer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "WxManagerFixture.h"

namespace {

using vdv_test::kEditor;
using vdv_test::kManager;
using vdv_test::UiScript;

// One country of 50 provinces (省份0 … 省份49) of 1,000 cities each (城市0 … 城市49999, city n in
// 省份 n / 1000), every city with a row of its own longitude: 70 + n / 1000 degrees.
class WxLargeCatalogueTest : public vdv_test::WxManagerTest {
 protected:
  static constexpr int kCities = 50000;
  static constexpr int kCitiesPerProvince = 1000;

  void SetUp() override {
    VDV_START_WX_OR_SKIP(m_wx);
    m_db = std::make_unique<vdv_test::TempDatabase>(vdv_test::Backend::SQLite);
    ASSERT_TRUE(m_db->IsReady());
    using T = vdv_test::TempDatabase;
    const long long china = m_db->AddCountry("中国");
    const std::string count = std::to_string(kCities);
    const std::string perProvince = std::to_string(kCitiesPerProvince);
    ASSERT_TRUE(m_db->Exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < " +
                           std::to_string(kCities / kCitiesPerProvince - 1) + ") insert into " + T::ProvinceTable() +
                           " (CId, Name) select " + std::to_string(china) + ", '省份' || i from n order by i"));
    ASSERT_TRUE(m_db->Exec("with recursive n(i) as (select 0 union all select i + 1 from n where i < " + count +
                           " - 1) insert into " + T::CityTable() + " (PId, Name) select (select Id from " +
                           T::ProvinceTable() + " where Name = '省份' || (i / " + perProvince + ")), '城市' || i from n order by i"));
    ASSERT_TRUE(m_db->Exec("insert into " + T::WeatherTable() +
                           " (CId, JD, WD, XjDqy, DjDqy, XjKtSwGqWd, DjKtSwGqWd, DjCnSwGqWd) select Id, 70 + "
                           "cast(substr(Name, 3) as integer) / 1000.0, 30, 1000, 1010, 33, -5, -3 from " +
                           T::CityTable()));
    m_scope = std::make_unique<CWindowBackendScope>(*m_wx);
    m_wx->ClearMessageBoxes();
  }

  // The longitude (degrees) the grid must show with a city's name.
  static std::string LongitudeOf(const std::string& cityName) {
    const long n = std::stol(cityName.substr(std::string("城市").size()));
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", 70 + n / 1000.0);
    // As the grid shows it: two decimals at the least, as many as the value needs.
    std::string shown(text);
    while (shown.size() > 1 && shown.back() == '0' && shown[shown.size() - 3] != '.') shown.pop_back();
    return shown;
  }
};

// Samples the screen's state while the event loop is idle: the city selected in the tree's view
// and the city and longitude the grid shows must belong together whenever a city is selected.
class Sampler : public wxTimer {
 public:
  explicit Sampler(std::function<void()> sample) : m_sample(std::move(sample)) {}
  void Notify() override { m_sample(); }

 private:
  std::function<void()> m_sample;
};

TEST_F(WxLargeCatalogueTest, TypeToFindShowsOnlyTheFoundCitysValuesAndBringsItIntoView) {
  const long long first = CityId("城市0");
  std::vector<std::string> mismatches;
  int samples = 0;
  Sampler sampler([&] {
    if (Manager() == nullptr || Tree() == nullptr) return;
    HTREEITEM shown = Tree()->SelectedInView();
    if (shown == nullptr || TreeModel()->GetParentItem(shown) == nullptr) return;
    const std::string name(TreeModel()->GetItemText(shown).GetString());
    if (name.rfind("城市", 0) != 0) return;
    ++samples;
    const std::string city = Shown(Manager(), "城市");
    const std::string longitude = Shown(Manager(), "经度");
    if (city != name || longitude != LongitudeOf(name))
      mismatches.push_back("tree " + name + ", grid " + city + " at " + longitude);
  });
  UiScript script(*m_wx, 15000);
  script.Then("the manager is on the screen at 城市0",
              [&] { return script.DialogShown(kManager) && script.TreeItemShown(kManager, IDC_TREE_CITY, Item({"中国"})); },
              [&] { script.ClickTreeItem(kManager, IDC_TREE_CITY, Item({"中国", "省份0", "城市0"})); });
  // Typed as a person types, a character at a time, each found before the next is typed.
  const std::vector<std::string> typed = {"城", "市", "4", "9", "9", "9", "9"};
  const std::vector<std::string> foundAfter = {"城市1", "城市1", "城市4", "城市49", "城市499", "城市4999", "城市49999"};
  script.Then("the tree has the keyboard", [&] { return SelectedText() == "城市0"; }, [&] {
    sampler.Start(2);
    script.TypeUnicode(typed[0]);
  });
  for (std::size_t k = 1; k < typed.size(); ++k) {
    script.Then("typed " + typed[k - 1], [&, k] { return SelectedText() == foundAfter[k - 1].c_str(); },
                [&, k] { script.TypeUnicode(typed[k]); });
  }
  HTREEITEM wanted = nullptr;
  script.Then("the city is found",
              [&] {
                wanted = Item({"中国", "省份49", "城市49999"});
                return wanted != nullptr && Tree()->SelectedInView() == wanted && SelectedText() == "城市49999";
              },
              [&] {
                sampler.Stop();
                EXPECT_EQ(Shown(Manager(), "城市"), "城市49999");
                EXPECT_EQ(Shown(Manager(), "经度"), "119.999");
              });
  // Scrolled there by the find itself: a person looks, nobody scrolls.
  script.Then("the found city is in view", [&] {
    wxRect rect;
    return Tree()->ItemScreenRect(wanted, &rect);
  }, [&] {
    // The arrow keys move the selection too: up to the cities before it, each shown with its own
    // values.
    sampler.Start(2);
    script.PressKey("Up");
  });
  script.Then("Up selects 城市49998", [&] { return SelectedText() == "城市49998"; }, [&] { script.PressKey("Up"); });
  script.Then("Up selects 城市49997", [&] { return SelectedText() == "城市49997"; }, [&] {
    sampler.Stop();
    EXPECT_EQ(Shown(Manager(), "经度"), "119.997");
    script.PressKey("Escape");
  });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(first), data);
  sampler.Stop();
  script.ExpectFinished();
  EXPECT_GT(samples, 0) << "the sampler saw a city selected";
  for (const std::string& mismatch : mismatches) ADD_FAILURE() << mismatch;
}

}  // namespace

namespace {

// The national catalogue, as a new default database holds it.
class WxNationalCatalogueTest : public vdv_test::WxManagerTest {
 protected:
  void SetUp() override {
    VDV_START_WX_OR_SKIP(m_wx);
    m_db = std::make_unique<vdv_test::TempDatabase>(vdv_test::Backend::SQLite);
    ASSERT_TRUE(m_db->IsReady());
    std::vector<host::WeatherCsvRow> rows;
    host::WeatherCsvError csvError;
    ASSERT_TRUE(host::ReadWeatherCsv(vdv_test::ReadFile(std::string(VDV_SOURCE_DIR) + "/data/design-code-stations.csv"),
                                     rows, csvError))
        << csvError.message;
    std::string error;
    std::string uri = m_db->Uri();
    Ostrel::CADODatabase* db = host::OpenCatalogue(&uri, error);
    ASSERT_NE(db, nullptr) << error;
    host::ImportCounts counts;
    ASSERT_TRUE(host::ImportWeatherRows(*db, rows, 0, counts, error)) << error;
    m_scope = std::make_unique<CWindowBackendScope>(*m_wx);
    m_wx->ClearMessageBoxes();
  }

  // The captions of the grid that are not whole left of the splitter, by the grid's own font.
  static std::vector<std::string> CutCaptions(afxwx::CWxGridView& view) {
    wxPropertyGrid* grid = view.Grid();
    wxClientDC dc(grid);
    dc.SetFont(grid->GetFont());
    std::vector<std::string> cut;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) {
      wxPGProperty* property = *it;
      if (property->IsCategory()) continue;
      // The toolkit draws a caption from 5 pixels after the margin.
      if (grid->GetMarginWidth() + 5 + dc.GetTextExtent(property->GetLabel()).x > grid->GetSplitterPosition())
        cut.push_back(std::string(property->GetLabel().utf8_str()));
    }
    return cut;
  }
};

}  // namespace

// Opened on 成都, whose province's city list holds long names such as 甘孜州（康定）, the captions
// are as whole as on 北京: the caption column fits the longest caption whatever the values.
TEST_F(WxNationalCatalogueTest, CaptionsAreWholeWhateverCityTheManagerOpensOn) {
  const std::pair<const char*, const char*> cities[] = {{"四川", "成都"}, {"北京", "北京"}};
  std::vector<int> splitters;
  for (const auto& [province, city] : cities) {
    SCOPED_TRACE(city);
    UiScript script(*m_wx);
    script.Then("the manager is on the screen", [&] { return script.DialogShown(kManager) && Manager()->HasBeenPainted(); },
                [&, city = city] {
                  EXPECT_EQ(Shown(Manager(), "城市"), city);
                  const std::vector<std::string> cut = CutCaptions(*Grid(Manager()));
                  for (const std::string& caption : cut) ADD_FAILURE() << "the caption " << caption << " is cut";
                  splitters.push_back(Grid(Manager())->Grid()->GetSplitterPosition());
                  vdv_test::ImageStats stats;
                  SaveShot(Manager()->Window(), std::string("manager-") + (std::string(city) == "成都" ? "chengdu" : "beijing") + ".png",
                           &stats);
                  script.PressKey("Escape");
                });
    script.Start();
    CVODiduvorData data;
    Quelmor::ShowWeatherDlgByName("中国", province, city, data);
    script.ExpectFinished();
  }
  ASSERT_EQ(splitters.size(), 2u);
  EXPECT_EQ(splitters[0], splitters[1]) << "the caption column is as wide on 成都 as on 北京";
}

// The user makes the manager and then the editor larger (under a desktop by their frames; here the
// window manager's part is the window's new size): the grid takes the room, the buttons follow
// the corner, and the editor then shows all of its rows without scrolling.
TEST_F(WxNationalCatalogueTest, ResizingTheManagerAndTheEditorGivesTheGridTheRoom) {
  constexpr int dx = 240;
  constexpr int dy = 160;  // pixels
  wxSize gridBefore;
  wxPoint okBefore;
  auto okPosition = [&](afxwx::CWxDialogView* dialog) {
    return vdv_test::FindControlView(dialog, IDOK)->Window()->GetPosition();
  };
  UiScript script(*m_wx);
  script.Then("the manager is on the screen", [&] { return script.DialogShown(kManager) && Manager()->HasBeenPainted(); }, [&] {
    gridBefore = Grid(Manager())->Window()->GetSize();
    okBefore = okPosition(Manager());
    const wxSize client = Manager()->Window()->GetClientSize();
    Manager()->Window()->SetClientSize(client.x + dx, client.y + dy);
  });
  script.Then("the manager is larger",
              [&] { return Grid(Manager())->Window()->GetSize() != gridBefore; },
              [&] {
                EXPECT_EQ(Grid(Manager())->Window()->GetSize(), gridBefore + wxSize(dx, dy));
                EXPECT_EQ(okPosition(Manager()), okBefore + wxPoint(dx, dy));
                EXPECT_TRUE(CutCaptions(*Grid(Manager())).empty());
                vdv_test::ImageStats stats;
                SaveShot(Manager()->Window(), "manager-larger.png", &stats);
                script.ClickControl(kManager, IDC_BTN_MODIFY);
              });
  script.Then("the editor is open", [&] { return script.DialogShown(kEditor) && Editor()->HasBeenPainted(); }, [&] {
    wxPropertyGrid* grid = Grid(Editor())->Grid();
    EXPECT_GT(grid->GetVirtualSize().y, grid->GetClientSize().y) << "the rows need scrolling at the template's size";
    gridBefore = Grid(Editor())->Window()->GetSize();
    const wxSize client = Editor()->Window()->GetClientSize();
    // Tall enough for every row, and moved up so that it stays on the screen, as a window
    // manager keeps it.
    Editor()->Window()->Move(Editor()->Window()->GetPosition().x, 10);
    Editor()->Window()->SetClientSize(client.x + dx, client.y + grid->GetVirtualSize().y - grid->GetClientSize().y + 8);
  });
  wxSize editorSize;
  script.Then("the editor is larger", [&] { return Grid(Editor())->Window()->GetSize() != gridBefore; }, [&] {
    wxPropertyGrid* grid = Grid(Editor())->Grid();
    EXPECT_LE(grid->GetVirtualSize().y, grid->GetClientSize().y) << "every row is shown";
    vdv_test::ImageStats stats;
    SaveShot(Editor()->Window(), "editor-larger.png", &stats);
    editorSize = Editor()->Window()->GetClientSize();
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("back in the manager", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.ClickControl(kManager, IDC_BTN_MODIFY); });
  script.Then("the editor opens again", [&] { return script.DialogShown(kEditor) && Editor()->HasBeenPainted(); }, [&] {
    EXPECT_EQ(Editor()->Window()->GetClientSize(), editorSize) << "at the size the user gave it";
    wxPropertyGrid* grid = Grid(Editor())->Grid();
    EXPECT_LE(grid->GetVirtualSize().y, grid->GetClientSize().y) << "every row is shown";
    script.ClickControl(kEditor, IDCANCEL);
  });
  script.Then("back in the manager again", [&] { return script.DialogShown(kManager) && !script.DialogShown(kEditor); },
              [&] { script.PressKey("Escape"); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgByName("中国", "北京", "北京", data);
  script.ExpectFinished();
}

namespace {

using WxFocusFrameTest = vdv_test::WxManagerTest;

// The pixels of the focus frame's orange (no other part of the dialog is drawn in it: the
// selection is blue, the notes red) within a window's rectangle grown by a few pixels (a frame
// may lie just outside it), in a capture of the dialog's client area.
int FocusFramePixels(const wxImage& shot, wxWindow& dialog, wxWindow& control) {
  const wxPoint origin = control.GetScreenPosition() - dialog.ClientToScreen(wxPoint(0, 0));
  const wxSize size = control.GetSize();
  int count = 0;
  for (int y = std::max(origin.y - 3, 0); y < std::min(origin.y + size.y + 3, shot.GetHeight()); ++y) {
    for (int x = std::max(origin.x - 3, 0); x < std::min(origin.x + size.x + 3, shot.GetWidth()); ++x) {
      const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
      if (r > 180 && g > 60 && g < 150 && b < 70) ++count;
    }
  }
  return count;
}

}  // namespace

// Tab walks the tab stops; the control that has the keyboard is framed where the eye finds it (an
// orange frame around the button, the tree or the grid), and the one it left is not.
TEST_F(WxFocusFrameTest, TheControlThatHasTheKeyboardIsFramed) {
  const int stops[] = {IDCANCEL, IDC_BTN_ADD, IDC_TREE_CITY, IDC_WEATHER_GRID, IDOK};
  std::map<int, int> focused;    // blue pixels around each control while it has the keyboard
  std::map<int, int> unfocused;  // and while another one has it
  int index = 0;
  auto focusedId = [&] {
    afxwx::CWxControlView* view = Manager()->FindViewOfWindow(wxWindow::FindFocus());
    return view != nullptr && view->Model() != nullptr ? view->Model()->GetDlgCtrlID() : 0;
  };
  UiScript script(*m_wx);
  script.Then("the manager is on the screen with the keyboard on OK",
              [&] { return script.DialogShown(kManager) && Manager()->HasBeenPainted() && focusedId() == IDOK; },
              [&] { script.PressKey("Tab"); });
  // Tab, Tab to the tree (past modify, delete and copy), Tab to the grid, Tab back to OK.
  const int tabsTo[] = {1, 1, 4, 1, 1};
  for (int k = 0; k < 5; ++k) {
    script.Then("Tab to " + std::to_string(stops[k]), [&, k] { return focusedId() == stops[k]; }, [&, k] {
      wxImage shot = vdv_test::CaptureWindow(Manager()->Window());
      for (int id : stops) {
        wxWindow* window = vdv_test::FindControlView(Manager(), id)->Window();
        const int pixels = FocusFramePixels(shot, *Manager()->Window(), *window);
        if (id == stops[k]) {
          focused[id] = pixels;
        } else {
          unfocused[id] = std::max(unfocused[id], pixels);
        }
      }
      if (stops[k] == IDC_TREE_CITY || stops[k] == IDCANCEL) {
        EXPECT_TRUE(shot.SaveFile(vdv_test::ScreenshotDir() + (stops[k] == IDCANCEL ? "/focus-cancel.png" : "/focus-tree.png"), wxBITMAP_TYPE_PNG));
      }
      if (k + 1 < 5) {
        for (int t = 0; t < tabsTo[k + 1]; ++t) script.PressKey("Tab");
      } else {
        script.PressKey("Escape");
      }
      ++index;
    });
  }
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(m_beijing), data);
  script.ExpectFinished();
  EXPECT_EQ(index, 5);
  for (int id : stops) {
    // A frame of 2 pixels around even the smallest button holds well over 60 of them.
    EXPECT_GT(focused[id], 60) << "control " << id << " with the keyboard: " << focused[id];
    EXPECT_LT(unfocused[id], 20) << "control " << id << " without it";
  }
}
