// Writers that race: eight real vodiduvor processes import overlapping files, or add, copy and
// rename through the editor at once, into one SQLite file and into one PostgreSQL schema.
// Afterwards every name exists once within its parent, and every city has at most one row per
// weather table.
//
// To make the race likely rather than lucky, the test holds the writers back: a connection of its
// own keeps the tables locked for writing (readers go on) while the processes start, look their
// names up and queue for the lock, and then lets them all go at once. On PostgreSQL it lets go
// when the server shows the writers waiting; SQLite does not show its waiters, so there it holds
// the lock for a bounded time well below the writers' busy timeout. Neither changes what the test
// asserts, only how hard the writers collide.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/RunCommand.h"
#include "support/BackendTest.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;

constexpr int kWriters = 8;
constexpr int kFinishSeconds = 120;  // a writer still running then is a hang
constexpr auto kSQLiteHold = std::chrono::milliseconds(1500);  // below the 5 s busy timeout
constexpr auto kPostgresHoldLimit = std::chrono::seconds(20);

// Keeps the location tables from being written by anyone else while it lives.
class WriterBlock {
 public:
  WriterBlock(vdv_test::TempDatabase& db, std::string rawUri) : m_db(db) {
    if (db.GetBackend() == vdv_test::Backend::SQLite) {
      if (sqlite3_open_v2(db.Path().c_str(), &m_sqlite, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
      m_locked = sqlite3_exec(m_sqlite, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
    } else {
      m_pg = PQconnectdb(rawUri.c_str());
      if (PQstatus(m_pg) != CONNECTION_OK) return;
      const std::string lock = "begin; lock table " + db.CountryTable() + ", " + db.ProvinceTable() + ", " +
                               db.CityTable() + ", " + db.WeatherTable() + " in exclusive mode";
      PGresult* result = PQexec(m_pg, lock.c_str());
      m_locked = PQresultStatus(result) == PGRES_COMMAND_OK;
      PQclear(result);
    }
  }
  ~WriterBlock() { Release(); }

  bool IsLocked() const { return m_locked; }

  // Waits until the writers queue behind the block (PostgreSQL: `waiting` sessions wait for a
  // lock), or for the bounded hold (SQLite), and lets them go.
  void ReleaseWhenQueued(int waiting) {
    if (m_sqlite) {
      std::this_thread::sleep_for(kSQLiteHold);
    } else if (m_pg) {
      const auto until = std::chrono::steady_clock::now() + kPostgresHoldLimit;
      while (std::chrono::steady_clock::now() < until && Waiting() < waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Release();
  }

 private:
  int Waiting() {
    PGresult* result = PQexec(m_pg, "select count(*) from pg_catalog.pg_locks where not granted");
    const int count = PQresultStatus(result) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(result, 0, 0)) : 0;
    PQclear(result);
    return count;
  }

  void Release() {
    if (m_sqlite) {
      sqlite3_exec(m_sqlite, "rollback", nullptr, nullptr, nullptr);
      sqlite3_close_v2(m_sqlite);
      m_sqlite = nullptr;
    }
    if (m_pg) {
      PQclear(PQexec(m_pg, "rollback"));
      PQfinish(m_pg);
      m_pg = nullptr;
    }
  }

  vdv_test::TempDatabase& m_db;
  sqlite3* m_sqlite = nullptr;
  PGconn* m_pg = nullptr;
  bool m_locked = false;
};

class ConcurrentWritersTest : public vdv_test::BackendTest {
 protected:
  std::string Folder() const { return const_cast<ConcurrentWritersTest*>(this)->Db().Folder(); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The libpq URI of the test's schema (the one vodiduvor gets, which libpq reads as it is).
  std::string RawUri() { return Db().Uri(); }

  // Starts every command at once behind a block of the writers, lets them go, and collects them.
  std::vector<CommandResult> RunAtOnce(const std::vector<std::vector<std::string>>& commands) {
    WriterBlock block(Db(), RawUri());
    EXPECT_TRUE(block.IsLocked());
    std::vector<hosttest::RunningCommand> running;
    for (const auto& args : commands) {
      std::vector<std::string> full = {"--db", Db().Uri()};
      full.insert(full.end(), args.begin(), args.end());
      running.push_back(hosttest::StartVodiduvor(full));
    }
    block.ReleaseWhenQueued(static_cast<int>(commands.size()));
    std::vector<CommandResult> results;
    for (auto& r : running) results.push_back(hosttest::FinishVodiduvor(r, kFinishSeconds));
    return results;
  }

  // Rows of table that share key, as "key=count" lines: empty when every key is unique.
  std::vector<std::string> Repeated(const std::string& table, const std::string& key) {
    std::vector<std::string> repeated;
    for (const auto& row : Db().Rows("select " + key + ", count(*) from " + table + " group by " + key +
                                     " having count(*) > 1")) {
      std::string line;
      for (const auto& cell : row) line += (line.empty() ? "" : " ") + cell.value_or("NULL");
      repeated.push_back(table + ": " + line);
    }
    return repeated;
  }

  void ExpectEveryNameOnce() {
    EXPECT_EQ(Repeated(Db().CountryTable(), "Name"), std::vector<std::string>{});
    EXPECT_EQ(Repeated(Db().ProvinceTable(), "CId, Name"), std::vector<std::string>{});
    EXPECT_EQ(Repeated(Db().CityTable(), "PId, Name"), std::vector<std::string>{});
    EXPECT_EQ(Repeated(Db().WeatherTable(), "CId"), std::vector<std::string>{});
    EXPECT_EQ(Repeated(Db().WeatherNewTable(), "CId"), std::vector<std::string>{});
  }

  static std::string Shown(const CommandResult& r) {
    return "status " + std::to_string(r.exitStatus) + "\nstderr: " + r.err + "\nstdout: " + r.out;
  }
};

// Eight imports of overlapping files, each file a different three quarters of one set of 24 new
// cities in two new countries, in an order of its own.
TEST_P(ConcurrentWritersTest, OverlappingImportsStoreEachPlaceOnce) {
  struct Place {
    std::string country, province, city;
  };
  std::vector<Place> places;
  for (int i = 0; i < 24; ++i)
    places.push_back({i % 2 ? "乙国" : "甲国", "州" + std::to_string(i % 3), "城" + std::to_string(i)});
  std::vector<std::vector<std::string>> commands;
  for (int k = 0; k < kWriters; ++k) {
    std::string csv = "Country,Province,City,DjDqy\n";
    for (int n = 0; n < 24; ++n) {
      const int i = (n * 5 + k * 7) % 24;  // every file visits the set in another order
      if ((i + k) % 4 == 0) continue;
      csv += places[i].country + "," + places[i].province + "," + places[i].city + "," + std::to_string(1000 + k) + "\n";
    }
    commands.push_back({"import", Write("part" + std::to_string(k) + ".csv", csv)});
  }

  const std::vector<CommandResult> results = RunAtOnce(commands);
  for (const CommandResult& r : results) EXPECT_EQ(r.exitStatus, 0) << Shown(r);

  ExpectEveryNameOnce();
  EXPECT_EQ(Db().Count(Db().CountryTable()), 2);
  EXPECT_EQ(Db().Count(Db().ProvinceTable()), 6);  // three in each country
  EXPECT_EQ(Db().Count(Db().CityTable()), 24);
  EXPECT_EQ(Db().Count(Db().WeatherTable()), 24);
}

// Eight users of the editor at once: each adds the same new country, province and city, copies
// the same city, and renames a city of its own to the same new name.
TEST_P(ConcurrentWritersTest, EditorAddsCopiesAndRenamesStoreEachPlaceOnce) {
  const long long country = Db().AddCountry("中国");
  const long long province = Db().AddProvince(country, "北京");
  const long long first = Db().AddCity(province, "北京");
  Db().AddWeather(first, {{"DjDqy", 1020.4}, {"XjDqy", 998.6}});
  std::vector<long long> own;
  for (int k = 0; k < kWriters; ++k) {
    own.push_back(Db().AddCity(province, "城" + std::to_string(k)));
    Db().AddWeather(own.back(), {{"DjDqy", 1010.0 + k}});
  }

  std::vector<std::vector<std::string>> commands;
  for (int k = 0; k < kWriters; ++k) {
    const std::string script =
        "call ShowWeatherDlgById " + std::to_string(first) + "\n"
        "click 5007\n"
        "grid 国家 合众国\n"
        "grid 省份 新州\n"
        "grid 城市 新城\n"
        "click 1\n"
        "call ShowWeatherDlgById " + std::to_string(first) + "\n"
        "click 5027\n"
        "call ShowWeatherDlgById " + std::to_string(own[static_cast<std::size_t>(k)]) + "\n"
        "click 5011\n"
        "grid 城市 同名城\n"
        "click 1\n";
    commands.push_back({"run", Write("writer" + std::to_string(k) + ".txt", script)});
  }

  const std::vector<CommandResult> results = RunAtOnce(commands);
  int renamed = 0;
  for (const CommandResult& r : results) {
    EXPECT_EQ(r.exitStatus, 0) << Shown(r);
    EXPECT_EQ(r.out.find("box error"), std::string::npos) << "no writer failed: " << Shown(r);
  }

  ExpectEveryNameOnce();
  EXPECT_EQ(Db().Count(Db().CountryTable(), "Name='合众国'"), 1);
  EXPECT_EQ(Db().Count(Db().ProvinceTable(), "Name='新州'"), 1);
  EXPECT_EQ(Db().Count(Db().CityTable(), "Name='新城'"), 1);
  renamed = static_cast<int>(Db().Count(Db().CityTable(), "Name='同名城'"));
  EXPECT_EQ(renamed, 1) << "one rename wins, the others are refused";
  // Every copy found a name of its own: "复件 北京", "复件 复件 北京", …
  EXPECT_EQ(Db().Count(Db().CityTable(), "Name like '复件 %'"), kWriters);
  EXPECT_EQ(Db().Count(Db().CityTable()), 1 + kWriters + 1 + kWriters);
}

VDV_INSTANTIATE_BACKENDS(ConcurrentWritersTest);

}  // namespace
