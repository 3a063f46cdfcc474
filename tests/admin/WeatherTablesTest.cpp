// The weather row of a city, and the deletions: their statements in order, their messages, and
// what stays stored when a statement fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AdminTest.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

using namespace admin_test;
using vdv_test::TempDatabase;

namespace {

std::string Id(long long id) { return std::to_string(id); }
Box WarningBox(const std::string& text) { return Box{text, MessageBoxIcon::Warning, {IDOK}}; }

// The deepest nesting of savepoints in a trace, and how many are left open at its end. A
// deletion marks each statement with one and ends it before the next: nested, a province of
// many cities costs the engine more with every statement.
std::pair<int, int> SavepointNesting(const std::vector<std::string>& statements) {
  int open = 0;
  int deepest = 0;
  for (const std::string& sql : statements) {
    if (sql.rfind("savepoint ", 0) == 0) deepest = std::max(deepest, ++open);
    if (sql.rfind("release ", 0) == 0) --open;
  }
  return {deepest, open};
}

class WeatherTablesTest : public AdminTest {
 protected:
  // From now on the database refuses to delete the row with that Id from table.
  void RefuseDelete(const std::string& table, int id) {
    const std::string trigger = "refuse_" + table + "_" + Id(id);
    if (IsSQLite()) {
      ASSERT_TRUE(Db().Exec("create trigger " + trigger + " before delete on " + table + " when old.Id=" + Id(id) +
                            " begin select raise(abort, 'refused by the test'); end"));
    } else {
      ASSERT_TRUE(Db().Exec("create or replace function refuse_delete() returns trigger language plpgsql as "
                            "$$ begin raise exception 'refused by the test'; end $$"));
      ASSERT_TRUE(Db().Exec("create trigger " + trigger + " before delete on " + table +
                            " for each row when (old.Id = " + Id(id) + ") execute function refuse_delete()"));
    }
  }
  // Moves a table aside: statements on its name fail, its rows stay readable under the new name.
  std::string MoveAside(const std::string& table) {
    const std::string kept = table + "_kept";
    EXPECT_TRUE(Db().Exec("alter table " + table + " rename to " + kept));
    return kept;
  }

  long long CitiesWithId(long long id) { return Db().Count(TempDatabase::CityTable(), "Id=" + Id(id)); }
  long long WeatherOf(long long cityId, const std::string& table = TempDatabase::WeatherTable()) {
    return Db().Count(table, "CId=" + Id(cityId));
  }
  long long HandbookOf(long long cityId) { return WeatherOf(cityId, TempDatabase::WeatherNewTable()); }

  static std::string DeleteCityRow(long long id) { return "delete from " + TempDatabase::CityTable() + " where Id=" + Id(id); }
  static std::vector<std::string> DeleteCityStatements(long long id) {
    return {DeleteCityRow(id), "delete from " + TempDatabase::WeatherTable() + " where CId=" + Id(id),
            "delete from " + TempDatabase::WeatherNewTable() + " where CId=" + Id(id),
            "delete from " + ProvenanceTable() + " where CId=" + Id(id)};
  }
  static std::string ProvenanceTable() {
    return CQVDBGlobalSetting::GetGlobalSetting()->GetProvenanceTableName().str();
  }

  // The deleting statements in the order they ran: without the reads of what they are about to
  // delete and the recycle entry that keeps it (RecycleTest looks at those).
  std::vector<std::string> DeletionStatements() const {
    const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    std::vector<std::string> deleting;
    for (const std::string& sql : Statements()) {
      const bool reading = sql.rfind("select ", 0) == 0 && sql.rfind("select 1 from ", 0) != 0;
      const bool recycling = sql.find(settings->GetRecycleTableName().str() + " (") != std::string::npos ||
                             sql.find(settings->GetRecycleRowTableName().str() + " (") != std::string::npos;
      if (!reading && !recycling) deleting.push_back(sql);
    }
    return deleting;
  }
};

// --- GetWeatherOfCity -------------------------------------------------------------------------

TEST_P(WeatherTablesTest, NonPositiveCityIdRunsNoQueryAndResetsTheRecord) {
  CVODiduvorDataAdmin admin;
  for (long cityId : {0L, -5L}) {
    SCOPED_TRACE(cityId);
    CVODiduvor weather;
    weather.CId = 9;
    weather.DjDqy = 5.0;
    weather.DistrictCode = 4;
    weather.CityName = "旧值";
    TraceStatements();
    EXPECT_EQ(admin.GetWeatherOfCity(weather, cityId, 0), 1);
    EXPECT_TRUE(Statements().empty());
    EXPECT_EQ(weather.CId, 0);
    EXPECT_EQ(weather.DjDqy, 0.0);
    EXPECT_EQ(weather.DistrictCode, CVODiduvor().DistrictCode);
    EXPECT_TRUE(weather.CityName.IsEmpty());
  }
}

TEST_P(WeatherTablesTest, SelectorChoosesTheTable) {
  const long long both = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "广东"), "广州");
  const long long designOnly = Db().AddCity(Db().AddProvince(Db().AddCountry("日本"), "东京都"), "东京");
  Db().AddWeather(both, {{"DjDqy", 1013.25}, {"ZlYPjXdSd", 65.0}, {"DistrictCode", 5}});
  Db().AddWeather(both, {{"DjDqy", 900.0}, {"ZlYPjXdSd", 40.0}, {"DistrictCode", 4}}, true);
  Db().AddWeather(designOnly, {{"DjDqy", 1000.0}});

  struct Case {
    long long city;
    int selector;
    double winterPressurePa;
    double coldestMonthHumidity;  // fraction
    long cityIdRead;              // 0: the record kept its defaults
  };
  const Case cases[] = {
      {both, 0, 101325.0, 0.65, static_cast<long>(both)},
      {both, 1, 90000.0, 0.40, static_cast<long>(both)},
      {both, 7, 90000.0, 0.40, static_cast<long>(both)},  // any non-zero selector: the handbook
      {designOnly, 1, 0.0, 0.0, 0},                      // no handbook row: defaults
  };
  CVODiduvorDataAdmin admin;
  for (const Case& c : cases) {
    SCOPED_TRACE("city " + Id(c.city) + ", selector " + std::to_string(c.selector));
    CVODiduvor weather;
    weather.DjDqy = 1.0;  // left over from an earlier city
    EXPECT_EQ(admin.GetWeatherOfCity(weather, static_cast<long>(c.city), c.selector), 1);
    EXPECT_DOUBLE_EQ(weather.DjDqy, c.winterPressurePa);
    EXPECT_DOUBLE_EQ(weather.ZlYPjXdSd, c.coldestMonthHumidity);
    EXPECT_EQ(weather.CId, c.cityIdRead);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_P(WeatherTablesTest, MissingWeatherTableLeavesTheDefaultsSilently) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "广东"), "广州");
  Db().AddWeather(city, {{"DjDqy", 1013.25}}, true);
  MoveAside(TempDatabase::WeatherNewTable());
  CVODiduvorDataAdmin admin;
  CVODiduvor weather;
  weather.DjDqy = 1.0;
  EXPECT_EQ(admin.GetWeatherOfCity(weather, static_cast<long>(city), 1), 1);
  EXPECT_EQ(weather.DjDqy, 0.0);
  EXPECT_EQ(weather.CId, 0);
  EXPECT_TRUE(Boxes().empty());
}

// --- DeleteWeatherofCity ----------------------------------------------------------------------

TEST_P(WeatherTablesTest, DeletingACityRemovesItsRowsInBothWeatherTables) {
  const long long province = Db().AddProvince(Db().AddCountry("中国"), "广东");
  const long long city = Db().AddCity(province, "广州");
  const long long neighbour = Db().AddCity(province, "佛山");
  for (long long id : {city, neighbour}) {
    Db().AddWeather(id);
    Db().AddWeather(id, {}, true);
  }
  CVODiduvorDataAdmin admin;
  CQVCity key = CityKey("", static_cast<int>(city));
  TraceStatements();
  EXPECT_EQ(admin.DeleteWeatherofCity(key), 1);
  EXPECT_EQ(DeletionStatements(), DeleteCityStatements(city));
  EXPECT_EQ(CitiesWithId(city), 0);
  EXPECT_EQ(WeatherOf(city), 0);
  EXPECT_EQ(HandbookOf(city), 0);
  EXPECT_EQ(CitiesWithId(neighbour), 1);
  EXPECT_EQ(WeatherOf(neighbour), 1);
  EXPECT_EQ(HandbookOf(neighbour), 1);
  EXPECT_TRUE(Boxes().empty());
}

// Each failing statement names its table; the statements before it stay done, none runs after it.
TEST_P(WeatherTablesTest, FailingCityStatementStopsWithItsTableNamed) {
  enum class Break { CityRow, DesignTable, HandbookTable };
  struct Case {
    const char* what;
    Break broken;
    std::string failingTable;
    std::size_t statementsRun;
    long long cityRows, designRows, handbookRows;  // left afterwards
  };
  const Case cases[] = {
      {"the city row is refused", Break::CityRow, TempDatabase::CityTable(), 1, 1, 1, 1},
      {"the design-code table is missing", Break::DesignTable, TempDatabase::WeatherTable(), 2, 0, 1, 1},
      {"the handbook table is missing", Break::HandbookTable, TempDatabase::WeatherNewTable(), 3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry(c.what), "省"), "城");
    Db().AddWeather(city);
    Db().AddWeather(city, {}, true);
    std::string designTable = TempDatabase::WeatherTable();
    std::string handbookTable = TempDatabase::WeatherNewTable();
    if (c.broken == Break::CityRow) RefuseDelete(TempDatabase::CityTable(), static_cast<int>(city));
    if (c.broken == Break::DesignTable) designTable = MoveAside(designTable);
    if (c.broken == Break::HandbookTable) handbookTable = MoveAside(handbookTable);

    Ui().Reset();
    CVODiduvorDataAdmin admin;
    CQVCity key = CityKey("城", static_cast<int>(city));
    TraceStatements();
    EXPECT_EQ(admin.DeleteWeatherofCity(key), 0);
    const std::vector<std::string> all = DeleteCityStatements(city);
    EXPECT_EQ(DeletionStatements(), std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.statementsRun)));
    EXPECT_EQ(Boxes(), std::vector<Box>{DeleteErrorBox(c.failingTable)});
    EXPECT_EQ(CitiesWithId(city), c.cityRows);
    EXPECT_EQ(WeatherOf(city, designTable), c.designRows);
    EXPECT_EQ(WeatherOf(city, handbookTable), c.handbookRows);

    // Put the table back for the next case.
    if (c.broken == Break::DesignTable) {
      ASSERT_TRUE(Db().Exec("alter table " + designTable + " rename to " + TempDatabase::WeatherTable()));
    }
    if (c.broken == Break::HandbookTable) {
      ASSERT_TRUE(Db().Exec("alter table " + handbookTable + " rename to " + TempDatabase::WeatherNewTable()));
    }
  }
}

// A deletion holds the writer lock for all of its statements, so that no other writer's look-up
// and write can straddle it, and tells its failures only once the lock is released: a box open
// under the lock would stop every other writer until it is answered.
TEST_P(WeatherTablesTest, ADeletionRunsInOneWriteTransactionAndTellsItsFailuresAfterIt) {
  const long long city = Db().AddCity(Db().AddProvince(Db().AddCountry("中国"), "省"), "城");
  Db().AddWeather(city);
  const std::string handbookTable = MoveAside(TempDatabase::WeatherNewTable());
  Ui().Reset();
  CVODiduvorDataAdmin admin;
  CQVCity key = CityKey("城", static_cast<int>(city));
  std::vector<std::string> all;
  std::size_t boxesAtCommit = 99;
  Ostrel::SetStatementObserver([&](std::string_view sql) {
    all.emplace_back(sql);
    if (sql == "commit") boxesAtCommit = AfxGetHeadlessBackend().MessageBoxes().size();
  });
  EXPECT_EQ(admin.DeleteWeatherofCity(key), 0);
  Ostrel::SetStatementObserver({});
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().rfind("begin", 0), 0u) << all.front();
  EXPECT_EQ(all.back(), "commit");
  EXPECT_EQ(boxesAtCommit, 0u) << "the failure was told while the writer lock was held";
  EXPECT_EQ(SavepointNesting(all), std::make_pair(1, 0)) << "a failed step is undone and ended too";
  EXPECT_EQ(Boxes(), std::vector<Box>{DeleteErrorBox(TempDatabase::WeatherNewTable())});
  EXPECT_EQ(CitiesWithId(city), 0) << "what succeeded before the failure stays done";
  EXPECT_EQ(WeatherOf(city, TempDatabase::WeatherTable()), 0);
  ASSERT_TRUE(Db().Exec("alter table " + handbookTable + " rename to " + TempDatabase::WeatherNewTable()));
}

TEST_P(WeatherTablesTest, ReadOnlyDatabaseLosesNothing) {
  if (!IsSQLite()) GTEST_SKIP() << "a read-only connection is a SQLite file opened with mode=ro";
  Db().AddCountry("空国");
  const long long country = Db().AddCountry("中国");
  const long long province = Db().AddProvince(country, "广东");
  const long long city = Db().AddCity(province, "广州");
  Db().AddWeather(city);
  Db().AddWeather(city, {}, true);
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  ASSERT_TRUE(settings->SetConnectionUri(CString(Db().Uri() + "?mode=ro")));

  CVODiduvorDataAdmin admin;
  ASSERT_EQ(Dump(admin.GetCityNodes(1)),
            "*全部地区*(-1){空国(1) 中国(" + Id(country) + "){广东(" + Id(province) + ")-{广州(" + Id(city) + ")}}}");
  CQVCountry countryKey = CountryKey("中国", static_cast<int>(country));
  CQVCountry emptyCountry = CountryKey("空国", 1);
  CQVProvince provinceKey = ProvinceKey("广东", static_cast<int>(province));
  CQVCity cityKey = CityKey("广州", static_cast<int>(city));
  EXPECT_EQ(admin.DeleteWeatherofCity(cityKey), 0);
  EXPECT_EQ(admin.DeleteWeatherOfProvince(countryKey, provinceKey), 0);
  EXPECT_EQ(admin.DeleteCountry(emptyCountry), 0);
  // Each deletion stops at its first statement, which every other would fail as well, and says
  // once that nothing was deleted, and why.
  const Box readOnly = ErrorBox("无法写入数据库，未删除任何数据！");
  EXPECT_EQ(Boxes(), (std::vector<Box>{readOnly, readOnly, readOnly}));
  for (const std::string& reason : Reasons())
    EXPECT_EQ(reason, "原因：数据库对当前用户是只读的（attempt to write a readonly database）");
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable()), 2);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable()), 1);
  EXPECT_EQ(CitiesWithId(city), 1);
  EXPECT_EQ(WeatherOf(city), 1);
  EXPECT_EQ(HandbookOf(city), 1);
}

// --- DeleteWeatherOfProvince ------------------------------------------------------------------

class ProvinceDeletionTest : public WeatherTablesTest {
 protected:
  // Country 1 with province 10 (cities 101 to 103, inserted out of order) and province 11 (city
  // 110); every city has a row in both weather tables.
  void SetUp() override {
    WeatherTablesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Country(1, "中国");
    Province(10, 1, "广东");
    Province(11, 1, "湖南");
    for (int city : {103, 101, 102}) City(city, 10, "城" + Id(city));
    City(110, 11, "长沙");
    for (long long city : kCities) {
      Db().AddWeather(city);
      Db().AddWeather(city, {}, true);
    }
  }
  static constexpr long long kCities[] = {101, 102, 103, 110};
  std::string DeleteProvinceRow(int id) const {
    return "delete from " + TempDatabase::ProvinceTable() + " where Id=" + Id(id) + " and not exists (select 1 from " +
           TempDatabase::CityTable() + " where PId=" + Id(id) + ")";
  }
  void ExpectCityGone(long long city, bool gone) {
    SCOPED_TRACE("city " + Id(city));
    const long long left = gone ? 0 : 1;
    EXPECT_EQ(CitiesWithId(city), left);
    EXPECT_EQ(WeatherOf(city), left);
    EXPECT_EQ(HandbookOf(city), left);
  }

  void ExpectProvinceKeptWith(long long city) {
    EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
    ExpectCityGone(city, false);
    // No city is left without its province.
    EXPECT_EQ(Db().Count(TempDatabase::CityTable(), "PId not in (select Id from " + TempDatabase::ProvinceTable() + ")"), 0);
  }
  const Box kProvinceKept = WarningBox("省份 [广东] 中还有城市，未删除该省份！");

  CVODiduvorDataAdmin m_admin;
  CQVCountry m_country = CountryKey("中国", 1);
};

// The province's cities are the tree's: they go in one statement per table, then the province.
TEST_P(ProvinceDeletionTest, TheTreesCitiesTogetherThenTheProvince) {
  const std::string before = Dump(m_admin.GetCityNodes(1));
  CQVProvince province = ProvinceKey("广东", 10);
  TraceStatements();
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 1);

  std::vector<std::string> expected = QuickCheckStatements();
  const std::string cities = " where CId in (select Id from " + TempDatabase::CityTable() + " where PId=10)";
  for (const std::string& table : {TempDatabase::WeatherTable(), TempDatabase::WeatherNewTable(), ProvenanceTable()})
    expected.push_back("delete from " + table + cities);
  expected.push_back("delete from " + TempDatabase::CityTable() + " where PId=10");
  expected.push_back(DeleteProvinceRow(10));
  EXPECT_EQ(DeletionStatements(), expected);
  EXPECT_EQ(SavepointNesting(AllStatements()), std::make_pair(1, 0));
  for (long long city : {101, 102, 103}) ExpectCityGone(city, true);
  ExpectCityGone(110, false);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 0);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=11"), 1);
  EXPECT_TRUE(Boxes().empty());
  // The tree is a snapshot until the next rebuild.
  EXPECT_EQ(Dump(m_admin.GetCityNodes(0)), before);
}

// A city of the tree that another writer deleted since: the province's cities are not the tree's,
// so they go city by city, in ascending id, as the tree holds them; the province goes too.
TEST_P(ProvinceDeletionTest, ACityGoneSinceTheBuildLeavesTheOthersToGoOneByOne) {
  m_admin.GetCityNodes(1);
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::CityTable() + " where Id=102"));
  CQVProvince province = ProvinceKey("广东", 10);
  TraceStatements();
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 1);
  std::vector<std::string> expected = QuickCheckStatements();
  for (long long city : {101, 102, 103}) {
    for (const std::string& statement : DeleteCityStatements(city)) expected.push_back(statement);
  }
  expected.push_back(DeleteProvinceRow(10));
  EXPECT_EQ(DeletionStatements(), expected);
  EXPECT_TRUE(Boxes().empty());
  for (long long city : {101, 102, 103}) ExpectCityGone(city, true);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 0);
}

// A city that the tree does not hold (another writer added it after the build, or no tree was
// built) keeps its province: the tree's cities go, the province row and that city stay, and the
// user is told. Without this the city would outlive its province, out of the tree, and every later
// build would report it lost.
TEST_P(ProvinceDeletionTest, CityAddedAfterTheBuildKeepsItsProvince) {
  m_admin.GetCityNodes(1);
  const long long added = Db().AddCity(10, "后来的城");  // on the test's own connection: another writer
  Db().AddWeather(added);
  Db().AddWeather(added, {}, true);
  CQVProvince province = ProvinceKey("广东", 10);
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{kProvinceKept});
  for (long long city : {101, 102, 103}) ExpectCityGone(city, true);
  ExpectProvinceKeptWith(added);
}

TEST_P(ProvinceDeletionTest, ProvinceWithoutNodeKeepsItsRowAndCities) {
  CQVProvince province = ProvinceKey("广东", 10);
  TraceStatements();
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 0);  // no tree built
  std::vector<std::string> expected = QuickCheckStatements();
  expected.push_back(DeleteProvinceRow(10));
  expected.push_back("select 1 from " + TempDatabase::ProvinceTable() + " where Id=10");  // deleted, or kept?
  EXPECT_EQ(DeletionStatements(), expected);
  EXPECT_EQ(Boxes(), std::vector<Box>{kProvinceKept});
  for (long long city : kCities) ExpectCityGone(city, false);
  ExpectProvinceKeptWith(101);
}

// Another program holds the writer lock while it adds a city to the province: the deletion waits
// the busy timeout, then runs none of its statements and says so. Run alone, the statements would
// not wait for that writer on a server, and the province would go while its new city is added.
TEST_P(ProvinceDeletionTest, WriterLockHeldElsewhereDeletesNothing) {
  m_admin.GetCityNodes(1);
  Ostrel::CADODatabase* settingsDb = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
  settingsDb->SetBusyTimeout(200);  // ms
  {
    Ostrel::CADODatabase other;
    ASSERT_TRUE(other.Open(CString(Db().Uri())));
    ASSERT_TRUE(other.BeginTrans()) << other.LastErrorText().GetString();
    ASSERT_TRUE(other.RunStatement(CString("insert into " + TempDatabase::CityTable() + " (Id, PId, Name) values (150, 10, '后来的城')")));
    ASSERT_GE(other.GetAffectedRows(), 1);
    CQVProvince province = ProvinceKey("广东", 10);
    EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 0);
    ASSERT_TRUE(other.CommitTrans()) << other.LastErrorText().GetString();
  }
  settingsDb->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorBox("数据库正被其他程序写入，未删除任何数据！")});
  // Who holds it: the server names the connection; a SQLite lock of this very process (the test's
  // other connection) is another connection's.
  const std::string holder = IsSQLite() ? "another connection" : "the connection of the user ";
  EXPECT_EQ(Reasons()[0].rfind("原因：另一个连接持有数据库的写入锁，等待超时（database is locked: " + holder, 0), 0u) << Reasons()[0];
  for (long long city : kCities) ExpectCityGone(city, false);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
  EXPECT_EQ(CitiesWithId(150), 1);
}

// The deletion's transaction is lost on the way (the server's connection drops at city 102), or
// its commit is refused: nothing was deleted, and the user is told that once, not by a box for
// each statement after the loss (45,000 for a province of 60,000 cities) nor by "删除成功！".
TEST_P(ProvinceDeletionTest, ALostTransactionDeletesNothingAndSaysSoOnce) {
  if (IsSQLite()) GTEST_SKIP() << "a transaction lost on the way, or refused at its commit, is made with server triggers";
  const std::string city = TempDatabase::CityTable();
  struct Case {
    const char* name;
    std::string trigger;  // a trigger on the city table, for the function below
    std::string body;
  };
  const Case cases[] = {
      {"the connection drops at city 102",
       "create trigger vdv_lose before delete on " + city + " for each row when (old.Id = 102) execute function vdv_lose()",
       "begin perform pg_terminate_backend(pg_backend_pid()); return old; end"},
      {"the commit is refused",
       "create constraint trigger vdv_lose after delete on " + city +
           " deferrable initially deferred for each row when (old.Id = 102) execute function vdv_lose()",
       "begin raise exception 'refused at the commit by the test'; end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Db().Exec("create or replace function vdv_lose() returns trigger language plpgsql as $$ " + c.body + " $$"));
    ASSERT_TRUE(Db().Exec("drop trigger if exists vdv_lose on " + city));
    ASSERT_TRUE(Db().Exec(c.trigger));
    ASSERT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString(Db().Uri())), 1);  // a live connection
    CVODiduvorDataAdmin admin;
    admin.GetCityNodes(1);
    Ui().Reset();
    CQVProvince province = ProvinceKey("广东", 10);
    EXPECT_EQ(admin.DeleteWeatherOfProvince(m_country, province), 0);
    EXPECT_EQ(Boxes(), std::vector<Box>{ErrorBox("数据库操作中断，未删除任何数据！")});
    for (long long kept : kCities) ExpectCityGone(kept, false);
    EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
  }
}

// The cities deleted are those of the province given by id, also where a sibling has its name.
TEST_P(ProvinceDeletionTest, SiblingWithTheSameNameKeepsItsCities) {
  ASSERT_TRUE(Db().Exec("update " + TempDatabase::ProvinceTable() + " set Name='广东' where Id=11"));
  m_admin.GetCityNodes(1);
  CQVProvince second = ProvinceKey("广东", 11);
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, second), 1);
  ExpectCityGone(110, true);
  for (long long city : {101, 102, 103}) ExpectCityGone(city, false);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=11"), 0);
}

// The tree's cities together are one step: its weather rows go first, then the city rows, which
// the refused city fails. The step is undone alone (a rollback to its savepoint) on both engines:
// on SQLite, where the failed statement leaves the transaction open, the step's deleted weather
// rows would otherwise stay deleted with the city kept; on PostgreSQL the transaction would be
// lost. Then the cities go one by one.
TEST_P(ProvinceDeletionTest, FailingCityIsToldAndTheOthersGoOn) {
  m_admin.GetCityNodes(1);
  RefuseDelete(TempDatabase::CityTable(), 102);
  CQVProvince province = ProvinceKey("广东", 10);
  TraceStatements();
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 0);
  const std::vector<std::string>& all = AllStatements();
  EXPECT_EQ(std::count(all.begin(), all.end(), "rollback to savepoint vdv_delete_step"), 2)
      << "the step of the cities together, then the refused city's own";
  EXPECT_EQ(Boxes(), (std::vector<Box>{DeleteErrorBox(TempDatabase::CityTable()), kProvinceKept}));
  ExpectCityGone(101, true);
  ExpectCityGone(103, true);
  ExpectProvinceKeptWith(102);  // the city that stays keeps its province, and its weather rows
}

TEST_P(ProvinceDeletionTest, FailingProvinceRowShowsAPlainMessage) {
  m_admin.GetCityNodes(1);
  RefuseDelete(TempDatabase::ProvinceTable(), 10);
  CQVProvince province = ProvinceKey("广东", 10);
  EXPECT_EQ(m_admin.DeleteWeatherOfProvince(m_country, province), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{PlainBox("删除表 \"" + TempDatabase::ProvinceTable() + "\" 时出错!")});
  // Not a transaction: the cities deleted before stay deleted.
  for (long long city : {101, 102, 103}) ExpectCityGone(city, true);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
}

// --- DeleteCountry ----------------------------------------------------------------------------

TEST_P(WeatherTablesTest, DeletingACountryDeletesThatRowAlone) {
  Country(1, "中国");
  Country(2, "日本");
  Province(10, 1, "广东");
  CVODiduvorDataAdmin admin;
  CQVCountry japan = CountryKey("", 2);
  TraceStatements();
  EXPECT_EQ(admin.DeleteCountry(japan), 1);
  std::vector<std::string> expected = QuickCheckStatements();
  expected.push_back("delete from " + TempDatabase::CountryTable() + " where Id=2 and not exists (select 1 from " +
                     TempDatabase::ProvinceTable() + " where CId=2)");
  EXPECT_EQ(DeletionStatements(), expected);
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=2"), 0);
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=1"), 1);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "Id=10"), 1);
  EXPECT_TRUE(Boxes().empty());
}

// The manager refuses a country whose tree item has provinces; one that another writer added after
// the build keeps the country too, so that no province outlives it.
TEST_P(WeatherTablesTest, CountryWithAProvinceIsKeptAndTheUserTold) {
  Country(2, "日本");
  CVODiduvorDataAdmin admin;
  admin.GetCityNodes(1);
  Province(20, 2, "东京都");
  CQVCountry japan = CountryKey("日本", 2);
  EXPECT_EQ(admin.DeleteCountry(japan), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{WarningBox("请先删除该国家所属省份的气象资料！")});
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=2"), 1);
  EXPECT_EQ(Db().Count(TempDatabase::ProvinceTable(), "CId=2"), 1);
}

// A row that another writer deleted first is gone, as the user asked: no message.
TEST_P(WeatherTablesTest, RowAlreadyDeletedCountsAsDeleted) {
  Country(2, "日本");
  Province(20, 2, "东京都");
  CVODiduvorDataAdmin admin;
  CQVCountry japan = CountryKey("日本", 2);
  CQVProvince tokyo = ProvinceKey("东京都", 20);
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::ProvinceTable() + " where Id=20"));
  ASSERT_TRUE(Db().Exec("delete from " + TempDatabase::CountryTable() + " where Id=2"));
  EXPECT_EQ(admin.DeleteWeatherOfProvince(japan, tokyo), 1);
  EXPECT_EQ(admin.DeleteCountry(japan), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_P(WeatherTablesTest, FailingCountryRowIsToldWithTheErrorIcon) {
  Country(1, "中国");
  RefuseDelete(TempDatabase::CountryTable(), 1);
  CVODiduvorDataAdmin admin;
  CQVCountry china = CountryKey("中国", 1);
  EXPECT_EQ(admin.DeleteCountry(china), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{DeleteErrorBox(TempDatabase::CountryTable())});
  EXPECT_EQ(Db().Count(TempDatabase::CountryTable(), "Id=1"), 1);
}

VDV_INSTANTIATE_BACKENDS(WeatherTablesTest);
VDV_INSTANTIATE_BACKENDS(ProvinceDeletionTest);

}  // namespace
