// The transaction scope: what it keeps, what it rolls back, and how it joins an open transaction.

#include <gtest/gtest.h>

#include "ostrel/ADOTransaction.h"
#include "support/BackendTest.h"

namespace {

class TransactionTest : public vdv_test::BackendTest {
 protected:
  Ostrel::CADODatabase& Store() { return *CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase(); }
  // The name is bound as a value, and a result of 0 from RunStatement becomes false. It runs on
  // the same store as the transaction scope, so the row belongs to the open transaction.
  bool Insert(const char* name) {
    return Store().RunStatement(CString("insert into " + Db().CountryTable() + " (Name) values (?)"), {name}) != 0;
  }
  long long Countries() { return Db().Count(Db().CountryTable()); }
};

TEST_P(TransactionTest, WhatIsNotCommittedIsRolledBackOnEveryWayOut) {
  // Left early, as after a failed step.
  auto storeTwo = [&](bool commit) {
    // Every return below destroys this scope, and the destructor is what rolls back when Commit()
    // was not reached.
    Ostrel::CADOTransaction transaction(Store());
    if (!transaction.IsActive() || !Insert("甲")) return false;
    if (!commit) return false;
    return Insert("乙") && transaction.Commit();
  };
  EXPECT_FALSE(storeTwo(false));
  EXPECT_FALSE(Store().IsInTransaction());
  // 甲 was inserted before the early return, so a count of 0 means it was really undone.
  EXPECT_EQ(Countries(), 0);
  EXPECT_TRUE(storeTwo(true));
  EXPECT_FALSE(Store().IsInTransaction());
  EXPECT_EQ(Countries(), 2);
}

TEST_P(TransactionTest, AScopeInsideAnOpenTransactionLeavesItToItsOwner) {
  ASSERT_NE(Store().BeginTrans(), 0);
  {
    Ostrel::CADOTransaction joined(Store());
    EXPECT_TRUE(joined.IsActive());
    EXPECT_FALSE(joined.IsOwner());
    ASSERT_TRUE(Insert("甲"));
    // A joined scope's Commit() succeeds without ending the transaction; the rollback further down
    // still removes 甲.
    EXPECT_TRUE(joined.Commit());
    EXPECT_TRUE(Store().IsInTransaction());
  }
  {
    Ostrel::CADOTransaction joined(Store());  // destroyed without a commit
    ASSERT_TRUE(Insert("乙"));
  }
  // Destroying an uncommitted joined scope must not roll back either; only the code that called
  // BeginTrans may end it.
  EXPECT_TRUE(Store().IsInTransaction());
  ASSERT_NE(Store().RollbackTrans(), 0);
  EXPECT_EQ(Countries(), 0);
}

TEST(TransactionScope, AConnectionThatIsNotOpenBeginsNothing) {
  Ostrel::CADODatabase closed;
  Ostrel::CADOTransaction transaction(closed);
  EXPECT_FALSE(transaction.IsActive());
  EXPECT_FALSE(transaction.Commit());
  EXPECT_FALSE(closed.LastErrorText().IsEmpty());
}

VDV_INSTANTIATE_BACKENDS(TransactionTest);

}  // namespace
