/*
 * Ties one TempDatabase to the life of each test: SetUp makes it and checks it, the body reaches
 * it through Db(), and TearDown destroys it. Db() dereferences the pointer unchecked, so it must
 * not be called before SetUp has made the database or after TearDown.
 */
#pragma once
// BackendTest: a test fixture run once per record-store engine, each run on a fresh
// TempDatabase. PostgreSQL runs are skipped when VDV_TEST_PG_URI is unset.
//
//   class MyTest : public vdv_test::BackendTest {};
//   TEST_P(MyTest, Something) { Db().AddCountry("中国"); … }
//   VDV_INSTANTIATE_BACKENDS(MyTest);

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TempDatabase.h"

namespace vdv_test {

class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // Must come before the construction below: without a server the TempDatabase constructor
    // records a failure, where a skip is wanted.
    if (GetParam() == Backend::PostgreSQL && TempDatabase::PostgresServerUri().empty()) {
      GTEST_SKIP() << "VDV_TEST_PG_URI is not set, so there is no PostgreSQL server for this run "
                      "(scripts/test starts one)";
    }
    m_database = std::make_unique<TempDatabase>(GetParam());
    ASSERT_TRUE(m_database->IsReady());
    // Confirms that the global setting really switched engines, so that a PostgreSQL run cannot
    // pass on SQLite.
    ASSERT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase()->GetEngine(),
              GetParam() == Backend::SQLite ? Ostrel::CADODatabase::Engine::SQLite
                                            : Ostrel::CADODatabase::Engine::PostgreSQL);
  }
  void TearDown() override { m_database.reset(); }

  TempDatabase& Db() { return *m_database; }
  bool IsSQLite() const { return GetParam() == Backend::SQLite; }

 private:
  std::unique_ptr<TempDatabase> m_database;
};

// Supplies the last part of the test name, as in Engines/MyTest.Something/SQLite.
inline std::string BackendTestName(const ::testing::TestParamInfo<Backend>& info) {
  return BackendName(info.param);
}

}  // namespace vdv_test

#define VDV_INSTANTIATE_BACKENDS(Suite)                                                           \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                        \
                           ::testing::Values(::vdv_test::Backend::SQLite, ::vdv_test::Backend::PostgreSQL), \
                           ::vdv_test::BackendTestName)
