// A store that is missing, read-only, corrupt or locked: every operation reports the failure
// as a result with a clear text, and nothing already stored is lost.

#include <gtest/gtest.h>
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
#include <libpq-fe.h>
#endif
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/VODiduvor.h"
#include "support/BackendTest.h"

using Quelmor::DBS_ADDED;
using Quelmor::DBS_ERROR;
using Quelmor::DBS_EXIST;
using vdv_test::TempDatabase;
namespace fs = std::filesystem;

namespace {

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }
// Asked for again on every call, so a check made after SetConnectionUri goes to the database the
// settings hold at that moment, not to one fetched earlier.
Ostrel::CADODatabase* Store() { return Settings()->GetUserDatabase(); }

// Matches without regard to ASCII case, because engines and libraries differ in how they
// capitalise a message. The bytes go through unsigned char first: the messages can hold UTF-8
// text, and std::tolower is undefined for a negative char.
bool Contains(const CString& text, const char* part) {
  std::string lower = text.str(), needle = part;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (char& ch : needle) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower.find(needle) != std::string::npos;
}

// Read in binary so that two snapshots compare byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every writing operation of the records fails as a result, with the reason in the store's text.
void ExpectEveryWriteFails(int countryId, const char* reason) {
  CQVCountry country;
  country.Name = "新国家";
  EXPECT_EQ(country.AddIfNotExist(nullptr, 1), DBS_ERROR);
  // The reason is looked for after this first write only; the writes below are checked by their
  // result alone.
  EXPECT_TRUE(Contains(Store()->LastErrorText(), reason)) << Store()->LastErrorText().GetString();
  CQVProvince province;
  province.Name = "新省";
  province.CId = countryId;
  EXPECT_EQ(province.AddIfNotExist(nullptr, 1), DBS_ERROR);
  CQVCountry rename;
  rename.ID = countryId;
  rename.Name = "改名";
  EXPECT_EQ(rename.UpdateIfNoOther(nullptr, 1), DBS_ERROR);
  for (int source : {0, 1}) {
    CVODiduvor weather;
    weather.CId = 1;
    // InsertData tells failure by 0, unlike the status codes of the calls above, so both sources
    // are compared with 0.
    EXPECT_EQ(weather.InsertData(nullptr, source), 0) << source;
  }
  EXPECT_EQ(Store()->RunStatement("delete from Country"), 0);
}

class MissingTableTest : public vdv_test::BackendTest {};

TEST_P(MissingTableTest, OperationsOnAMissingTableFailAndTheOtherTablesKeepTheirRows) {
  const long long country = Db().AddCountry("中国");
  const long long province = Db().AddProvince(country, "广东");
  Db().AddWeather(Db().AddCity(province, "广州"));
  // Dropped only after the rows are in, so that the three remaining tables each hold one row whose
  // survival can be counted at the end.
  Db().Exec("drop table " + Db().CityTable());
  Db().Exec("drop table " + Db().WeatherNewTable());

  CQVCity city;
  city.PId = static_cast<int>(province);
  city.Name = "深圳";
  // A query that fails must come back as an error and not as "no such city", which a caller could
  // take as leave to add one.
  EXPECT_EQ(city.IsExist(nullptr), DBS_ERROR);
  EXPECT_TRUE(Contains(Store()->LastErrorText(), Db().CityTable().c_str())) << Store()->LastErrorText().GetString();
  EXPECT_EQ(city.AddIfNotExist(nullptr, 1), DBS_ERROR);
  EXPECT_EQ(city.UpdateIfNoOther(nullptr, 1), DBS_ERROR);
  EXPECT_EQ(city.ReadData(1, nullptr), 0);

  CVODiduvor weather;
  weather.CId = 1;
  EXPECT_EQ(weather.IsExist(nullptr), DBS_EXIST);  // the design-code table is still there
  EXPECT_EQ(weather.UpdateData(weather.ID, nullptr, 1), 0);
  EXPECT_EQ(weather.InsertData(nullptr, 1), 0);
  EXPECT_TRUE(weather.ErrorText.IsEmpty());  // nothing was committed, so no commit failed

  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_EQ(Db().Count(Db().ProvinceTable()), 1);
  EXPECT_EQ(Db().Count(Db().WeatherTable()), 1);
}

VDV_INSTANTIATE_BACKENDS(MissingTableTest);

class StoreFailuresTest : public vdv_test::BackendTest {
 protected:
  // How the engine words a refused write.
  const char* ReadOnlyReason() const { return IsSQLite() ? "readonly" : "read-only"; }
};

TEST_P(StoreFailuresTest, AReadOnlyConnectionReadsButEveryWriteFails) {
  const long long country = Db().AddCountry("中国");
  const long long city = Db().AddCity(Db().AddProvince(country, "北京"), "北京");
  Db().AddWeather(city, {{"DjDqy", 1020.4}});
  // The rows above were stored through the fixture before this switch. A result of 1 does not
  // prove that the database opened (a missing folder gives 1 as well), hence the separate IsOpen
  // check.
  ASSERT_EQ(Settings()->SetConnectionUri(CString(Db().ReadOnlyUri())), 1);
  ASSERT_TRUE(Store()->IsOpen()) << Settings()->GetLastErrorText().GetString();

  CQVCountry found;
  found.Name = "中国";
  EXPECT_EQ(found.IsExist(nullptr), DBS_EXIST);
  // IsExist looks the country up by its name and fills in the ID of the row it found.
  EXPECT_EQ(found.ID, country);

  ExpectEveryWriteFails(static_cast<int>(country), ReadOnlyReason());
  // The design-code row exists, so this is an update that reaches its commit.
  CVODiduvor weather;
  weather.CId = static_cast<long>(city);
  ASSERT_EQ(weather.IsExist(nullptr), DBS_EXIST);
  EXPECT_EQ(weather.UpdateData(weather.ID, nullptr, 0), 0);
  EXPECT_TRUE(Contains(weather.ErrorText, ReadOnlyReason())) << weather.ErrorText.GetString();

  // Had any write got through, it would show here: an added country makes the count 2, the rename
  // changes the name, the weather update could change 1020.4, and an insert adds a weather row.
  EXPECT_EQ(Db().Count(Db().CountryTable()), 1);
  EXPECT_EQ(Db().Text("select Name from " + Db().CountryTable()), "中国");
  EXPECT_DOUBLE_EQ(Db().Real("select DjDqy from " + Db().WeatherTable()), 1020.4);
  EXPECT_EQ(Db().Count(Db().WeatherNewTable()), 0);
}

// Holds the write lock of the tables from a connection of its own.
class WriteLockHolder {
 public:
  // Nothing is thrown when the lock cannot be had: m_locked stays false, so a test that depends on
  // the lock must ask IsLocked first.
  WriteLockHolder(vdv_test::TempDatabase& db) : m_sqlite(db.GetBackend() == vdv_test::Backend::SQLite) {
    if (m_sqlite) {
      sqlite3_open_v2(db.Path().c_str(), &m_file, SQLITE_OPEN_READWRITE, nullptr);
      // A plain "begin" takes no lock until the first write; "immediate" takes the write lock at
      // once, before the caller goes on.
      m_locked = Exec("begin immediate");
    } else {
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
      m_server = PQconnectdb(db.Uri().c_str());
      // Plain reads go on; every write waits.
      m_locked = Exec("begin") && Exec("lock table " + db.CountryTable() + ", " + db.ProvinceTable() + ", " +
                                       db.CityTable() + ", " + db.WeatherTable() + ", " + db.WeatherNewTable() +
                                       " in exclusive mode");
#endif
    }
  }
  // The transaction ends before its connection is closed. After Release(true) the rollback here
  // does nothing, since m_locked is already false, so committed rows stay.
  ~WriteLockHolder() {
    Release(false);
    if (m_file) sqlite3_close_v2(m_file);
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
    if (m_server) PQfinish(m_server);
#endif
  }
  bool IsLocked() const { return m_locked; }
  // Runs inside the transaction that holds the lock, so its changes reach other connections only
  // with Release(true). The engine's message is dropped; the caller learns just whether it worked.
  bool Exec(const std::string& sql) {
    if (m_sqlite) return sqlite3_exec(m_file, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
#ifdef VDV_TEST_WITHOUT_POSTGRESQL
    return false;
#else
    PGresult* result = PQexec(m_server, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    // Every result has to be freed, a failed one too, and only after its status has been read.
    PQclear(result);
    return ok;
#endif
  }
  // Works once: the flag is cleared even if the commit or rollback fails, and a later call sends
  // nothing.
  void Release(bool commit) {
    if (m_locked) Exec(commit ? "commit" : "rollback");
    m_locked = false;
  }

 private:
  bool m_sqlite;
  sqlite3* m_file = nullptr;
#ifndef VDV_TEST_WITHOUT_POSTGRESQL
  PGconn* m_server = nullptr;
#endif
  bool m_locked = false;
};

TEST_P(StoreFailuresTest, AWriteToALockedDatabaseFailsAfterTheBusyTimeoutAndLosesNothing) {
  Db().AddCountry("中国");
  // Six writes are refused below and each may wait out the timeout, so it is kept short: 6 waits
  // of 200 ms come to about 1.2 s.
  Store()->SetBusyTimeout(200);
  {
    WriteLockHolder holder(Db());
    ASSERT_TRUE(holder.IsLocked());
    ASSERT_TRUE(holder.Exec("insert into " + Db().CountryTable() + " (Name) values ('别人的')"));

    CQVCountry read;
    read.Name = "中国";
    EXPECT_EQ(read.IsExist(nullptr), DBS_EXIST);  // readers are not blocked
    // The ID was filled by the IsExist above, so that read has to come first for the rename to aim
    // at a stored row.
    ExpectEveryWriteFails(read.ID, "locked");
    // Committed only after all the refusals, so the holder's own row must be there as well in the
    // counts below.
    holder.Release(true);
  }
  // 2 is the country added at the start plus the holder's row; the refused country is not among
  // them, and the refused delete removed nothing.
  EXPECT_EQ(Db().Count(Db().CountryTable()), 2);
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='别人的'"), 1);
  EXPECT_EQ(Db().Count(Db().ProvinceTable()), 0);
  EXPECT_EQ(Db().Count(Db().WeatherTable()) + Db().Count(Db().WeatherNewTable()), 0);

  // The same addition that was refused under the lock now succeeds, so the failures left the
  // connection usable.
  CQVCountry after;
  after.Name = "新国家";
  EXPECT_EQ(after.AddIfNotExist(nullptr, 1), DBS_ADDED);
  Store()->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
}

TEST_P(StoreFailuresTest, AWriteWaitsForALockThatIsReleasedWithinTheBusyTimeout) {
  // Makes the order certain: the main thread starts its write only once the other connection has
  // taken its lock and inserted its row. Without it the write could come first and never have to
  // wait.
  std::promise<void> locked;
  std::thread other([&] {
    WriteLockHolder holder(Db());
    holder.Exec("insert into " + Db().CountryTable() + " (Name) values ('先来的')");
    locked.set_value();
    // Has to stay well below the store's busy timeout, or the waiting write would give up before
    // the commit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.Release(true);
  });
  locked.get_future().wait();
  CQVCountry waiting;
  waiting.Name = "后到的";
  EXPECT_EQ(waiting.AddIfNotExist(nullptr, 1), DBS_ADDED) << Store()->LastErrorText().GetString();
  // Joined before the count, so that the other connection is finished and closed; a std::thread
  // destroyed while still joinable ends the program.
  other.join();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 2);
}

VDV_INSTANTIATE_BACKENDS(StoreFailuresTest);

// A file the operating system lets the user read but not write (run as an unprivileged user,
// since the super-user may write any file).
// A file this user may only read, in a folder they may write to: a writer's connection is refused
// when it opens, saying so (not at its first write, and making no file beside it); a reader's
// reads it.
TEST(SQLiteFileFailuresTest, AReadOnlyFileIsRefusedToAWriterAndReadByAReader) {
  TempDatabase db;
  const long long country = db.AddCountry("中国");
  Settings()->SetConnectionUri("sqlite::memory:");  // closes the file
  const std::string before = FileBytes(db.Path());
  ASSERT_EQ(chmod(db.Path().c_str(), 0444), 0);
  // With the folder open to everyone, the unprivileged user could create files beside the
  // database, so finding no -wal or -shm file below means something.
  ASSERT_EQ(chmod(db.Folder().c_str(), 0777), 0);

  // The block runs in a child process, so the change of user and of connection does not touch the
  // other tests. It exits with 3 if the privileges cannot be given up, 1 if a check fails and 0 if
  // all hold; the message printed to stderr must match as well.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        Settings()->SetConnectionUri(CString(db.Uri()));
        CQVCountry added;
        added.Name = "新国家";
        bool ok = added.AddIfNotExist(nullptr, 1) == DBS_ERROR;
        std::fprintf(stderr, "%s\n", Store()->LastErrorText().GetString());
        ok = ok && Contains(Store()->LastErrorText(),
                             ("the file is read-only for this user (sqlite:" + db.Path() + "?mode=ro reads it)").c_str());
        Settings()->SetConnectionUri(CString(db.ReadOnlyUri()));
        CQVCountry found;
        found.Name = "中国";
        ok = ok && found.IsExist(nullptr) == DBS_EXIST && found.ID == country;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "read-only for this user");
  EXPECT_EQ(FileBytes(db.Path()), before);
  EXPECT_FALSE(fs::exists(db.Path() + "-wal"));
  EXPECT_FALSE(fs::exists(db.Path() + "-shm"));
  // Writing is allowed again before the fixture's own connection is used for the count.
  chmod(db.Path().c_str(), 0644);
  EXPECT_EQ(db.Count(db.CountryTable()), 1);
}

TEST(SQLiteFileFailuresTest, ACorruptFileIsReportedAndLeftAsItWas) {
  struct Case {
    const char* label;
    const char* reason;
    void (*damage)(const std::string& path);
  };
  // The first damage replaces the whole file, header included. The second keeps the first third,
  // so the header still reads well and the fault shows only when a page past the cut is needed.
  const Case cases[] = {
      {"not a database", "not a database",
       [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, 'x'); }},
      {"truncated", "malformed",
       [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDatabase db;
    // Enough rows to span many pages.
    db.Exec("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) insert into " +
            db.CountryTable() + " (Name) select '国家'||i from n");
    Settings()->SetConnectionUri("sqlite::memory:");  // closed: the journal is folded into the file
    c.damage(db.Path());
    // Taken after the damage: the comparison at the end is with the damaged file, which the store
    // must neither repair nor overwrite.
    const std::string before = FileBytes(db.Path());

    Settings()->SetConnectionUri(CString(db.Uri()));
    Ostrel::CADODatabase* store = Store();
    CQVCountry country;
    // This row was stored (i runs from 1 to 3000), so an answer of "not there" would hide the
    // damage.
    country.Name = "国家2999";
    const Quelmor::DBStatusCode found = country.IsExist(nullptr);
    EXPECT_EQ(found, DBS_ERROR);
    // The failure may come at opening or at the first read, and its text is then kept by the
    // settings or by the store, so both are searched.
    const CString why = store->IsOpen() ? store->LastErrorText() : Settings()->GetLastErrorText();
    EXPECT_TRUE(Contains(why, c.reason) || Contains(store->LastErrorText(), c.reason)) << why.GetString();
    EXPECT_EQ(country.AddIfNotExist(nullptr, 1), DBS_ERROR);
    CVODiduvor weather;
    weather.CId = 1;
    EXPECT_EQ(weather.InsertData(nullptr, 0), 0);

    // Closes the file first, so that anything written on closing would show in the comparison too.
    Settings()->SetConnectionUri("sqlite::memory:");
    EXPECT_EQ(FileBytes(db.Path()), before);
  }
}

TEST(SQLiteFileFailuresTest, AMissingDatabaseFolderIsReported) {
  TempDatabase db;
  // SQLite can create a missing file but not the folders above it, so opening must fail.
  const std::string nowhere = db.Folder() + "/no/such/folder/weather.db";
  ASSERT_EQ(Settings()->SetConnectionUri(CString("sqlite:" + nowhere)), 1);
  EXPECT_FALSE(Store()->IsOpen());
  EXPECT_TRUE(Contains(Settings()->GetLastErrorText(), "unable to open")) << Settings()->GetLastErrorText().GetString();
  // The settings keep the reason for the failed opening; each later write finds the store closed
  // and says so in the store's own text. No row has the id 1 here, and none is needed.
  ExpectEveryWriteFails(1, "not open");
  CQVCountry read;
  EXPECT_EQ(read.ReadData(1, nullptr), 0);
  EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
