#include "host/Csv.h"

#include <gtest/gtest.h>

#include "records/CsvReader.h"

namespace {

using host::CsvError;
using host::CsvRecord;
using host::ParseCsv;
using Fields = std::vector<std::string>;

TEST(CsvParse, SplitsRecordsAndKeepsTheirStartLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Fields> fields;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {
      {"lf", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"crlf, no final break", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"empty fields", ",x,\n", {{"", "x", ""}}, {1}},
      {"empty lines skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
      {"quoted comma and doubled quote", "\"x,y\",\"say \"\"hi\"\"\"\n", {{"x,y", "say \"hi\""}}, {1}},
      {"quoted line break moves the next record's line", "\"one\ntwo\",z\nnext\n",
       {{"one\ntwo", "z"}, {"next"}}, {1, 3}},
      {"quoted empty field", "\"\",a\n", {{"", "a"}}, {1}},
      {"utf-8 text", "中国,北京\n", {{"中国", "北京"}}, {1}},
      {"CR inside quotes is data", "\"a\rb\"\n", {{"a\rb"}}, {1}},
  };
  for (const Case& c : cases) {
    std::vector<CsvRecord> records;
    CsvError error;
    ASSERT_TRUE(ParseCsv(c.text, records, error)) << c.name << ": " << error.message;
    ASSERT_EQ(records.size(), c.fields.size()) << c.name;
    for (std::size_t k = 0; k < records.size(); ++k) {
      EXPECT_EQ(records[k].fields, c.fields[k]) << c.name << " record " << k;
      EXPECT_EQ(records[k].line, c.lines[k]) << c.name << " record " << k;
    }
  }
}

TEST(CsvParse, MalformedQuotingNamesLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t line, column;
  };
  const Case cases[] = {
      {"quote inside unquoted field", "a,b\nc,d\"e\n", 2, 2},
      {"text after closing quote", "h\n\"x\"y,z\n", 2, 1},
      {"quoted field never closed", "h\nk,\"open\nmore\n", 2, 2},
      {"bare CR outside quotes", "h\nk,a\rb\n", 2, 2},
      {"NUL byte", std::string("h\nk,a\0b\n", 8), 2, 2},
  };
  for (const Case& c : cases) {
    std::vector<CsvRecord> records;
    CsvError error;
    EXPECT_FALSE(ParseCsv(c.text, records, error)) << c.name;
    EXPECT_EQ(error.line, c.line) << c.name;
    EXPECT_EQ(error.column, c.column) << c.name;
    EXPECT_FALSE(error.message.empty()) << c.name;
  }
}

TEST(CsvWrite, QuotesOnlyWhatNeedsItAndReadsBack) {
  EXPECT_EQ(host::CsvField("plain"), "plain");
  EXPECT_EQ(host::CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(host::CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(host::CsvField(" padded"), "\" padded\"");

  const Fields awkward = {"", "a,b", "q\"q", "line\r\nbreak", " lead", "中国"};
  const std::string text = host::CsvLine(awkward) + host::CsvLine({"x"});
  EXPECT_EQ(text.substr(text.size() - 3), "x\r\n");
  std::vector<CsvRecord> records;
  CsvError error;
  ASSERT_TRUE(ParseCsv(text, records, error)) << error.message;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, awkward);
  EXPECT_EQ(records[1].line, 3u);
}

// A file is read in pieces that may end anywhere, between CR and LF or inside a quoted field: the
// records and the errors are the ones of the text read whole.
TEST(CsvReader, ReadsTheSameRecordsAndErrorsWhateverPiecesTheTextArrivesIn) {
  const std::string texts[] = {
      "a,b\r\nc,d\r\n",
      "h,i\n\n\r\n\"x,y\",\"say \"\"hi\"\"\"\n\"one\ntwo\",z\nlast",
      "h\nk,\"open\nmore\n",           // a quoted field never closed
      "h\n\"x\"y,z\n",                 // text after the closing quote
      "h\nk,a\rb\n",                    // a CR that ends no line
      std::string("h\nk,a\0b\n", 8),    // a NUL byte
      "h,i\n\"q\nq\",c\"d\n",            // a quote inside a field, on the line after a quoted break
  };
  for (const std::string& text : texts) {
    std::vector<CsvRecord> whole;
    CsvError wholeError;
    const bool wholeRead = ParseCsv(text, whole, wholeError);
    for (std::size_t size : {1, 2, 3, 7}) {
      std::size_t at = 0;
      Quelmor::CsvReader reader([&](std::string& piece) {
        if (at >= text.size()) return false;
        piece = text.substr(at, size);
        at += size;
        return true;
      });
      std::vector<CsvRecord> records;
      CsvRecord record;
      CsvError error;
      int read = 0;
      while ((read = reader.Next(record, error)) == 1) records.push_back(record);
      SCOPED_TRACE(::testing::Message() << "pieces of " << size << " bytes of " << ::testing::PrintToString(text));
      EXPECT_EQ(read == 0, wholeRead);
      ASSERT_EQ(records.size(), whole.size());
      for (std::size_t k = 0; k < records.size(); ++k) {
        EXPECT_EQ(records[k].fields, whole[k].fields);
        EXPECT_EQ(records[k].line, whole[k].line);
      }
      if (!wholeRead) {
        EXPECT_EQ(error.line, wholeError.line);
        EXPECT_EQ(error.column, wholeError.column);
        EXPECT_EQ(error.message, wholeError.message);
      }
    }
  }
}

}  // namespace
