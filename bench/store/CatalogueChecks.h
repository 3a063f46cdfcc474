#pragma once
// The checks the soaks run on a catalogue after their interruptions, through a connection of
// their own (sqlite3 or libpq): nothing stored by halves, no row without what it belongs to, names
// once within their parent, and SQLite's integrity check.
//
// The soaks' rows are recognisable by their names: provinces "批省…" are imported with exactly 8
// cities, each with a design-code row; cities of the provinces "编省…" are stored as the editor
// stores them, with their row and a user's mark.

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vdvbench {

// Queries on the catalogue of uri, through a connection of its own.
struct CatalogueChecker {
  std::string uri;
  bool sqlite;

  std::vector<std::vector<std::string>> Query(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    if (sqlite) {
      sqlite3* db = nullptr;
      sqlite3_open_v2(uri.substr(7).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);  // recovers a hot journal
      sqlite3_busy_timeout(db, 5000);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
          std::vector<std::string> row;
          for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
          }
          rows.push_back(row);
        }
        if (rc != SQLITE_DONE) rows.push_back({std::string("cannot run: ") + sqlite3_errmsg(db)});
      } else {
        rows.push_back({std::string("cannot run: ") + sqlite3_errmsg(db)});
      }
      sqlite3_finalize(statement);
      sqlite3_close(db);
    } else {
      PGconn* db = PQconnectdb(uri.c_str());
      PGresult* result = PQexec(db, sql.c_str());
      if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        for (int r = 0; r < PQntuples(result); ++r) {
          std::vector<std::string> row;
          for (int c = 0; c < PQnfields(result); ++c) row.emplace_back(PQgetvalue(result, r, c));
          rows.push_back(row);
        }
      } else {
        rows.push_back({std::string("cannot run: ") + PQerrorMessage(db)});
      }
      PQclear(result);
      PQfinish(db);
    }
    return rows;
  }
  long Number(const std::string& sql) {
    const auto rows = Query(sql);
    if (rows.empty() || rows[0].empty()) return -1;
    if (rows[0][0].rfind("cannot run", 0) == 0) return -1;
    return std::atol(rows[0][0].c_str());
  }

  // What is stored by halves or left without what it belongs to; empty when nothing is.
  std::vector<std::string> Problems() {
    std::vector<std::string> problems;
    if (sqlite) {
      const auto verdict = Query("pragma integrity_check");
      if (verdict.empty() || verdict[0].empty() || verdict[0][0] != "ok")
        problems.push_back("integrity check: " + (verdict.empty() ? std::string("no answer") : verdict[0][0]));
    }
    struct Check {
      const char* what;
      const char* sql;
    };
    const Check checks[] = {
        {"imported provinces without all their cities",
         "select count(*) from Province p where p.Name like '批省%' and (select count(*) from City c where c.PId = p.Id) <> 8"},
        {"imported cities without their weather row",
         "select count(*) from City c join Province p on p.Id = c.PId where p.Name like '批省%' and "
         "(select count(*) from Weather w where w.CId = c.Id) <> 1"},
        {"edited cities without their weather row or their user's mark",
         "select count(*) from City c join Province p on p.Id = c.PId where p.Name like '编省%' and "
         "((select count(*) from Weather w where w.CId = c.Id) <> 1 or "
         "(select count(*) from WeatherProvenance v where v.CId = c.Id and v.Changed = 1) <> 1)"},
        {"cities without their province", "select count(*) from City c where not exists (select 1 from Province p where p.Id = c.PId)"},
        {"provinces without their country",
         "select count(*) from Province p where not exists (select 1 from Country k where k.Id = p.CId)"},
        {"weather rows without their city", "select count(*) from Weather w where not exists (select 1 from City c where c.Id = w.CId)"},
        {"provenance rows without their city",
         "select count(*) from WeatherProvenance v where not exists (select 1 from City c where c.Id = v.CId)"},
        {"deletions whose recycle entry lacks cities it took",
         "select count(*) from Recycle r where r.Cities <> (select count(*) from RecycleRow w where w.RecycleId = r.ID and "
         "w.TableRole = 'city')"},
        {"names stored twice within their parent",
         "select (select count(*) from (select Name from Country group by Name having count(*) > 1) a) + "
         "(select count(*) from (select CId, Name from Province group by CId, Name having count(*) > 1) b) + "
         "(select count(*) from (select PId, Name from City group by PId, Name having count(*) > 1) c)"},
    };
    for (const Check& check : checks) {
      const long found = Number(check.sql);
      if (found != 0) problems.push_back(std::string(check.what) + ": " + (found < 0 ? "the check could not run" : std::to_string(found)));
    }
    return problems;
  }
};

}  // namespace vdvbench
