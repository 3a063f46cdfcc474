#include <gtest/gtest.h>

#include <string>

#include "afx/afxstr.h"

namespace {

struct TrimCase {
  const char* input;
  const char* trimmed;
};

TEST(CStringTest, TrimRemovesAllSixWhiteSpaceCharactersAtBothEnds) {
  const TrimCase cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\n\v\f\r北京 \t\n\v\f\r", "北京"},
      {"a b", "a b"},
      {"\xC2\xA0x", "\xC2\xA0x"},  // a no-break space is text, not white space
  };
  for (const auto& c : cases) {
    CString s(c.input);
    s.Trim();
    EXPECT_EQ(s, c.trimmed) << "input: [" << c.input << "]";
  }
}

// Each end on its own: TrimLeft keeps the right end's white space and TrimRight the left end's,
// and each returns the string itself. Trim alone would not show a TrimRight that keeps one blank
// of a text that is only blanks, since TrimLeft removes it after.
TEST(CStringTest, TrimLeftAndTrimRightEachTrimTheirEndOnly) {
  struct EndCase {
    const char* input;
    const char* left;   // after TrimLeft
    const char* right;  // after TrimRight
  };
  const EndCase cases[] = {
      {"", "", ""},
      {" ", "", ""},
      {" \t\n\v\f\r", "", ""},
      {"\r\f\v\n\t ", "", ""},
      {"  北京  ", "北京  ", "  北京"},
      {"\t上海\r\n", "上海\r\n", "\t上海"},
      {"a b", "a b", "a b"},
      {" a b\t", "a b\t", " a b"},
      {"x\xC2\xA0", "x\xC2\xA0", "x\xC2\xA0"},  // a no-break space is text
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    CString left(c.input);
    EXPECT_EQ(&left.TrimLeft(), &left);
    EXPECT_EQ(left, c.left);
    CString right(c.input);
    EXPECT_EQ(&right.TrimRight(), &right);
    EXPECT_EQ(right, c.right);
  }
}

// The view that names and fields are trimmed to drops what Trim drops, and nothing more.
TEST(CStringTest, AfxTrimSpaceDropsWhatTrimDrops) {
  for (const char* input : {"", "   ", " \t\n\v\f\r北京 \t\n\v\f\r", "a b", "\xC2\xA0x\xC2\xA0", "\v广州"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(input)));
    CString trimmed(input);
    trimmed.Trim();
    EXPECT_EQ(AfxTrimSpace(input), trimmed.view());
  }
}

TEST(CStringTest, FormatPassesCStringArgumentsAsText) {
  CString a("广东"), b("广州");
  CString s;
  s.Format("该名称的城市已经存在！\r\n[%s] - [%s]", a, b);
  EXPECT_EQ(s, "该名称的城市已经存在！\r\n[广东] - [广州]");
  s.Format("%d|%ld|%.2f|%s", -3, 7L, 1.005, "x");
  EXPECT_EQ(s, "-3|7|1.00|x");
  s.AppendFormat("+%s", CString("y"));
  EXPECT_EQ(s, "-3|7|1.00|x+y");
}

TEST(CStringTest, ComparisonIsByteWiseAndCaseSensitive) {
  EXPECT_NE(CString("Beijing"), CString("beijing"));
  EXPECT_LT(CString("A"), CString("a"));
  EXPECT_EQ(CString("东经").Compare("东经"), 0);
  EXPECT_NE(CString("东经 "), "东经");
}

TEST(CStringTest, ExtractionCountsBytesAndClampsOutOfRange) {
  CString s("复件 x");
  EXPECT_EQ(s.GetLength(), 8);  // two 3-byte characters, a space and x
  EXPECT_EQ(s.Left(7), "复件 ");
  EXPECT_EQ(s.Mid(7), "x");
  EXPECT_EQ(s.Mid(20), "");
  EXPECT_EQ(s.Right(50), s);
  EXPECT_EQ(s.Find("x"), 7);
  EXPECT_EQ(s.Find("y"), -1);
  CString r("a'b'c");
  EXPECT_EQ(r.Replace("'", "''"), 2);
  EXPECT_EQ(r, "a''b''c");
}

}  // namespace
