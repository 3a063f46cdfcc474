#pragma once
// AdminTest: a fresh record store per engine, the headless backend's message boxes, the
// statements that reach the database, and the location tree written out as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/VODiduvorDataAdmin.h"
#include "afx/afxheadless.h"
#include "ostrel/StatementTrace.h"
#include "records/QVCity.h"
#include "records/QVCountry.h"
#include "records/QVProvince.h"
#include "support/BackendTest.h"

namespace admin_test {

using Node = CVODiduvorDataAdmin::tagCityNode;

// A message box as the tests compare it.
struct Box {
  std::string text;
  MessageBoxIcon icon;
  std::vector<int> buttons;
  friend bool operator==(const Box&, const Box&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  out << '"' << box.text << "\" " << MessageBoxIconName(box.icon) << " [";
  for (int answer : box.buttons) out << MessageBoxAnswerName(answer) << ' ';
  return out << ']';
}

inline Box ErrorBox(const std::string& text) { return Box{text, MessageBoxIcon::Error, {IDOK}}; }
inline Box PlainBox(const std::string& text) { return Box{text, MessageBoxIcon::None, {IDOK}}; }
inline Box DeleteErrorBox(const std::string& table) { return ErrorBox("删除表 \"" + table + "\" 时出错!"); }
inline const Box kCountryLost = ErrorBox("国家信息丢失？！");
inline const Box kProvinceLost = ErrorBox("省份丢失？！");

// The tree as text: name(id) for each node, "-" after a collapsed one, its children in braces;
// "!" before a child whose Parent is not the node.
inline std::string Dump(const Node* node) {
  if (!node) return "none";
  std::string out = std::string(node->NodeName.GetString()) + "(" + std::to_string(node->NodeId) + ")";
  if (node->Expanded == 0) out += "-";
  else if (node->Expanded != 1) out += "?" + std::to_string(node->Expanded);
  if (!node->Children.empty()) {
    out += "{";
    for (std::size_t i = 0; i < node->Children.size(); ++i) {
      if (i) out += " ";
      if (node->Children[i]->Parent != node) out += "!";
      out += Dump(node->Children[i]);
    }
    out += "}";
  }
  return out;
}

inline CQVCountry CountryKey(const char* name, int id) {
  CQVCountry key;
  key.Name = name;
  key.ID = id;
  return key;
}
inline CQVProvince ProvinceKey(const char* name, int id) {
  CQVProvince key;
  key.Name = name;
  key.ID = id;
  return key;
}
inline CQVCity CityKey(const char* name, int id) {
  CQVCity key;
  key.Name = name;
  key.ID = id;
  return key;
}

class AdminTest : public vdv_test::BackendTest {
 protected:
  void SetUp() override {
    vdv_test::BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Ui().Reset();
  }
  void TearDown() override {
    Ostrel::SetStatementObserver({});
    Ui().Reset();
    vdv_test::BackendTest::TearDown();
  }

  static CHeadlessBackend& Ui() { return AfxGetHeadlessBackend(); }

  // The boxes shown, each with what was not done; the reason a failure of the store gives on a
  // line of its own after it ("原因：…") is in Reasons().
  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const MessageBoxRecord& record : AfxGetHeadlessBackend().MessageBoxes()) {
      const std::string text = record.text.str();
      boxes.push_back(Box{text.substr(0, text.find(kReasonLine)), record.icon, record.buttons});
    }
    return boxes;
  }
  // The reason of each box, "" for one without.
  std::vector<std::string> Reasons() const {
    std::vector<std::string> reasons;
    for (const MessageBoxRecord& record : AfxGetHeadlessBackend().MessageBoxes()) {
      const std::string text = record.text.str();
      const std::size_t at = text.find(kReasonLine);
      reasons.push_back(at == std::string::npos ? "" : text.substr(at + 2));
    }
    return reasons;
  }
  static constexpr const char* kReasonLine = "\r\n原因：";

  // Records every statement from now on.
  void TraceStatements() {
    m_statements.clear();
    Ostrel::SetStatementObserver([this](std::string_view sql) { m_statements.emplace_back(sql); });
  }
  // The statements on the data in the order they ran, without the transactions' own (begin,
  // the writer lock, savepoints, commit); AllStatements() has those too.
  std::vector<std::string> Statements() const {
    std::vector<std::string> data;
    for (const std::string& sql : m_statements)
      if (!IsTransactionControl(sql)) data.push_back(sql);
    return data;
  }
  const std::vector<std::string>& AllStatements() const { return m_statements; }
  static bool IsTransactionControl(const std::string& sql) {
    for (const char* prefix : {"begin", "commit", "rollback", "savepoint", "release", "select pg_advisory_xact_lock"})
      if (sql.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // What a deletion of many rows runs first: SQLite's check of the file (a server has none).
  std::vector<std::string> QuickCheckStatements() const {
    return IsSQLite() ? std::vector<std::string>{"pragma quick_check(1)"} : std::vector<std::string>{};
  }

  // Rows with the ids the test chooses.
  void Country(int id, const std::string& name) {
    ASSERT_TRUE(Db().Exec("insert into " + vdv_test::TempDatabase::CountryTable() + " (Id,Name) values (" +
                              std::to_string(id) + ",?)",
                          {name}));
  }
  void Province(int id, int countryId, const std::string& name) {
    ASSERT_TRUE(Db().Exec("insert into " + vdv_test::TempDatabase::ProvinceTable() + " (Id,CId,Name) values (" +
                              std::to_string(id) + "," + std::to_string(countryId) + ",?)",
                          {name}));
  }
  void City(int id, int provinceId, const std::string& name) {
    ASSERT_TRUE(Db().Exec("insert into " + vdv_test::TempDatabase::CityTable() + " (Id,PId,Name) values (" +
                              std::to_string(id) + "," + std::to_string(provinceId) + ",?)",
                          {name}));
  }

 private:
  std::vector<std::string> m_statements;
};

}  // namespace admin_test
