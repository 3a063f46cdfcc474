// Names typed by users reach the database only as values: quotes, comment marks, percent signs,
// backslashes and multi-byte text are stored and found like any other name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocationTraits.h"
#include "ostrel/StatementTrace.h"
#include "support/BackendTest.h"

using Quelmor::DBS_ADDED;
using Quelmor::DBS_EXIST;
using Quelmor::DBS_NOT_EXIST;
using Quelmor::DBS_UPDATED;

namespace {

// Each entry would break or change a statement if it were pasted into its text, be altered by
// trimming or escaping, or act as a wildcard or a parameter mark ("?", "$1").
const char* const kHostileNames[] = {
    "O'Brien",
    "say \"hi\"",
    "'; drop table City; --",
    "x' or '1'='1",
    "a -- comment",
    "/* not a comment */",
    "100% _wild_",
    "%",
    "back\\slash\\",
    "北京'\"；--%\\",
    "Ünïcödé 🌏 城市",
    "  leading and trailing blanks  ",
    "semi;colon",
    "?",
    "$1",
};

class UserTextTest : public vdv_test::BackendTest {
 protected:
  // Runs once for each location record class R. Location<R> supplies the table and a parent to
  // hang the names on, so the same steps serve all of them.
  template <class R>
  void StoresAndFindsEachNameByteForByte() {
    using L = Location<R>;
    const int parent = static_cast<int>(L::MakeParent(Db(), "父"));
    for (const char* name : kHostileNames) {
      SCOPED_TRACE(name);
      R record = MakeLocation<R>(name, parent);
      ASSERT_EQ(record.AddIfNotExist(nullptr, 1), DBS_ADDED);
      // Reads the column without going through the record class, so a change made on writing and
      // undone on reading would still be noticed.
      EXPECT_EQ(RawName<R>(Db(), record.ID), name);

      R again = MakeLocation<R>(name, parent);
      EXPECT_EQ(again.AddIfNotExist(nullptr, 1), DBS_EXIST);
      EXPECT_EQ(again.ID, record.ID);
      EXPECT_EQ(again.Name, name);

      R read;
      ASSERT_NE(read.ReadData(record.ID, nullptr), 0);
      EXPECT_EQ(read.Name.str(), std::string(name));
    }
    // Each name is its own: no pattern matching, no trimming.
    R wildcard = MakeLocation<R>("100% _wild", parent);
    // This is a stored name without its last underscore, so only an exact comparison gives the
    // right answer.
    EXPECT_EQ(wildcard.IsExist(nullptr), DBS_NOT_EXIST);
    R trimmed = MakeLocation<R>("leading and trailing blanks", parent);
    EXPECT_EQ(trimmed.IsExist(nullptr), DBS_NOT_EXIST);
    // One row per name: nothing was stored twice, nothing else was changed.
    EXPECT_EQ(Db().Count(L::Table()), static_cast<long long>(std::size(kHostileNames)));
  }
};

TEST_P(UserTextTest, HostileNamesAreStoredAndFoundLikeAnyOther) {
  std::vector<std::string> statements;
  // The observer writes into a local vector, so it must be removed before the test ends, and it is
  // removed before the checks that follow.
  Ostrel::SetStatementObserver([&](std::string_view sql) { statements.emplace_back(sql); });
  FOR_EACH_LOCATION(StoresAndFindsEachNameByteForByte);
  Ostrel::SetStatementObserver({});

  for (const std::string& table :
       {Db().CountryTable(), Db().ProvinceTable(), Db().CityTable(), Db().WeatherTable(), Db().WeatherNewTable()}) {
    EXPECT_EQ(Db().Rows("select count(*) from " + table).size(), 1u) << table << " is still there";
  }
  // Without this check an observer that saw nothing would let the loop below pass with no
  // statement examined.
  ASSERT_FALSE(statements.empty());
  for (const std::string& sql : statements) {
    for (const char* name : {"O'Brien", "drop table", "1'='1", "北京", "🌏"})
      EXPECT_EQ(sql.find(name), std::string::npos) << "a name reached the statement text: " << sql;
  }
}

TEST_P(UserTextTest, ARecordCanBeRenamedToAHostileName) {
  const long long country = Db().AddCountry("普通");
  CQVCountry record;
  ASSERT_NE(record.ReadData(country, nullptr), 0);
  // Pasted into the statement, the leading quote would end the text and the rest would rename
  // every country to "pwned". The last check counts such rows and expects none.
  record.Name = "'; update Country set Name='pwned' --";
  EXPECT_EQ(record.UpdateIfNoOther(nullptr, 1), DBS_UPDATED);
  EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable() + " where Id=" + std::to_string(country)),
            "'; update Country set Name='pwned' --");
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='pwned'"), 0);
}

VDV_INSTANTIATE_BACKENDS(UserTextTest);

}  // namespace
