#pragma once
// admin_detail: what a deletion takes, kept so that it can be brought back (admin/RecycleBin.h).
// Internal to the module.
//
// A row is kept as text, one column a line: "name<TAB>kind<TAB>value", kind N (no value), I (a
// whole number), R (a real, 17 significant digits, so that it reads back as the same double) or
// T (a text, with "\\", tab and line breaks escaped). Every value comes back as the engine held it.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "afx/afxstr.h"
#include "ostrel/ADODatabase.h"
#include "ostrel/ADORecordset.h"
#include "ostrel/Value.h"

namespace admin_detail {

// The tables a deletion takes rows of, in the order a restore puts them back.
enum class RowRole { Country, Province, City, Weather, Handbook, Provenance };
inline constexpr RowRole kRowRoles[] = {RowRole::Country, RowRole::Province, RowRole::City,
                                        RowRole::Weather, RowRole::Handbook, RowRole::Provenance};

// "country", "province", "city", "weather", "handbook", "provenance": the TableRole column.
const char* RowRoleName(RowRole role);
bool RowRoleFromName(const std::string& name, RowRole& role);
// The table of a role, by the settings' names.
CString RowRoleTable(RowRole role);

using RowValues = std::vector<std::pair<std::string, Ostrel::Value>>;  // column (lower case), value

// The current row of rs as text.
bool EncodeCurrentRow(Ostrel::CADORecordset& rs, CString& text);
bool DecodeRow(const std::string& text, RowValues& values);

// The rows a deletion is about to take, read before each statement, and those it took, kept once
// the statement has succeeded; the whole then goes into the recycle tables in the deletion's
// transaction.
class DeletedRows {
 public:
  explicit DeletedRows(Ostrel::CADODatabase& db) : m_db(db) {}

  // Reads the rows of role's table that meet where (with params) as rows that may be taken,
  // each under the value of its column keyColumn. False when the query failed (db says why).
  bool Read(RowRole role, const CString& where, const Ostrel::Params& params, const char* keyColumn);
  // The rows read under key for role were deleted: they are kept.
  void Take(RowRole role, long key);
  // The keys of role's rows read and not taken yet, ascending.
  std::vector<long> ReadKeys(RowRole role) const;

  bool IsEmpty() const { return m_taken.empty(); }
  // The cities taken.
  int CityCount() const;

  // Writes what was taken as one deletion (kind "city", "province" or "country", label the path of
  // its names) at the current time. False when a statement failed (db says why).
  bool Write(const char* kind, const CString& label);

 private:
  Ostrel::CADODatabase& m_db;
  std::map<std::pair<RowRole, long>, std::vector<CString>> m_read;  // by role and key
  std::vector<std::pair<RowRole, CString>> m_taken;                  // in the order taken
};

}  // namespace admin_detail
