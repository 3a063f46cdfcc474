#include "admin/RecycleBin.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "admin/DeletedRows.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/ADOTransaction.h"
#include "records/StoreFailure.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace Quelmor {
namespace {

using admin_detail::RowRole;
using admin_detail::RowValues;

const Ostrel::Value* Find(const RowValues& row, const char* column) {
  for (const auto& [name, value] : row)
    if (name == column) return &value;
  return nullptr;
}
long IdOf(const RowValues& row, const char* column) {
  const Ostrel::Value* value = Find(row, column);
  return value && value->GetKind() == Ostrel::Value::Kind::Integer ? static_cast<long>(value->AsInteger()) : 0;
}
std::string NameOf(const RowValues& row) {
  const Ostrel::Value* value = Find(row, "name");
  return value && value->GetKind() == Ostrel::Value::Kind::Text ? value->AsText() : std::string();
}

const char* KindText(const CString& kind) {
  if (kind == "province") return "省份";
  if (kind == "country") return "国家";
  return "城市";
}

// A restore in one transaction: every check before the first write, then every row, then the
// entry's removal.
class Restore {
 public:
  explicit Restore(tagRestoreOutcome& outcome)
      : m_out(outcome), m_db(*CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()) {}

  void Run(long id) {
    Ostrel::CADOTransaction transaction(m_db);
    if (!transaction.IsActive()) return Failed();
    if (!ReadEntry(id)) return;
    if (!Check()) return;
    if (!Insert(id)) {
      if (m_out.message.IsEmpty()) Failed();
      return;
    }
    if (!transaction.Commit()) return Failed();
    m_out.result = RestoreResult::Restored;
    const tagRecycledDeletion& what = m_out.deletion;
    if (what.Kind == "cities") {
      // A province kept for a city another writer added: its cities deleted, not the province.
      m_out.message.Format("restored %d %s of %s", what.Cities, what.Cities == 1 ? "city" : "cities", what.Label);
      m_out.userMessage.Format("已恢复 [%s] 的 %d 个城市", what.Label, what.Cities);
    } else {
      m_out.message = FormatString("restored the %s %s", what.Kind, what.Label);
      if (what.Kind != "city" && what.Cities > 0)
        m_out.message.AppendFormat(" with %d %s", what.Cities, what.Cities == 1 ? "city" : "cities");
      m_out.userMessage = FormatString("已恢复%s [%s]", CString(KindText(what.Kind)), what.Label);
      if (what.Kind != "city" && what.Cities > 0) m_out.userMessage.AppendFormat("及其 %d 个城市", what.Cities);
    }
    m_out.message.AppendFormat(" (deleted %s)", what.DeletedAt);
    m_out.userMessage += "。";
  }

 private:
  bool ReadEntry(long id) {
    const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    Ostrel::CADORecordset entry(&m_db);
    if (!entry.Open(FormatString("select ID, DeletedAt, Kind, Label, Cities from %s where ID=?",
                                 settings->GetRecycleTableName()),
                    {id})) {
      Failed();
      return false;
    }
    if (entry.IsEOF()) {
      if (!entry.LastErrorText().IsEmpty()) {
        Failed();
        return false;
      }
      m_out.result = RestoreResult::NotFound;
      m_out.message.Format("no deletion has the id %ld (vodiduvor restore lists those that can be restored)", id);
      m_out.userMessage.Format("没有编号为 %ld 的可恢复的删除！", id);
      return false;
    }
    tagRecycledDeletion& what = m_out.deletion;
    entry.ReadFieldAt(0, what.ID);
    entry.ReadFieldAt(1, what.DeletedAt);
    entry.ReadFieldAt(2, what.Kind);
    entry.ReadFieldAt(3, what.Label);
    entry.ReadFieldAt(4, what.Cities);
    entry.CloseRecordset();

    // The location rows, which the checks need; the weather and provenance rows, the bulk of a
    // province, are read one at a time as they are put back.
    return ReadRows(id, "TableRole in ('country', 'province', 'city')", {}, [&](RowRole role, RowValues& values) {
      m_rows[role].push_back(std::move(values));
      return true;
    });
  }

  // Reads the kept rows of the deletion that meet where (with params after the deletion's id), in
  // the order they were taken, and hands each to take. False when one does not read (said) or
  // the query failed.
  template <class Take>
  bool ReadRows(long id, const char* where, const Ostrel::Params& params, Take take) {
    Ostrel::CADORecordset rows(&m_db);
    Ostrel::Params all{id};
    all.insert(all.end(), params.begin(), params.end());
    if (!rows.Open(FormatString("select TableRole, RowData from %s where RecycleId=? and %s order by ID",
                                CQVDBGlobalSetting::GetGlobalSetting()->GetRecycleRowTableName(), CString(where)),
                   all)) {
      Failed();
      return false;
    }
    for (; !rows.IsEOF(); rows.MoveToNext()) {
      CString roleName, data;
      RowRole role{};
      RowValues values;
      if (!rows.ReadFieldAt(0, roleName) || !rows.ReadFieldAt(1, data) ||
          !admin_detail::RowRoleFromName(roleName.str(), role) || !admin_detail::DecodeRow(data.str(), values) ||
          values.empty()) {
        m_out.message.Format("the deletion %ld cannot be restored: what it kept does not read", id);
        m_out.userMessage = "无法恢复：保存的删除数据已损坏！";
        return false;
      }
      if (!take(role, values)) return false;
    }
    if (!rows.LastErrorText().IsEmpty()) {
      Failed();
      return false;
    }
    return true;
  }

  bool InsertRow(RowRole role, const RowValues& row) {
    CString columns, marks;
    Ostrel::Params values;
    for (const auto& [name, value] : row) {
      columns += (columns.IsEmpty() ? "" : ", ") + CString(name);
      marks += marks.IsEmpty() ? "?" : ", ?";
      values.push_back(value);
    }
    if (m_db.RunStatement(FormatString("insert into %s (%s) values (%s)", admin_detail::RowRoleTable(role), columns, marks),
                          values))
      return true;
    Failed();
    return false;
  }

  // Whether a row of table meets where (with params); errors count as a failure of the restore.
  bool Exists(const CString& table, const char* where, const Ostrel::Params& params, bool& exists) {
    Ostrel::CADORecordset rs(&m_db);
    if (!rs.Open(FormatString("select 1 from %s where %s", table, CString(where)), params)) return false;
    exists = !rs.IsEOF();
    return rs.LastErrorText().IsEmpty();
  }

  bool Refuse(RestoreResult result, const CString& why, const CString& userWhy) {
    m_out.result = result;
    m_out.message.Format("%s cannot be restored: %s", m_out.deletion.Label, why);
    m_out.userMessage.Format("无法恢复 [%s]：%s", m_out.deletion.Label, userWhy);
    return false;
  }

  bool Check() {
    const CString countries = admin_detail::RowRoleTable(RowRole::Country);
    const CString provinces = admin_detail::RowRoleTable(RowRole::Province);
    const CString cities = admin_detail::RowRoleTable(RowRole::City);
    std::set<long> restoredCountries, restoredProvinces;
    bool exists = false;
    for (const RowValues& row : m_rows[RowRole::Country]) {
      const std::string name = NameOf(row);
      if (!Exists(countries, "Name=?", {name}, exists)) return FailedFalse();
      if (exists)
        return Refuse(RestoreResult::NameTaken, FormatString("a country named %s is there again", CString(name)),
                      FormatString("已有名为 [%s] 的国家，请先将其改名或删除！", CString(name)));
      restoredCountries.insert(IdOf(row, "id"));
    }
    // A province goes back into its country, a city into its province: the parent restored with
    // it or still there, and no sibling named as it is.
    struct Level {
      RowRole role;
      const char* parentColumn;       // of the deleted row
      const CString& parentTable;
      const std::set<long>& restoredParents;
      const CString& table;
      const char* siblingWhere;       // the parent id and the name
      std::set<long>* restored;       // the ids this level restores, for the level below; or null
      const char* parentGone;         // "%ld": the parent's id
      const char* userParentGone;
      const char* nameTaken;          // "%s": the name
      const char* userNameTaken;
    };
    const Level levels[] = {
        {RowRole::Province, "cid", countries, restoredCountries, provinces, "CId=? and Name=?", &restoredProvinces,
         "its country (id %ld) has been deleted since; restore that first", "它所属的国家已被删除，请先恢复该国家！",
         "its country has a province named %s again", "所属国家中已有名为 [%s] 的省份，请先将其改名或删除！"},
        {RowRole::City, "pid", provinces, restoredProvinces, cities, "PId=? and Name=?", nullptr,
         "its province (id %ld) has been deleted since; restore that first", "它所属的省份已被删除，请先恢复该省份！",
         "its province has a city named %s again", "所属省份中已有名为 [%s] 的城市，请先将其改名或删除！"},
    };
    for (const Level& level : levels) {
      for (const RowValues& row : m_rows[level.role]) {
        const long parentId = IdOf(row, level.parentColumn);
        const std::string name = NameOf(row);
        if (!level.restoredParents.count(parentId)) {
          if (!Exists(level.parentTable, "Id=?", {parentId}, exists)) return FailedFalse();
          if (!exists)
            return Refuse(RestoreResult::ParentGone, FormatString(level.parentGone, parentId), level.userParentGone);
        }
        if (!Exists(level.table, level.siblingWhere, {parentId, name}, exists)) return FailedFalse();
        if (exists)
          return Refuse(RestoreResult::NameTaken, FormatString(level.nameTaken, CString(name)),
                        FormatString(level.userNameTaken, CString(name)));
        if (level.restored) level.restored->insert(IdOf(row, "id"));
      }
    }
    return true;
  }

  bool Insert(long id) {
    for (RowRole role : {RowRole::Country, RowRole::Province, RowRole::City})
      for (const RowValues& row : m_rows[role])
        if (!InsertRow(role, row)) return false;
    for (RowRole role : {RowRole::Weather, RowRole::Handbook, RowRole::Provenance}) {
      if (!ReadRows(id, "TableRole=?", {admin_detail::RowRoleName(role)},
                    [&](RowRole kept, RowValues& values) { return InsertRow(kept, values); }))
        return false;
    }
    const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    if (!m_db.RunStatement(FormatString("delete from %s where RecycleId=?", settings->GetRecycleRowTableName()), {id}) ||
        !m_db.RunStatement(FormatString("delete from %s where ID=?", settings->GetRecycleTableName()), {id}))
      return false;
    // Where the restored place is, for a caller that selects it.
    if (!m_rows[RowRole::City].empty()) {
      m_out.cityId = IdOf(m_rows[RowRole::City].front(), "id");
      m_out.provinceId = IdOf(m_rows[RowRole::City].front(), "pid");
    }
    if (!m_rows[RowRole::Province].empty()) m_out.provinceId = IdOf(m_rows[RowRole::Province].front(), "id");
    if (!m_rows[RowRole::Country].empty()) m_out.countryId = IdOf(m_rows[RowRole::Country].front(), "id");
    if (m_out.countryId == 0 && m_out.provinceId > 0) {
      Ostrel::CADORecordset rs(&m_db);
      if (rs.Open(FormatString("select CId from %s where Id=?", admin_detail::RowRoleTable(RowRole::Province)),
                  {m_out.provinceId}) &&
          !rs.IsEOF())
        rs.ReadFieldAt(0, m_out.countryId);
    }
    return true;
  }

  void Failed() {
    m_out.result = RestoreResult::Failed;
    const CString reason = m_db.LastErrorText();
    if (Ostrel::CADODatabase::IsLockHeldByAnother(reason)) {
      m_out.message.Format("nothing was restored: %s", reason);
      m_out.userMessage = Quelmor::StoreFailureMessage("数据库正被其他程序写入，请稍后再试！", reason);
      return;
    }
    m_out.message.Format("nothing was restored: %s", reason);
    m_out.userMessage = Quelmor::StoreFailureMessage("操作数据库失败，未恢复任何数据！", reason);
  }
  bool FailedFalse() {
    Failed();
    return false;
  }

  tagRestoreOutcome& m_out;
  Ostrel::CADODatabase& m_db;
  std::map<RowRole, std::vector<RowValues>> m_rows;
};

}  // namespace

int ListRecycledDeletions(std::vector<tagRecycledDeletion>& deletions, CString& error) {
  deletions.clear();
  Ostrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  // A catalogue of an older version opened for reading has no recycle table: nothing it deleted
  // was kept.
  if (db->IsOpen() && !db->TableExists(CQVDBGlobalSetting::GetGlobalSetting()->GetRecycleTableName())) return 1;
  Ostrel::CADORecordset rs(db);
  if (!rs.Open(FormatString("select ID, DeletedAt, Kind, Label, Cities from %s order by ID desc",
                            CQVDBGlobalSetting::GetGlobalSetting()->GetRecycleTableName()))) {
    error = rs.LastErrorText();
    return 0;
  }
  for (; !rs.IsEOF(); rs.MoveToNext()) {
    tagRecycledDeletion deletion;
    rs.ReadFieldAt(0, deletion.ID);
    rs.ReadFieldAt(1, deletion.DeletedAt);
    rs.ReadFieldAt(2, deletion.Kind);
    rs.ReadFieldAt(3, deletion.Label);
    rs.ReadFieldAt(4, deletion.Cities);
    deletions.push_back(std::move(deletion));
  }
  if (!rs.LastErrorText().IsEmpty()) {
    error = rs.LastErrorText();
    return 0;
  }
  return 1;
}

tagRestoreOutcome RestoreRecycledDeletion(long id) {
  tagRestoreOutcome outcome;
  Restore(outcome).Run(id);
  return outcome;
}

}  // namespace Quelmor
