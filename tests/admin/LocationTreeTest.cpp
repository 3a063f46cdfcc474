// The location tree: its shape and order, orphans and their messages, failed queries, rebuilds,
// and finding nodes by name before id.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AdminTest.h"

using namespace admin_test;

namespace {

class LocationTreeTest : public AdminTest {};

TEST_P(LocationTreeTest, EmptyCountryTableGivesTheRootAlone) {
  CVODiduvorDataAdmin admin;
  Node* root = admin.GetCityNodes(0);  // no tree yet: built
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Dump(root), "*全部地区*(-1)");
  EXPECT_EQ(root->Parent, nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_P(LocationTreeTest, CountriesWithoutProvinces) {
  Country(5, "乙");
  Country(2, "甲");
  Country(9, "丙");
  CVODiduvorDataAdmin admin;
  EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){甲(2) 乙(5) 丙(9)}");
  EXPECT_TRUE(Boxes().empty());
}

// Rows inserted out of order come out in ascending id under their parents; provinces collapsed.
TEST_P(LocationTreeTest, ChildrenInAscendingIdOrderAtEveryLevel) {
  Country(2, "美国");
  Country(1, "中国");
  Province(30, 1, "湖南");
  Province(10, 2, "加州");
  Province(20, 1, "广东");
  City(300, 20, "佛山");
  City(100, 10, "洛杉矶");
  City(200, 20, "广州");
  City(150, 30, "长沙");
  City(120, 10, "旧金山");
  CVODiduvorDataAdmin admin;
  EXPECT_EQ(Dump(admin.GetCityNodes(1)),
            "*全部地区*(-1){中国(1){广东(20)-{广州(200) 佛山(300)} 湖南(30)-{长沙(150)}} "
            "美国(2){加州(10)-{洛杉矶(100) 旧金山(120)}}}");
  EXPECT_TRUE(Boxes().empty());
}

TEST_P(LocationTreeTest, RebuildFlag) {
  Country(1, "中国");
  CVODiduvorDataAdmin admin;
  Node* first = admin.GetCityNodes(0);
  EXPECT_EQ(admin.GetCityNodes(0), first);
  Country(2, "日本");
  // The tree is a snapshot: flag 0 keeps it, flag 1 reads the tables again.
  EXPECT_EQ(Dump(admin.GetCityNodes(0)), "*全部地区*(-1){中国(1)}");
  EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(1) 日本(2)}");
  EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(1) 日本(2)}");
}

// Provinces of countries 0 (first row of the query) and 9 (two of them) have no country; cities of province
// 77 (no row), of 91 (its country missing) and of 5 (country 0) have no province node. Each
// message comes once per missing parent id, in query order, and the build goes on.
TEST_P(LocationTreeTest, OrphansAreLeftOutWithOneMessagePerMissingParent) {
  Country(3, "中国");
  Province(31, 3, "广东");
  Province(32, 3, "湖南");
  Province(91, 9, "孤省");
  Province(92, 9, "孤省二");
  Province(5, 0, "零省");
  City(311, 31, "广州");
  City(911, 91, "孤城一");
  City(912, 91, "孤城二");
  City(777, 77, "无省一");
  City(778, 77, "无省二");
  City(5001, 5, "零城");
  CVODiduvorDataAdmin admin;
  EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(3){广东(31)-{广州(311)} 湖南(32)-}}");
  // Provinces by CId: 0, 3, 3, 9, 9. Cities by PId: 5, 31, 77, 77, 91, 91.
  EXPECT_EQ(Boxes(), (std::vector<Box>{kCountryLost, kCountryLost, kProvinceLost, kProvinceLost, kProvinceLost}));
}

// A query that cannot run ends the build with the levels built so far, without a message.
struct BrokenTable {
  const char* name;
  std::function<std::string()> table;
  const char* tree;
};

TEST_P(LocationTreeTest, FailedQueryKeepsTheLevelsBuiltSoFar) {
  const BrokenTable cases[] = {
      {"city", vdv_test::TempDatabase::CityTable, "*全部地区*(-1){中国(1){广东(10)-}}"},
      {"province", vdv_test::TempDatabase::ProvinceTable, "*全部地区*(-1){中国(1)}"},
      {"country", vdv_test::TempDatabase::CountryTable, "*全部地区*(-1)"},
  };
  Country(1, "中国");
  Province(10, 1, "广东");
  City(100, 10, "广州");
  CVODiduvorDataAdmin admin;
  ASSERT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(1){广东(10)-{广州(100)}}}");
  // Each case breaks one more table, from the bottom level up.
  for (const BrokenTable& broken : cases) {
    SCOPED_TRACE(broken.name);
    ASSERT_TRUE(Db().Exec("alter table " + broken.table() + " rename to broken_" + broken.name));
    EXPECT_EQ(Dump(admin.GetCityNodes(1)), broken.tree);
  }
  EXPECT_TRUE(Boxes().empty());
}

// The same when the query cannot even be prepared, on a connection that never saw the table:
// the levels above the failed one are there.
TEST_P(LocationTreeTest, AQueryThatCannotBePreparedKeepsTheLevelsAboveIt) {
  Country(1, "中国");
  Province(10, 1, "广东");
  City(100, 10, "广州");
  ASSERT_TRUE(Db().Exec("alter table " + vdv_test::TempDatabase::CityTable() + " rename to broken_city"));
  // A new connection, which reads the tables as they are now (no statement of it can run again).
  CQVDBGlobalSetting::GetGlobalSetting()->SetIntent(CQVDBGlobalSetting::Intent::Read);
  ASSERT_TRUE(CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString(Db().Uri())));
  {
    CVODiduvorDataAdmin admin;
    EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(1){广东(10)-}}");
  }
  ASSERT_TRUE(Db().Exec("alter table " + vdv_test::TempDatabase::ProvinceTable() + " rename to broken_province"));
  ASSERT_TRUE(CQVDBGlobalSetting::GetGlobalSetting()->SetConnectionUri(CString(Db().Uri())));
  CVODiduvorDataAdmin admin;
  EXPECT_EQ(Dump(admin.GetCityNodes(1)), "*全部地区*(-1){中国(1)}");
  EXPECT_TRUE(Boxes().empty());
}

// Two provinces of one country with one name, and a country without a name: every row hangs
// under the parent its id names.
TEST_P(LocationTreeTest, RowsAttachToTheirParentByIdWhereNamesRepeatOrAreEmpty) {
  Country(1, "");
  Country(2, "中国");
  Province(10, 1, "无名国的省");
  Province(20, 2, "新区");
  Province(21, 2, "新区");
  City(200, 20, "甲");
  City(210, 21, "乙");
  City(211, 21, "丙");
  CVODiduvorDataAdmin admin;
  EXPECT_EQ(Dump(admin.GetCityNodes(1)),
            "*全部地区*(-1){(1){无名国的省(10)-} 中国(2){新区(20)-{甲(200)} 新区(21)-{乙(210) 丙(211)}}}");
  EXPECT_TRUE(Boxes().empty());
}

// The build reads each level once: no read per province or per run of cities.
TEST_P(LocationTreeTest, BuildRunsAsManyStatementsForAnySizeOfCatalogue) {
  auto statementsOfBuild = [&] {
    CVODiduvorDataAdmin admin;
    TraceStatements();
    admin.GetCityNodes(1);
    Ostrel::SetStatementObserver({});
    return Statements();
  };
  Country(1, "中国");
  Province(10, 1, "省");
  City(100, 10, "城");
  const std::vector<std::string> small = statementsOfBuild();
  for (int i = 1; i < 30; ++i) {
    Province(10 + i, 1, "省" + std::to_string(i));
    City(100 + i, 10 + i, "城");
  }
  const std::vector<std::string> larger = statementsOfBuild();
  EXPECT_EQ(larger, small);
  EXPECT_EQ(small.size(), 3u);
}

class FindNodeTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Country(1, "中国");
    Country(2, "美国");
    Province(10, 1, "广东");
    Province(11, 1, "广东");  // same name, larger id
    Province(12, 1, "湖南");
    Province(20, 2, "加州");
    City(100, 10, "广州");
    City(101, 10, "佛山");
    City(110, 11, "新城");
    City(120, 12, "长沙");
    m_admin.GetCityNodes(1);
  }
  CVODiduvorDataAdmin m_admin;
};

struct FindCase {
  const char* what;
  CQVCountry country;
  CQVProvince province;
  CQVCity city;
  long expected;  // node id; 0: none
};

long IdOf(const Node* node) { return node ? node->NodeId : 0; }

TEST_P(FindNodeTest, CountryByNameBeforeIdForEachChild) {
  const FindCase cases[] = {
      {"by name", CountryKey("中国", 0), {}, {}, 1},
      {"empty name: by id", CountryKey("", 2), {}, {}, 2},
      {"name of the first, id of the second", CountryKey("中国", 2), {}, {}, 1},
      // The first child's id matches before the second child's name is tested.
      {"name of the second, id of the first", CountryKey("美国", 1), {}, {}, 1},
      {"the root is never found", CountryKey("*全部地区*", -1), {}, {}, 0},
      {"unknown", CountryKey("日本", 99), {}, {}, 0},
  };
  for (FindCase c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdOf(m_admin.FindCountryNode(c.country)), c.expected);
  }
}

TEST_P(FindNodeTest, ProvinceWithinItsCountry) {
  const FindCase cases[] = {
      {"shared name: the smaller id, whatever the key's id", CountryKey("中国", 1), ProvinceKey("广东", 11), {}, 10},
      {"empty name: by id", CountryKey("中国", 1), ProvinceKey("", 11), {}, 11},
      {"country found by id", CountryKey("", 1), ProvinceKey("湖南", 0), {}, 12},
      {"a province of another country", CountryKey("美国", 2), ProvinceKey("广东", 10), {}, 0},
      {"no such country", CountryKey("日本", 99), ProvinceKey("广东", 10), {}, 0},
  };
  for (FindCase c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdOf(m_admin.FindProvinceNode(c.country, c.province)), c.expected);
  }
}

TEST_P(FindNodeTest, CityWithinItsProvince) {
  const FindCase cases[] = {
      {"by name", CountryKey("中国", 1), ProvinceKey("湖南", 12), CityKey("长沙", 0), 120},
      {"by id", CountryKey("中国", 1), ProvinceKey("广东", 10), CityKey("", 101), 101},
      // The shared province name finds province 10, so the cities of 11 are out of reach by name.
      {"under the first of two same-named provinces", CountryKey("中国", 1), ProvinceKey("广东", 11),
       CityKey("新城", 0), 0},
      {"a city of another province", CountryKey("中国", 1), ProvinceKey("广东", 10), CityKey("长沙", 0), 0},
      {"no such province", CountryKey("中国", 1), ProvinceKey("海南", 99), CityKey("广州", 100), 0},
  };
  for (FindCase c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IdOf(m_admin.FindCityNode(c.country, c.province, c.city)), c.expected);
  }
}

TEST_P(FindNodeTest, NothingIsFoundWithoutATree) {
  CVODiduvorDataAdmin fresh;
  CQVCountry country = CountryKey("中国", 1);
  CQVProvince province = ProvinceKey("广东", 10);
  CQVCity city = CityKey("广州", 100);
  EXPECT_EQ(fresh.FindCountryNode(country), nullptr);
  EXPECT_EQ(fresh.FindProvinceNode(country, province), nullptr);
  EXPECT_EQ(fresh.FindCityNode(country, province, city), nullptr);
}

TEST_P(FindNodeTest, FoundNodesBelongToTheTree) {
  CQVCountry country = CountryKey("中国", 0);
  CQVProvince province = ProvinceKey("广东", 0);
  CQVCity city = CityKey("佛山", 0);
  Node* root = m_admin.GetCityNodes(0);
  Node* cityNode = m_admin.FindCityNode(country, province, city);
  ASSERT_NE(cityNode, nullptr);
  EXPECT_EQ(cityNode->Parent, m_admin.FindProvinceNode(country, province));
  EXPECT_EQ(cityNode->Parent->Parent, m_admin.FindCountryNode(country));
  EXPECT_EQ(cityNode->Parent->Parent->Parent, root);
}

VDV_INSTANTIATE_BACKENDS(LocationTreeTest);
VDV_INSTANTIATE_BACKENDS(FindNodeTest);

}  // namespace
