// A value nobody gave is not 0: the tables hold no value there, export leaves the cell empty and
// show prints null; a stored cell that does not read is never written over or handed on.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/RunCommand.h"
#include "support/BackendTest.h"

namespace {

using hosttest::CommandResult;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

class MissingValues : public vdv_test::BackendTest {
 protected:
  CommandResult Run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--db", Db().Uri()});
    return hosttest::RunVodiduvor(args, {}, input);
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = Db().Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  Rows WeatherRows() {
    return Db().Rows("select CId, DistrictCode, XjDqy, DjDqy, XjJsRJC, DjLfStCxXz_N from " + Db().WeatherTable() +
                     " order by ID");
  }
  Rows AllRows() {
    Rows all;
    for (const std::string& table :
         {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable(), Db().WeatherNewTable()}) {
      const Rows rows = Db().Rows("select * from " + table + " order by 1");
      all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
  }
};

TEST_P(MissingValues, TheStoreHoldsNoValueWhereTheFileGaveNoneAndAnUpdateKeepsIt) {
  const CommandResult first = Run({"import", File("first.csv",
                                                  "Country,Province,City,XjDqy,DjLfStCxXz_N\n"
                                                  "中国,北京,北京,1000.2,\n"
                                                  "中国,上海,上海,,0.25\n")});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  Rows rows = WeatherRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(rows[0][1].has_value()) << "no climate zone was given, not zone 1";
  ASSERT_TRUE(rows[0][2].has_value());
  EXPECT_DOUBLE_EQ(std::stod(*rows[0][2]), 1000.2);
  EXPECT_FALSE(rows[0][3].has_value());
  EXPECT_FALSE(rows[0][5].has_value());
  EXPECT_FALSE(rows[1][2].has_value());
  ASSERT_TRUE(rows[1][5].has_value());

  // A second file gives other columns of Beijing: what it leaves empty keeps its value, or none.
  const CommandResult second = Run({"import", File("second.csv", "Country,Province,City,DjDqy,XjDqy\n中国,北京,北京,1021.7,\n")});
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  rows = WeatherRows();
  EXPECT_DOUBLE_EQ(std::stod(rows[0][2].value_or("nan")), 1000.2);
  EXPECT_DOUBLE_EQ(std::stod(rows[0][3].value_or("nan")), 1021.7);
  EXPECT_FALSE(rows[0][1].has_value());
  EXPECT_FALSE(rows[0][4].has_value());

  // export: empty cells where the table has no value, and they import back as none.
  const CommandResult exported = Run({"export"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  EXPECT_NE(exported.out.find("\r\n中国,北京,北京,,,,1000.2,,,,,,,,,,1021.7,"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("\r\n中国,上海,上海,,,,,,,,,,,,,,,,,,,,,,0.25,"), std::string::npos) << exported.out;
  vdv_test::TempDatabase copy(GetParam());
  ASSERT_TRUE(copy.IsReady());
  const std::string file = File("export.csv", exported.out);
  ASSERT_EQ(hosttest::RunVodiduvor({"--db", copy.Uri(), "import", file}).exitStatus, 0);
  EXPECT_EQ(hosttest::RunVodiduvor({"--db", copy.Uri(), "export"}).out, exported.out);

  // show: null where the table has none; the values it has in the host's units.
  const CommandResult show = Run({"show", "--names", "中国", "北京", "北京"});
  ASSERT_EQ(show.exitStatus, 0) << show.err;
  EXPECT_NE(show.out.find("\"XjDqy\":100020.0"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\"XjJsRJC\":null"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("\"DistrictCode\":null"), std::string::npos) << show.out;
}

// A table made before the columns took no value has 0 as their default: an import still stores
// into it, each column the file leaves empty taking that default.
TEST_P(MissingValues, AnOlderTableWhoseColumnsMustHoldAValueStillTakesAnImport) {
  std::string columns;
  for (const char* name : {"DistrictCode", "WD", "JD", "DjDqy", "XjDqy", "DjCnSwGqWd", "DjKtSwGqWd", "XjKtSwGqWd",
                           "XjKtRPjWd", "XjJsRJC", "XjKtSwSqWd", "ZlYPjXdSd", "ZRYPjXdSd", "DjSwZdFxPjFs", "XjSwPjFs",
                           "XjKtDqTmDDj", "XjTfSwGqWd", "XjTfSwXdSd", "DjTfSwGqWd", "DjKtSwXdSd", "DjSwPjFs",
                           "DjLfStCxXz_N", "DjLfStCxXz_NE", "DjLfStCxXz_E", "DjLfStCxXz_SE", "DjLfStCxXz_S",
                           "DjLfStCxXz_SW", "DjLfStCxXz_W", "DjLfStCxXz_NW", "DBMNPJWD", "DBMZRYPJWD", "DBMZLYPJWD"})
    columns += std::string(", ") + name + (IsSQLite() ? " real" : " double precision") + " not null default 0";
  const std::string id = IsSQLite() ? "integer primary key autoincrement" : "integer generated by default as identity primary key";
  ASSERT_TRUE(Db().Exec("drop table " + Db().WeatherTable()));
  ASSERT_TRUE(Db().Exec("create table " + Db().WeatherTable() + " (ID " + id + ", CId integer not null default 0" + columns + ")"));
  const CommandResult r = Run({"import", File("older.csv", "Country,Province,City,XjDqy\n中国,北京,北京,1000.2\n")});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Rows rows = WeatherRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(rows[0][2].value_or("nan")), 1000.2);
  EXPECT_DOUBLE_EQ(std::stod(rows[0][3].value_or("nan")), 0.0);
}

// A text where a number belongs ("34,4", typed with a decimal comma by another program): an
// import that touches the row stops and names city, table and column, and nothing changes;
// show and export refuse it in the same words. Only SQLite stores such a cell.
TEST_P(MissingValues, AStoredValueThatDoesNotReadIsNeitherWrittenOverNorHandedOn) {
  if (!IsSQLite()) GTEST_SKIP() << "a PostgreSQL column of numbers holds only numbers";
  ASSERT_EQ(Run({"init", "--sample"}).exitStatus, 0);
  ASSERT_TRUE(Db().Exec("update " + Db().WeatherTable() + " set XjKtSwGqWd = '34,4' where CId = 2"));
  const Rows before = AllRows();

  const std::string file = File("touch.csv", "Country,Province,City,DjDqy\n中国,北京,北京,1020\n中国,上海,上海,1025\n");
  const CommandResult import = Run({"import", file});
  EXPECT_EQ(import.exitStatus, 2);
  EXPECT_EQ(import.err, "vodiduvor: " + file + ", line 3: the weather row of \"中国/上海/上海\" in " + Db().WeatherTable() +
                            " cannot be read: the column XjKtSwGqWd holds \"34,4\", which is not a number; nothing was "
                            "imported\n");
  EXPECT_EQ(AllRows(), before);

  const std::string says = "cannot read the weather row of \"中国/上海/上海\" in " + Db().WeatherTable() +
                           ": the column XjKtSwGqWd holds \"34,4\", which is not a number";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "--names", "中国", "上海", "上海"}, std::vector<std::string>{"export"}}) {
    const CommandResult r = Run(args);
    EXPECT_EQ(r.exitStatus, 2) << args[0];
    EXPECT_EQ(r.err, "vodiduvor: " + says + "\n") << args[0];
    EXPECT_TRUE(r.out.empty()) << args[0] << ": " << r.out;
  }
  // Rows it does not touch import as ever.
  EXPECT_EQ(Run({"import", File("other.csv", "Country,Province,City,DjDqy\n中国,北京,北京,1020\n")}).exitStatus, 0);
  EXPECT_EQ(Db().Text("select XjKtSwGqWd from " + Db().WeatherTable() + " where CId = 2"), "34,4");
}

VDV_INSTANTIATE_BACKENDS(MissingValues);

}  // namespace
