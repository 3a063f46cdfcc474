// Bad databases in the manager and its editor, headless: add, modify, delete and copy on a store
// that refuses every write (read-only, locked by another connection, a weather table gone, a
// column of the wrong type) show their error boxes, leave the dialogs usable and lose nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "../ui/UiTestSupport.h"
#include "res/resource.h"
#include "ui/QvUiWeatherManagerDlg.h"

namespace {

using vdv_test::TempDatabase;

CQVDBGlobalSetting* Settings() { return CQVDBGlobalSetting::GetGlobalSetting(); }

// Holds the write lock of the file from a connection of its own, as another program would.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    m_locked = sqlite3_exec(m_db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLockHolder() {
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
  }
  bool IsLocked() const { return m_locked; }

 private:
  sqlite3* m_db = nullptr;
  bool m_locked = false;
};

struct ExpectedBox {
  std::string text;
  MessageBoxIcon icon;
};

class BadDatabaseDialogs : public ui_test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    c = SeedCatalogue();
  }
  void TearDown() override {
    Settings()->GetUserDatabase()->SetBusyTimeout(Ostrel::CADODatabase::kDefaultBusyTimeoutMilliseconds);
    DialogTest::TearDown();
  }

  // Every row of the five tables, read through the test's own connection.
  std::string Rows() { return TableRows({TempDatabase::CountryTable(), TempDatabase::ProvinceTable(), TempDatabase::CityTable(),
                                         TempDatabase::WeatherTable(), TempDatabase::WeatherNewTable()}); }
  std::string LocationRows() {
    return TableRows({TempDatabase::CountryTable(), TempDatabase::ProvinceTable(), TempDatabase::CityTable()});
  }
  std::string TableRows(const std::vector<std::string>& tables) {
    std::string rows;
    for (const std::string& table : tables) {
      rows += "[" + table + "]\n";
      for (const auto& row : Db().Rows("select * from " + table + " order by 1")) {
        for (const auto& cell : row) rows += cell.value_or("NULL") + "|";
        rows += "\n";
      }
    }
    return rows;
  }

  // In one manager: adds 珠海 in the editor, modifies Beijing's summer pressure, deletes 深圳 (the
  // question answered OK) and copies 广州; each refused OK in the editor is followed by Cancel.
  void RunEveryCommand() {
    CQvUiWeatherManagerDlg manager;
    auto refusedEditor = [&](const char* caption, const char* value) {
      ui.QueueStep([&, caption, value](CDialog&) {
        ASSERT_TRUE(ui.SetGridValue(caption, value));
        ui.Click(IDOK);
        EXPECT_EQ(ui.Backend().DialogStack().size(), 2u) << "the editor stays open after its error";
        ui.Click(IDCANCEL);
      });
    };
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
      ui.Click(IDC_BTN_ADD);
    });
    refusedEditor("城市", "珠海");
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
      ui.Click(IDC_BTN_MODIFY);
    });
    refusedEditor("夏季大气压(Pa)", "90000");
    ui.QueueStep([&](CDialog&) {
      ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
      ui.QueueAnswer(IDOK);  // the question
      ui.Click(IDC_BTN_DELETE);
      EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/深圳");
      ASSERT_TRUE(ui.SelectTreePath("中国/广东/广州"));
      ui.Click(IDC_BTN_COPY);
      EXPECT_EQ(ui.SelectedTreePath().Value(), "中国/广东/广州");
      ui.Click(IDCANCEL);
    });
    manager.DoModal();
    ExpectCleanScript();
  }

  void ExpectBoxes(const std::vector<ExpectedBox>& expected) {
    const auto& boxes = ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), expected.size()) << Boxes();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      // What was not done; a failure of the store says why on a line of its own.
      const std::string text = boxes[k].text.str();
      const std::size_t reason = text.find("\r\n原因：");
      EXPECT_EQ(text.substr(0, reason), expected[k].text) << k;
      if (boxes[k].icon == MessageBoxIcon::Error) {
        EXPECT_NE(reason, std::string::npos) << k << ": a failure without its reason: " << text;
      }
      EXPECT_EQ(boxes[k].icon, expected[k].icon) << k << ": " << boxes[k].text.GetString();
    }
  }

  // The boxes of RunEveryCommand on a store where every write fails: the deletion stops at its
  // first statement and says once that nothing was deleted, or, where another connection holds the
  // writer lock, runs none; the editor and the copy say that the lock is held.
  static std::vector<ExpectedBox> RefusedEverywhere(bool locked) {
    const std::string busy = "数据库正被其他程序写入，请稍后再试！";
    return {
        {locked ? busy : "操作数据库时出错！", MessageBoxIcon::Error},  // add
        {locked ? busy : "操作数据库时出错！", MessageBoxIcon::Error},  // modify
        {"确定要删除城市 [中国]/[广东]/[深圳] 的气象资料吗？", MessageBoxIcon::Warning},
        // One box for the deletion, none for each of its statements: every one would fail so.
        {locked ? "数据库正被其他程序写入，未删除任何数据！" : "无法写入数据库，未删除任何数据！", MessageBoxIcon::Error},
        {locked ? busy : "操作数据库失败！", MessageBoxIcon::Error},  // copy
    };
  }

  ui_test::Catalogue c;
};

TEST_F(BadDatabaseDialogs, OnAReadOnlyDatabaseEveryCommandShowsItsErrorAndLosesNothing) {
  const std::string rows = Rows();
  ASSERT_EQ(Settings()->SetConnectionUri(CString(Db().ReadOnlyUri())), 1);
  RunEveryCommand();
  ExpectBoxes(RefusedEverywhere(false));
  EXPECT_EQ(Rows(), rows);
}

TEST_F(BadDatabaseDialogs, OnADatabaseLockedByAnotherConnectionEveryCommandShowsItsErrorAndLosesNothing) {
  const std::string rows = Rows();
  Settings()->GetUserDatabase()->SetBusyTimeout(200);  // ms; the command waits this long, then fails
  {
    WriteLockHolder holder(Db().Path());
    ASSERT_TRUE(holder.IsLocked());
    RunEveryCommand();
  }
  ExpectBoxes(RefusedEverywhere(true));
  EXPECT_NE(Settings()->GetUserDatabase()->LastErrorText().Find("database is locked"), -1)
      << Settings()->GetUserDatabase()->LastErrorText().GetString();
  EXPECT_EQ(Rows(), rows);
}

// The weather tables are dropped behind the open manager's back: the city rows the commands
// store stay, and each weather write shows its error.
TEST_F(BadDatabaseDialogs, WithTheWeatherTablesGoneTheCommandsSayWhatFailedAndKeepTheCatalogue) {
  CQvUiWeatherManagerDlg manager;
  const std::string locations = LocationRows();
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(Db().Exec("drop table " + TempDatabase::WeatherTable()));
    ASSERT_TRUE(Db().Exec("drop table " + TempDatabase::WeatherNewTable()));
    ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
    EXPECT_EQ(ui.GridText("夏季大气压(Pa)").Value(), "") << "no row to show";
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "90000"));
    ui.Click(IDOK);
    EXPECT_EQ(ui.Backend().DialogStack().size(), 2u);
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/广东/深圳"));
    ui.QueueAnswer(IDOK);
    ui.Click(IDC_BTN_DELETE);
    ui.Click(IDCANCEL);
  });
  manager.DoModal();
  ExpectCleanScript();
  ExpectBoxes({
      {"读取数据库时出错！", MessageBoxIcon::Error},  // 北京 selected: its row cannot be read
      {"操作数据库时出错！", MessageBoxIcon::Error},  // modify: the weather row cannot be looked up
      {"读取数据库时出错！", MessageBoxIcon::Error},  // 深圳 selected
      {"确定要删除城市 [中国]/[广东]/[深圳] 的气象资料吗？", MessageBoxIcon::Warning},
      {"删除表 \"" + TempDatabase::WeatherTable() + "\" 时出错!", MessageBoxIcon::Error},
  });
  // The city row of 深圳 went before its weather statement failed, as the deletion runs its
  // statements one by one; every other location row is still there.
  std::string expected = locations;
  const std::string shenzhenRow = std::to_string(c.shenzhen) + "|" + std::to_string(c.guangdong) + "|深圳|\n";
  ASSERT_NE(expected.find(shenzhenRow), std::string::npos);
  expected.erase(expected.find(shenzhenRow), shenzhenRow.size());
  EXPECT_EQ(LocationRows(), expected);
}

// A strict design-code table whose summer pressure is an integer column: a pressure with a
// fraction cannot be stored; the row keeps its value.
TEST_F(BadDatabaseDialogs, AColumnOfTheWrongTypeRefusesTheSaveAndKeepsTheRow) {
  const std::string weather = TempDatabase::WeatherTable();
  std::string create = Db().Text("select sql from sqlite_master where name='" + weather + "'").value_or("");
  const std::size_t column = create.find("XjDqy real");
  ASSERT_NE(column, std::string::npos) << create;
  create.replace(column, 10, "XjDqy integer");
  create.replace(create.find(weather), weather.size(), "W2");
  ASSERT_TRUE(Db().Exec(create + " strict"));
  ASSERT_TRUE(Db().Exec("update " + weather + " set XjDqy = round(XjDqy)"));
  ASSERT_TRUE(Db().Exec("insert into W2 select * from " + weather));
  ASSERT_TRUE(Db().Exec("drop table " + weather));
  ASSERT_TRUE(Db().Exec("alter table W2 rename to " + weather));
  Settings()->SetConnectionUri(CString(Db().Uri()));  // a fresh connection sees the new table
  const std::string rows = Rows();
  CQvUiWeatherManagerDlg manager;
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SelectTreePath("中国/北京/北京"));
    ui.Click(IDC_BTN_MODIFY);
  });
  ui.QueueStep([&](CDialog&) {
    ASSERT_TRUE(ui.SetGridValue("夏季大气压(Pa)", "99865"));  // 998.65 hPa
    ui.Click(IDOK);
    EXPECT_EQ(ui.Backend().DialogStack().size(), 2u);
    ui.Click(IDCANCEL);
  });
  ui.QueueStep([&](CDialog&) { ui.Click(IDCANCEL); });
  manager.DoModal();
  ExpectCleanScript();
  ExpectBoxes({{"操作数据库时出错！", MessageBoxIcon::Error}});
  EXPECT_NE(Settings()->GetUserDatabase()->LastErrorText().Find("cannot store REAL value in INTEGER column"), -1)
      << Settings()->GetUserDatabase()->LastErrorText().GetString();
  EXPECT_EQ(Rows(), rows);
}

}  // namespace
