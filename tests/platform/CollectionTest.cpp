#include <gtest/gtest.h>

#include <vector>

#include "afx/afxcoll.h"

namespace {

std::vector<int> Items(const CArray<int, int>& array) {
  std::vector<int> items;
  for (INT_PTR i = 0; i < array.GetSize(); ++i) items.push_back(array.GetAt(i));
  return items;
}

TEST(CArrayTest, GrowsShrinksInsertsAndRemovesInPlace) {
  CArray<int, int> array;
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(array.Add(10), 0);
  EXPECT_EQ(array.Add(20), 1);
  array.SetSize(4);
  EXPECT_EQ(Items(array), (std::vector<int>{10, 20, 0, 0})) << "new elements are value-initialised";
  array[2] = 30;
  array.ElementAt(3) = 40;
  array.InsertAt(1, 15);
  EXPECT_EQ(Items(array), (std::vector<int>{10, 15, 20, 30, 40}));
  array.RemoveAt(3, 5);  // a count past the end removes to the end
  EXPECT_EQ(Items(array), (std::vector<int>{10, 15, 20}));
  EXPECT_EQ(array.GetUpperBound(), 2);
  array.SetSize(1);
  EXPECT_EQ(Items(array), (std::vector<int>{10}));
  array.RemoveAll();
  EXPECT_EQ(array.GetSize(), 0);
}

TEST(CArrayDeathTest, AnIndexOutsideTheArrayStopsTheProgram) {
  CArray<int, int> array;
  array.Add(1);
  EXPECT_DEATH(array.GetAt(1), "CArray index 1 outside \\[0, 1\\)");
  EXPECT_DEATH(array[-1], "CArray index -1");
}

}  // namespace
