// The manager as a window on real input: finding a city in a large catalogue by typing its name
// shows that city's values and nobody else's, and brings it into view.

#include <wx/timer.h>

#include <cmath>
#include <string>
#include <vector>

#include "WxManagerFixture.h"

namespace {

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
  }, [&] { script.PressKey("Escape"); });
  script.Start();
  CVODiduvorData data;
  Quelmor::ShowWeatherDlgById(static_cast<long>(first), data);
  sampler.Stop();
  script.ExpectFinished();
  EXPECT_GT(samples, 0) << "the sampler saw a city selected";
  for (const std::string& mismatch : mismatches) ADD_FAILURE() << mismatch;
}

}  // namespace
