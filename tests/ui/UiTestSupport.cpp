/*
 * Gives each dialog test a fresh world: SetUp opens a new SQLite store, registers the button icons
 * and clears the UI backend, and TearDown undoes this in reverse. SeedCatalogue fills the store
 * and returns the ids, which tests pass to Country, Province and City to get records loaded
 * through the record classes. CityId, WeatherRows and WeatherValue read the tables through the
 * test's own connection, so a dialog's save is judged apart from the code that made it.
 * ExpectCleanScript and Boxes report on the scripted run itself.
 */
#include "UiTestSupport.h"

#include <sstream>
#include <string_view>

#include "afx/afxresource.h"

namespace ui_test {

namespace {

// All the ids share one image, and the quoted name must match the entry in the file table that
// HostIcons passes along with this script.
constexpr std::string_view kHostScript = R"rc(
1013 ICON "button.xpm"
1014 ICON "button.xpm"
1015 ICON "button.xpm"
1016 ICON "button.xpm"
)rc";

constexpr std::string_view kButtonIcon =
    "/* XPM */\nstatic char* button[] = {\"2 2 1 1\", \"a c #0000FF\", \"aa\", \"aa\"};\n";

}  // namespace

std::map<std::string, double> BeijingColumns() {
  // Tests compare against these exact numbers, so a change here must be followed there: XjDqy
  // 998.6 hPa, for instance, is expected in the grid as 99860.00 Pa.
  return {
      {"JD", 116.47},        {"WD", 39.8},           {"XjDqy", 998.6},      {"DjDqy", 1020.4},
      {"XjKtSwGqWd", 33.5},  {"XjTfSwGqWd", 29.7},   {"XjKtSwSqWd", 26.4},  {"XjKtRPjWd", 29.6},
      {"XjTfSwXdSd", 61.0},  {"XjSwPjFs", 2.1},      {"XjKtDqTmDDj", 5},    {"DjCnSwGqWd", -7.6},
      {"DjTfSwGqWd", -3.6},  {"DjKtSwGqWd", -9.9},   {"ZlYPjXdSd", 44.0},   {"DjSwPjFs", 2.6},
      {"DjSwZdFxPjFs", 4.7}, {"DBMNPJWD", 14.2},     {"DBMZLYPJWD", -5.1},  {"DBMZRYPJWD", 32.4},
      {"DjLfStCxXz_N", 1.0}, {"DjLfStCxXz_NE", 0.7}, {"DjLfStCxXz_E", 0.2}, {"DjLfStCxXz_SE", 0.1},
      {"DjLfStCxXz_S", 0.15}, {"DjLfStCxXz_SW", 0.15}, {"DjLfStCxXz_W", 0.4}, {"DjLfStCxXz_NW", 1.0},
      {"DistrictCode", 3},   {"XjJsRJC", 8.8},       {"ZRYPjXdSd", 78.0},   {"DjKtSwXdSd", 44.0},
  };
}

HostIcons::HostIcons() {
  const AfxResourceFile files[] = {
      {"button.xpm", reinterpret_cast<const unsigned char*>(kButtonIcon.data()), kButtonIcon.size()},
  };
  // A constructor has no result to return, so the outcome and the error text are kept for SetUp to
  // assert on.
  m_bRegistered = AfxRegisterResources(AfxGetInstanceHandle(), "host-icons.rc", kHostScript, files, &m_strError);
}

HostIcons::~HostIcons() { AfxUnregisterResources(AfxGetInstanceHandle()); }

void DialogTest::SetUp() {
  m_database = std::make_unique<vdv_test::TempDatabase>(vdv_test::Backend::SQLite);
  // A fatal failure here skips the test body but not TearDown, which may then find m_icons still
  // null; resetting a null unique_ptr does nothing.
  ASSERT_TRUE(m_database->IsReady());
  m_icons = std::make_unique<HostIcons>();
  ASSERT_TRUE(m_icons->Registered()) << m_icons->Error().GetString();
  ui.Backend().Reset();
}

void DialogTest::TearDown() {
  ui.Backend().Reset();
  m_icons.reset();
  m_database.reset();
}

Catalogue DialogTest::SeedCatalogue() {
  Catalogue c;
  c.china = Db().AddCountry("中国");
  c.usa = Db().AddCountry("美国");
  c.beijingProvince = Db().AddProvince(c.china, "北京");
  c.guangdong = Db().AddProvince(c.china, "广东");
  c.newYorkState = Db().AddProvince(c.usa, "纽约州");
  c.beijing = Db().AddCity(c.beijingProvince, "北京");
  c.guangzhou = Db().AddCity(c.guangdong, "广州");
  c.shenzhen = Db().AddCity(c.guangdong, "深圳");
  c.newYork = Db().AddCity(c.newYorkState, "纽约");
  Db().AddWeather(c.beijing, BeijingColumns());
  Db().AddWeather(c.beijing, {{"JD", 116.28}, {"WD", 39.93}, {"XjDqy", 1000.2}, {"DistrictCode", 3}}, true);
  Db().AddWeather(c.guangzhou, {{"JD", 113.33}, {"WD", 23.17}, {"XjDqy", 1004.0}, {"DistrictCode", 5}});
  Db().AddWeather(c.newYork, {{"JD", -74.0}, {"WD", 40.71}, {"XjDqy", 1013.0}, {"DistrictCode", 3}});
  return c;
}

CQVCountry DialogTest::Country(long long id) {
  CQVCountry record;
  record.ReadData(static_cast<long>(id));
  return record;
}

CQVProvince DialogTest::Province(long long id) {
  CQVProvince record;
  record.ReadData(static_cast<long>(id));
  return record;
}

CQVCity DialogTest::City(long long id) {
  CQVCity record;
  record.ReadData(static_cast<long>(id));
  return record;
}

long long DialogTest::CityId(long long provinceId, const std::string& name) {
  auto rows = Db().Rows("select Id from " + vdv_test::TempDatabase::CityTable() + " where PId=" +
                            std::to_string(provinceId) + " and Name=?",
                        {name});
  // No match gives 0, and several give their negated number (two rows give -2), so a caller's
  // check for an id above 0 catches both. A single row with a NULL id gives -1.
  if (rows.size() != 1 || !rows[0][0]) return rows.empty() ? 0 : -static_cast<long long>(rows.size());
  return std::stoll(*rows[0][0]);
}

long long DialogTest::WeatherRows(long long cityId, bool handbook) {
  return Db().Count(handbook ? vdv_test::TempDatabase::WeatherNewTable() : vdv_test::TempDatabase::WeatherTable(),
                    "CId=" + std::to_string(cityId));
}

double DialogTest::WeatherValue(long long cityId, const std::string& column, bool handbook) {
  return Db().Real("select " + column + " from " +
                   (handbook ? vdv_test::TempDatabase::WeatherNewTable() : vdv_test::TempDatabase::WeatherTable()) +
                   " where CId=" + std::to_string(cityId));
}

void DialogTest::ExpectCleanScript() {
  for (const CString& error : ui.Errors()) ADD_FAILURE() << "script: " << error.GetString();
  // Leftover steps or answers mean that a dialog or message box the test expected never came up.
  EXPECT_EQ(ui.Backend().PendingSteps(), 0u) << "steps left over";
  EXPECT_EQ(ui.Backend().PendingAnswers(), 0u) << "answers left over";
}

std::string DialogTest::Boxes() const {
  std::ostringstream out;
  for (const MessageBoxRecord& box : ui.MessageBoxes()) out << "[" << box.text.GetString() << "] ";
  return out.str();
}

}  // namespace ui_test
