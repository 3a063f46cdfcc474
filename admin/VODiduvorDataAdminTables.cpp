// The weather row of a city and the deletions of cities, provinces and countries.
//
// Each statement of a deletion is a step of its own: every one that succeeded stays done when a
// later one fails. A province or country row goes only while no city or province refers to it.
// Ids of deletions are integers written in decimal; table names come from the settings, which
// accept plain identifiers only.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "admin/VODiduvorDataAdmin.h"
#include "admin/DeletedRows.h"
#include "afx/afxmsgbox.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "records/StoreFailure.h"
#include "records/VODiduvor.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace {

// One deletion's statements as steps of one write transaction.
//
// The statements of one deletion (a city, a province with its cities, a country) run in one write
// transaction, which holds the store's writer lock: no other writer comes between them, nor
// between its own look-up of a row and its write to it. Each statement is a step of its own (a
// savepoint), so that a failed one is undone alone and what succeeded before it stays done, as
// without a transaction. The messages wait until the transaction has ended: a box open while the
// lock is held would stop every other writer until it is answered. A database on which no write
// transaction begins runs none of the statements: one whose writer lock another connection holds
// (alone they would not wait for that writer: a server locks rows, not the catalogue, and they
// could delete a province while it adds cities to it), one whose connection is lost, one that
// cannot be written. A statement that fails for a reason every later one would meet too (the
// connection lost, a full disk, a store this user may not write) ends the deletion, undone whole,
// with one message; one refused for its own row is told and the deletion goes on.
class DeletionScope {
 public:
  DeletionScope()
      : m_db(*CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase()), m_transaction(m_db), m_deleted(m_db) {
    if (m_transaction.IsActive()) return;
    const CString reason = m_db.LastErrorText();
    if (Ostrel::CADODatabase::IsLockHeldByAnother(reason)) {
      m_bLocked = true;
      Quelmor::MarkStoreFailureTold(reason);
      m_messages.push_back({Quelmor::StoreFailureMessage("数据库正被其他程序写入，未删除任何数据！", reason), MB_ICONERROR | MB_OK});
    } else if (Ostrel::CADODatabase::FailsEveryStatement(Ostrel::CADODatabase::KindOfFailure(reason))) {
      // The connection is gone (or the store cannot be written at all): each statement alone
      // would fail for the same reason, a box each.
      Abort(AbortText(reason), reason);
    }
  }
  ~DeletionScope() { Finish(); }
  DeletionScope(const DeletionScope&) = delete;
  DeletionScope& operator=(const DeletionScope&) = delete;

  // What the deletion is, for the recycle entry it leaves: "city", "province" or "country", and
  // the path of names read by pathSql (one row of names, the place's own first) with id.
  void Describe(const char* kind, const CString& pathSql, long id) {
    m_kind = kind;
    if (m_bLocked || m_bAborted) return;
    Step([&] {
      Ostrel::CADORecordset rs(&m_db);
      if (!rs.Open(pathSql, {id})) return false;
      if (rs.IsEOF()) return rs.LastErrorText().IsEmpty();
      CString path;
      for (int i = rs.GetFieldCount() - 1; i >= 0; --i) {
        CString name;
        rs.ReadFieldAt(i, name);
        if (name.IsEmpty()) continue;  // a parent already gone
        path += (path.IsEmpty() ? "" : "/") + name;
      }
      m_label = path;
      return true;
    });
  }

  // Reads the rows of role's table that the next statements may delete (admin_detail::DeletedRows),
  // as a step of its own. A table that cannot be read is not kept: its own statement then fails
  // and is told.
  void Keep(admin_detail::RowRole role, const CString& where, long id, const char* keyColumn) {
    if (m_bLocked || m_bAborted) return;
    Step([&] { return m_deleted.Read(role, where, {id}, keyColumn); });
  }
  // The rows read for role under key were deleted.
  void Taken(admin_detail::RowRole role, long key) { m_deleted.Take(role, key); }
  void SetKind(const char* kind) { m_kind = kind; }

  // Runs "delete from <table> where <column>=<id>"; on failure keeps the message that names the
  // table, with the given icon flags, and returns 0.
  int Run(const CString& table, const char* column, long id, UINT iconFlags) {
    if (m_bLocked || m_bAborted) return 0;
    CString sql;
    sql.Format("delete from %s where %s=%ld", table, column, id);
    const bool done = Step([&] { return m_db.RunStatement(sql) != 0; });
    if (done) return 1;
    if (m_bAborted) return 0;
    TellFailed(table, iconFlags);
    return 0;
  }

  // Runs "delete from <table> where Id=<id> and not exists (select 1 from <childTable> where
  // <childColumn>=<id>)": the row goes only while nothing refers to it, so that a child another
  // writer added after the tree was built (and before this transaction took the writer lock)
  // never outlives it. When the row stays for that reason, keeps heldText (exclamation icon) and
  // returns 0; a failed statement is told as Run tells it. A row already gone counts as deleted.
  int RunUnlessReferenced(const CString& table, long id, const CString& childTable, const char* childColumn,
                          UINT iconFlags, const CString& heldText) {
    if (m_bLocked || m_bAborted) return 0;
    CString sql;
    sql.Format("delete from %s where Id=%ld and not exists (select 1 from %s where %s=%ld)", table, id, childTable,
               childColumn, id);
    long long deleted = -1;
    Step([&] {
      deleted = m_db.RunStatement(sql) ? m_db.GetAffectedRows() : -1;
      return deleted >= 0;
    });
    if (m_bAborted) return 0;
    if (deleted < 0) {
      TellFailed(table, iconFlags);
      return 0;
    }
    if (deleted > 0 || !RowExists(table, id)) return 1;
    m_messages.push_back({heldText, MB_ICONEXCLAMATION | MB_OK});
    return 0;
  }

  // Deletes the province's cities in one step of four statements, where that is safe.
  //
  // The cities of the province with provinceId, their rows in both weather tables and their
  // provenance go in four statements, as one step, where that deletes exactly what one
  // statement per row would: the province's cities read for the recycle entry (under the writer
  // lock) are the cities given, the tree's. False, having changed nothing, where they are not, or
  // where a statement failed: the caller then deletes city by city, and each failure is told as
  // there. On a server this costs a few exchanges instead of twelve a city.
  bool DeleteCitiesTogether(long provinceId, std::vector<long> cityIds) {
    if (m_bLocked || m_bAborted || !m_transaction.IsActive() || cityIds.empty()) return false;
    std::sort(cityIds.begin(), cityIds.end());
    if (m_deleted.ReadKeys(admin_detail::RowRole::City) != cityIds) return false;
    const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    const CString cityTable = settings->GetCityTableName();
    CString cities;
    cities.Format("CId in (select Id from %s where PId=%ld)", cityTable, provinceId);
    const bool done = Step([&] {
      for (const CString& table : {settings->GetWeatherTableName(), settings->GetWeatherNewTableName(),
                                   settings->GetProvenanceTableName()}) {
        if (!m_db.RunStatement("delete from " + table + " where " + cities)) return false;
      }
      CString sql;
      sql.Format("delete from %s where PId=%ld", cityTable, provinceId);
      // Every city read went, and no other: otherwise the step is undone.
      return m_db.RunStatement(sql) && m_db.GetAffectedRows() == static_cast<long long>(cityIds.size());
    });
    if (!done) return false;
    for (long city : cityIds) {
      for (admin_detail::RowRole role : {admin_detail::RowRole::City, admin_detail::RowRole::Weather,
                                         admin_detail::RowRole::Handbook, admin_detail::RowRole::Provenance})
        m_deleted.Take(role, city);
    }
    return true;
  }

  // Keeps what was deleted in the recycle tables, commits what succeeded, then tells the user of
  // each failure in turn. False when the transaction was lost, its commit failed or what it
  // deleted could not be kept: then nothing was deleted, and the user is told that once instead.
  bool Finish() {
    if (m_bFinished) return !m_bAborted;
    m_bFinished = true;
    if (!m_bLocked && !m_bAborted && !m_deleted.IsEmpty() &&
        !Step([&] { return m_deleted.Write(m_kind, m_label); }) && !m_bAborted) {
      // A deletion that could not be undone later is not made. A store that cannot be written at
      // all (a full disk) is told as such.
      const bool storeFails = Ostrel::CADODatabase::FailsEveryStatement(Ostrel::CADODatabase::KindOfFailure(m_strStepError));
      Abort(storeFails ? AbortText(m_strStepError) : "无法保存删除的数据以备恢复，未删除任何数据！", m_strStepError);
      m_transaction.Rollback();
    }
    if (m_transaction.IsActive() && !m_bAborted && !m_transaction.Commit()) {
      const CString reason = m_db.LastErrorText();
      using Failure = Ostrel::CADODatabase::Failure;
      // Lost under the commit itself: it may have been stored; the tree shows what is there.
      if (Ostrel::CADODatabase::KindOfFailure(reason) == Failure::CommitUnknown) {
        m_bOutcomeUnknown = true;
        Abort("数据库连接在提交删除时中断，无法确定是否已删除！", reason);
      } else {
        Abort(AbortText(reason), reason);
      }
    }
    if (m_transaction.IsActive()) m_transaction.Rollback();  // aborted: the lock goes before the boxes
    for (const auto& [text, flags] : m_messages) AfxMessageBox(text, flags);
    return !m_bAborted;
  }

 private:
  // Runs body as a step of its own (a savepoint) in the deletion's transaction: a failed one is
  // undone alone. Either way its savepoint is released (a rollback to it keeps it), since
  // savepoints left open nest: a province of 60,000 cities would hold 180,000 of them, and each
  // statement would cost the engine more than the last. Without a transaction (a read-only file)
  // body runs alone.
  template <class Body>
  bool Step(Body body) {
    const bool steps = m_transaction.IsActive();
    if (steps) m_db.RunStatement("savepoint vdv_delete_step");
    const bool done = body();
    if (!done) m_strStepError = m_db.LastErrorText();  // before the clean-up statements clear it
    if (steps) {
      // A step that cannot be undone has lost the transaction (the server's connection went, or
      // the engine rolled it all back): nothing of the deletion stays.
      if (!done && !m_db.RunStatement("rollback to savepoint vdv_delete_step")) {
        Abort();
        return false;
      }
      m_db.RunStatement("release savepoint vdv_delete_step");
    }
    return done;
  }

  // A statement on table failed. A failure that every later statement would meet too (the
  // connection lost, a full disk, a store that cannot be written) ends the deletion, undone whole,
  // with one message; another (a row refused) is told for the table, and the deletion goes on.
  void TellFailed(const CString& table, UINT iconFlags) {
    const CString reason = m_strStepError;
    if (Ostrel::CADODatabase::FailsEveryStatement(Ostrel::CADODatabase::KindOfFailure(reason))) {
      Abort(AbortText(reason), reason);
      if (m_transaction.IsActive()) m_transaction.Rollback();
      return;
    }
    CString text;
    text.Format("删除表 \"%s\" 时出错!", table);
    m_messages.push_back({Quelmor::StoreFailureMessage(text.GetString(), reason), iconFlags | MB_OK});
  }

  // What a deletion ended by a failure every statement would meet says first: the connection was
  // interrupted, or the store cannot be written (read-only, a full disk, a damaged file).
  static const char* AbortText(const CString& reason) {
    using Failure = Ostrel::CADODatabase::Failure;
    switch (Ostrel::CADODatabase::KindOfFailure(reason)) {
      case Failure::ReadOnly:
      case Failure::DiskFull:
      case Failure::DiskError:
      case Failure::Damaged: return "无法写入数据库，未删除任何数据！";
      default: return "数据库操作中断，未删除任何数据！";
    }
  }

  // The deletion's transaction is gone with everything it deleted: no further statement runs,
  // and one message, with the reason, replaces those of the statements, which would tell of a
  // part that is not.
  void Abort(const char* text = "数据库操作中断，未删除任何数据！", CString reason = CString()) {
    if (m_bAborted) return;
    if (reason.IsEmpty()) reason = m_db.LastErrorText();
    m_bAborted = true;
    Quelmor::MarkStoreFailureTold(reason);
    m_messages.clear();
    m_messages.push_back({Quelmor::StoreFailureMessage(text, reason), MB_ICONERROR | MB_OK});
  }

  // Whether the row with that Id is still there; a query that cannot run counts as there, so
  // that the user is told rather than told it went.
  bool RowExists(const CString& table, long id) {
    CString sql;
    sql.Format("select 1 from %s where Id=%ld", table, id);
    Ostrel::CADORecordset rs(&m_db);
    if (!rs.Open(sql)) return true;
    return !rs.IsEOF();
  }

  Ostrel::CADODatabase& m_db;  // the settings' database; outlives the scope
  Ostrel::CADOTransaction m_transaction;
  admin_detail::DeletedRows m_deleted;
  const char* m_kind = "city";
  CString m_label;
  std::vector<std::pair<CString, UINT>> m_messages;
  bool m_bFinished = false;
  bool m_bLocked = false;  // another connection holds the writer lock: nothing runs
  bool m_bAborted = false;  // the transaction was lost: nothing more runs, nothing was deleted
  bool m_bOutcomeUnknown = false;  // lost under the commit: it may have been stored
  CString m_strStepError;  // why the last step that failed failed
 public:
  bool OutcomeUnknown() const { return m_bOutcomeUnknown; }
};

using admin_detail::RowRole;

// The names of a city, its province and its country; of a province and its country.
CString CityPathSql() {
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return FormatString(
      "select c.Name, p.Name, k.Name from %s c left join %s p on p.Id=c.PId left join %s k on k.Id=p.CId where c.Id=?",
      settings->GetCityTableName(), settings->GetProvinceTableName(), settings->GetCountryTableName());
}
CString ProvincePathSql() {
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  return FormatString("select p.Name, k.Name from %s p left join %s k on k.Id=p.CId where p.Id=?",
                      settings->GetProvinceTableName(), settings->GetCountryTableName());
}

// Reads the rows of the cities that where (with id) chooses, and of their weather and provenance
// rows, so that each city deleted is kept with them.
void KeepCities(DeletionScope& deletion, const CString& where, long id) {
  const CString cities = FormatString("select Id from %s where %s", CQVCity().GetTableName(), where);
  deletion.Keep(RowRole::City, where, id, "Id");
  for (RowRole role : {RowRole::Weather, RowRole::Handbook, RowRole::Provenance})
    deletion.Keep(role, FormatString("CId in (%s)", cities), id, "CId");
}

// Deletes the city row, then its rows in both weather tables and its provenance; 0 at the first
// failure. What each statement deleted is kept for the recycle entry.
int DeleteCityRows(DeletionScope& deletion, long cityId) {
  CQVCity city;
  if (!deletion.Run(city.GetTableName(), "Id", cityId, MB_ICONERROR)) return 0;
  deletion.Taken(RowRole::City, cityId);
  // Both data sources: no weather row outlives its city.
  CVODiduvor weather;
  if (!deletion.Run(weather.GetTableName(), "CId", cityId, MB_ICONERROR)) return 0;
  deletion.Taken(RowRole::Weather, cityId);
  if (!deletion.Run(weather.GetNewTableName(), "CId", cityId, MB_ICONERROR)) return 0;
  deletion.Taken(RowRole::Handbook, cityId);
  if (!deletion.Run(CQVDBGlobalSetting::GetGlobalSetting()->GetProvenanceTableName(), "CId", cityId, MB_ICONERROR))
    return 0;
  deletion.Taken(RowRole::Provenance, cityId);
  return 1;
}

// A deletion of many rows from a damaged file could spread the damage: such a file is checked
// first (a quick check of SQLite; nothing on a server) and left alone with the error icon.
int CheckBeforeManyDeletions() {
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
  if (!db->IsOpen() || db->QuickCheck()) return 1;  // a closed database fails the deletion itself
  AfxMessageBox(Quelmor::StoreFailureMessage("数据库文件已损坏，未删除任何数据！", db->LastErrorText()), MB_ICONERROR | MB_OK);
  return 0;
}

}  // namespace

int CVODiduvorDataAdmin::GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource) {
  Quelmor::WeatherColumnSet missing;
  return GetWeatherOfCity(weather, cityId, dataSource, missing);
}

int CVODiduvorDataAdmin::GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource,
                                          Quelmor::WeatherColumnSet& missing) {
  weather.Init();
  missing.set();
  m_strLastReadError.Empty();
  if (cityId <= 0) return 1;
  // The id is bound, so every city reads through the one prepared statement of its table. A
  // failed query reads as no row, and LastReadError() says why.
  Quelmor::WeatherRowState state;
  bool found = false;
  if (weather.ReadRowOfCity(cityId, dataSource == 0 ? 0 : 1, state, found)) {
    if (found) missing = state.missing;
  } else {
    m_strLastReadError = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->LastErrorText();
  }
  return 1;
}

int CVODiduvorDataAdmin::GetWeatherOfCity(CVODiduvor& weather, long cityId, int dataSource,
                                          Quelmor::WeatherColumnSet& missing, Quelmor::tagWeatherProvenance& provenance,
                                          int* handbookRows) {
  provenance = {};
  if (handbookRows) *handbookRows = -1;
  weather.Init();
  missing.set();
  if (cityId <= 0) return 1;
  const int source = dataSource == 0 ? 0 : 1;
  const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  // The row and its provenance in one query: opening the manager costs no exchange more.
  CString sql;
  sql.Format("select w.*, p.ID as vdv_origin_id, p.Title as vdv_origin_title, p.Edition as vdv_origin_edition, "
             "p.Period as vdv_origin_period, p.StationId as vdv_origin_station_id, p.StationName as "
             "vdv_origin_station_name, p.Changed as vdv_origin_changed, p.ChangedAt as vdv_origin_changed_at, (select "
             "count(*) from (select 1 from %s limit 1) h) as vdv_handbook_rows from %s w left join %s p on p.CId=w.CId "
             "and p.Source=? where w.CId=? order by w.ID, p.ID",
             settings->GetWeatherNewTableName(),
             source == 0 ? settings->GetWeatherTableName() : settings->GetWeatherNewTableName(),
             settings->GetProvenanceTableName());
  Ostrel::CADORecordset rs(settings->GetGlobalSetting()->GetUserDatabase());
  // A catalogue without the provenance table (an older one, read as it is) reads its rows alone.
  if (!rs.Open(sql, {source, cityId}) || (rs.IsEOF() && !rs.LastErrorText().IsEmpty()))
    return GetWeatherOfCity(weather, cityId, dataSource, missing);
  if (rs.IsEOF()) return 1;
  Quelmor::WeatherRowState state;
  if (!weather.MakeObjectFromRS(rs, state)) return 1;
  missing = state.missing;
  int anyHandbookRow = 0;
  if (handbookRows && rs.ReadField("vdv_handbook_rows", anyHandbookRow)) *handbookRows = anyHandbookRow > 0 ? 1 : 0;
  std::optional<int> originId;
  rs.ReadField("vdv_origin_id", originId);
  if (!originId) return 1;
  provenance.Known = true;
  rs.ReadField("vdv_origin_title", provenance.Title);
  rs.ReadField("vdv_origin_edition", provenance.Edition);
  rs.ReadField("vdv_origin_period", provenance.Period);
  std::optional<int> station;
  rs.ReadField("vdv_origin_station_id", station);
  provenance.StationId = station.value_or(0);
  rs.ReadField("vdv_origin_station_name", provenance.StationName);
  int changed = 0;
  rs.ReadField("vdv_origin_changed", changed);
  provenance.Changed = changed != 0;
  rs.ReadField("vdv_origin_changed_at", provenance.ChangedAt);
  return 1;
}

int CVODiduvorDataAdmin::DeleteWeatherofCity(CQVCity& city) {
  DeletionScope deletion;
  deletion.Describe("city", CityPathSql(), city.ID);
  KeepCities(deletion, "Id=?", city.ID);
  const int done = DeleteCityRows(deletion, city.ID);
  return deletion.Finish() ? done : 0;
}

int CVODiduvorDataAdmin::DeleteWeatherOfProvince(CQVCountry& country, CQVProvince& province) {
  (void)country;  // the province is found by its own id: siblings may share a name
  m_bLastDeletionStored = false;
  if (!CheckBeforeManyDeletions()) return 0;
  DeletionScope deletion;
  deletion.Describe("province", ProvincePathSql(), province.ID);
  deletion.Keep(RowRole::Province, "Id=?", province.ID, "Id");
  KeepCities(deletion, "PId=?", province.ID);
  if (tagCityNode* provinceNode = FindProvinceNodeById(province.ID)) {
    std::vector<long> cityIds;
    cityIds.reserve(provinceNode->Children.size());
    for (const tagCityNode* city : provinceNode->Children) cityIds.push_back(static_cast<long>(city->NodeId));
    if (!deletion.DeleteCitiesTogether(province.ID, cityIds)) {
      for (long city : cityIds) DeleteCityRows(deletion, city);  // a failing city is told; the others go on
    }
  }
  // A city the tree does not hold (another writer added it since) keeps its province.
  CString held;
  held.Format("省份 [%s] 中还有城市，未删除该省份！", province.Name);
  const int done = deletion.RunUnlessReferenced(province.GetTableName(), province.ID, CQVCity().GetTableName(), "PId",
                                                0, held);
  if (done) deletion.Taken(RowRole::Province, province.ID);
  else deletion.SetKind("cities");  // the province stays: what can be undone is its cities
  m_bLastDeletionStored = deletion.Finish();
  return m_bLastDeletionStored ? done : 0;
}

int CVODiduvorDataAdmin::DeleteCountry(CQVCountry& country) {
  m_bLastDeletionStored = false;
  if (!CheckBeforeManyDeletions()) return 0;
  DeletionScope deletion;
  deletion.Describe("country", "select Name from " + country.GetTableName() + " where Id=?", country.ID);
  deletion.Keep(RowRole::Country, "Id=?", country.ID, "Id");
  // A province the manager's tree did not show (another writer added it since) keeps its country.
  const int done = deletion.RunUnlessReferenced(country.GetTableName(), country.ID, CQVProvince().GetTableName(), "CId",
                                                MB_ICONERROR, "请先删除该国家所属省份的气象资料！");
  if (done) deletion.Taken(RowRole::Country, country.ID);
  m_bLastDeletionStored = deletion.Finish();
  return m_bLastDeletionStored ? done : 0;
}
