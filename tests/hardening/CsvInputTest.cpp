// CSV files from outside (import): fuzzed in bounded runs, and the rejections found on the way.
// Nothing may crash or hang; a file is taken whole or refused with its line and column; a refused
// import stores nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "HardeningSupport.h"
#include "Mutator.h"
#include "host/Catalogue.h"
#include "host/Csv.h"
#include "host/FilePosition.h"
#include "host/TextEncoding.h"
#include "host/WeatherCsv.h"
#include "records/CatalogueImport.h"
#include "support/TempDatabase.h"

namespace {

using hardening::Budget;
using hardening::RunMutations;

std::vector<std::string> CsvSeeds() {
  const std::string sample = hardening::SourceFile("data/sample-cities.csv");
  return {
      sample,
      hardening::ToGbk(sample),
      "\xEF\xBB\xBF" + sample,
      "Country,Province,City,DjDqy,XjKtDqTmDDj,DistrictCode\r\n"
      "\"United States\",\"New York\",\"New York, NY\",1013.25,3,寒冷地区\r\n"
      "\"a \"\"quoted\"\" name\",\"多\n行\",x,,,\r\n",
      hardening::SourceFile("tests/host/scenarios/catalogue.csv"),
  };
}

const std::vector<std::string>& CsvTokens() {
  static const std::vector<std::string> tokens = {
      "\"", ",", "\r", "\n", "\r\n", std::string(1, '\0'), "\"\"", ",,", "\xEF\xBB\xBF",
      "\xD6\xD0\xB9\xFA", "\x81", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98\x80",
      "Country", "Province", "City", "DjDqy", "XjDqy", "DistrictCode", "XjKtDqTmDDj", "JD", "WD",
      "1e308", "1e309", "-0", "nan", "inf", "0x10", "+", "-", "1.5.5", " 1", "2147483648",
      "严寒地区A区", "夏热冬暖地区", "北京", "中国",
  };
  return tokens;
}

// Every table's rows, read apart from the code under test.
std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> Snapshot(vdv_test::TempDatabase& db) {
  std::map<std::string, std::vector<std::vector<std::optional<std::string>>>> tables;
  for (const std::string& table : {db.CountryTable(), db.ProvinceTable(), db.CityTable(), db.WeatherTable(),
                                   db.WeatherNewTable()})
    tables[table] = db.Rows("select * from " + table + " order by 1");
  return tables;
}

// What a reader must hold to of any text: a file is taken, or refused with a short one-line
// message at a place that exists.
bool CheckRead(const std::string& bytes, std::vector<host::WeatherCsvRow>& rows) {
  rows.clear();
  host::DecodedText decoded;
  std::string error;
  if (!host::DecodeText(bytes, decoded, error)) {
    EXPECT_FALSE(error.empty());
    return true;
  }
  EXPECT_TRUE(host::IsValidUtf8(decoded.utf8));
  host::WeatherCsvError csvError;
  if (!host::ReadWeatherCsv(decoded.utf8, rows, csvError)) {
    const std::string text = csvError.Text();
    EXPECT_GE(csvError.line, 1u) << text;
    EXPECT_LE(csvError.line, hardening::LineCount(decoded.utf8)) << text;
    EXPECT_FALSE(csvError.message.empty());
    EXPECT_LE(text.size(), 400u) << "a message the user can read: " << text.substr(0, 400);
    EXPECT_FALSE(hardening::HasControlBytes(text)) << hardening::Escaped(text);
    return !::testing::Test::HasFailure();
  }
  std::size_t previousLine = 1;
  for (const host::WeatherCsvRow& row : rows) {
    EXPECT_GT(row.line, previousLine);
    previousLine = row.line;
    for (const std::string* name : {&row.country, &row.province, &row.city}) {
      EXPECT_FALSE(name->empty());
      EXPECT_EQ(name->find('\0'), std::string::npos) << "line " << row.line << ": a name with a NUL byte";
    }
    for (const host::WeatherCsvValue& value : row.values) {
      EXPECT_NE(value.column, nullptr);
      EXPECT_TRUE(std::isfinite(value.tableValue));
    }
  }
  return !::testing::Test::HasFailure();
}

TEST(FuzzCsv, ReadingNeverCrashesAndEveryRejectionNamesAPlaceThatExists) {
  std::vector<host::WeatherCsvRow> rows;
  const long tried = RunMutations(0xC5F1, CsvSeeds(), CsvTokens(), Budget(6000, 6.0),
                                  [&](const std::string& input) { return CheckRead(input, rows); });
  EXPECT_GT(tried, 100);
  RecordProperty("inputs", static_cast<int>(tried));
}

// What a file is found to be, as the import reports it: "LINE:COLUMN: message" of its refusal, or
// its rows and its warnings at their places.
std::string Outcome(bool taken, std::size_t rows, std::size_t line, std::size_t column, const std::string& message,
                    const std::vector<std::string>& warnings) {
  std::string text = taken ? "rows " + std::to_string(rows) : std::to_string(line) + ":" + std::to_string(column) + ": " + message;
  for (const std::string& warning : warnings) text += "\n" + warning;
  return text;
}

// The text read whole, and its places worked out from it, as the import did before it read files
// in pieces.
std::string WholeTextOutcome(const std::string& bytes) {
  host::DecodedText decoded;
  host::TextDecodeError decodeError;
  if (!host::DecodeText(bytes, decoded, decodeError))
    return Outcome(false, 0, decodeError.line, decodeError.column, decodeError.message, {});
  std::vector<host::WeatherCsvRow> rows;
  std::vector<host::WeatherCsvMessage> warnings;
  host::WeatherCsvError error;
  if (!host::ReadWeatherCsv(decoded.utf8, rows, error, &warnings)) {
    // At the field's start, but for a name's control character, which is placed where it stands.
    host::TextPosition at = host::CsvFieldPosition(decoded.utf8, error.line, error.column);
    if (error.message.find("; a name is one line of text") != std::string::npos) at = {error.place.line, error.place.column};
    return Outcome(false, 0, at.line, at.column, (error.columnName.empty() ? "" : error.columnName + ": ") + error.message, {});
  }
  std::vector<std::string> placed;
  for (const host::WeatherCsvMessage& warning : warnings) {
    const host::TextPosition at = host::CsvFieldPosition(decoded.utf8, warning.line, warning.column);
    placed.push_back(std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + warning.message);
  }
  return Outcome(true, rows.size(), 0, 0, "", placed);
}

std::string FileOutcome(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (!file) return "";
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  Quelmor::CatalogueFileCheck check;
  Quelmor::CatalogueFileError error;
  const bool taken = Quelmor::CheckCatalogueFile(file, check, error);
  std::fclose(file);
  if (!taken) {
    const host::WeatherCsvMessage& at = error.text;
    return Outcome(false, 0, at.place.line, at.place.column, (at.columnName.empty() ? "" : at.columnName + ": ") + at.message, {});
  }
  std::vector<std::string> placed;
  for (const host::WeatherCsvMessage& warning : check.warnings)
    placed.push_back(std::to_string(warning.place.line) + ":" + std::to_string(warning.place.column) + ": " + warning.message);
  return Outcome(true, check.rows, 0, 0, "", placed);
}

// A file is read in pieces, never whole: it is taken or refused as the whole text is, with the
// same message at the same place, and the same warnings at theirs.
TEST(FuzzCsv, AFileIsTakenOrRefusedAsItsWholeTextWithTheSamePlaces) {
  const long tried = RunMutations(0xF17E, CsvSeeds(), CsvTokens(), Budget(3000, 6.0), [&](const std::string& input) {
    EXPECT_EQ(FileOutcome(input), WholeTextOutcome(input)) << hardening::Escaped(input.substr(0, 300));
    return !::testing::Test::HasFailure();
  });
  EXPECT_GT(tried, 100);
  RecordProperty("inputs", static_cast<int>(tried));
}

// Any fields, written as export writes them, read back as they were.
TEST(FuzzCsv, WrittenFieldsReadBackAsTheyWere) {
  hardening::Mutator random(0xF1E1D);
  const std::vector<std::string>& tokens = CsvTokens();
  for (int n = 0; n < 3000; ++n) {
    std::vector<std::vector<std::string>> records(1 + random.Below(4));
    std::string text;
    for (auto& fields : records) {
      fields.resize(1 + random.Below(6));
      for (std::string& field : fields) {
        const std::size_t pieces = random.Below(4);
        for (std::size_t k = 0; k < pieces; ++k) field += random.Pick(tokens);
        std::erase(field, '\0');  // not text: the reader refuses it
      }
      // A record of one empty field is an empty line, which carries no record.
      if (fields.size() == 1 && fields[0].empty()) fields[0] = "x";
      text += host::CsvLine(fields);
    }
    std::vector<host::CsvRecord> parsed;
    host::CsvError error;
    ASSERT_TRUE(host::ParseCsv(text, parsed, error)) << error.message << " in " << hardening::Escaped(text);
    ASSERT_EQ(parsed.size(), records.size()) << hardening::Escaped(text);
    for (std::size_t r = 0; r < records.size(); ++r) ASSERT_EQ(parsed[r].fields, records[r]) << hardening::Escaped(text);
  }
}

// A file of random rows (names with quotes, commas, line breaks and Chinese text; numbers, empty
// cells and climate zones), now and then mutated further.
std::string RandomCatalogue(hardening::Mutator& random) {
  static const std::vector<std::string> names = {"中国", "北京", "广东", "广州", "深圳", "New York, NY",
                                                 "say \"hi\"", "两\n行", " 空格 ", "拒收", "a", "ü"};
  // Pressures (hPa) a station can have: a value outside 300 to 1100 would refuse the whole file.
  static const std::vector<std::string> numbers = {"", "300", "1013.25", "652.3", "1e3", "998.60", "1100"};
  static const std::vector<std::string> zones = {"", "寒冷地区", "严寒地区A区", "夏热冬暖地区"};
  std::vector<std::string> header = {"Country", "Province", "City", "DjDqy", "XjKtDqTmDDj", "DistrictCode"};
  std::string text = host::CsvLine(header);
  const std::size_t rows = 1 + random.Below(8);
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<std::string> fields;
    for (int k = 0; k < 3; ++k) fields.push_back(random.Pick(names) + (random.OneIn(3) ? random.Pick(names) : ""));
    fields.push_back(random.Pick(numbers));
    fields.push_back(random.OneIn(2) ? "" : std::to_string(random.Below(7)));
    fields.push_back(random.Pick(zones));
    text += host::CsvLine(fields);
  }
  return random.OneIn(4) ? random.Mutate(text, {}, CsvTokens()) : text;
}

// Fuzzed files that read cleanly are imported into a real database, where a trigger refuses some
// cities half way through a file: all of the file is stored, or nothing.
TEST(FuzzCsv, AnImportIsStoredWholeOrNotAtAll) {
  vdv_test::TempDatabase db;
  ASSERT_TRUE(db.IsReady());
  ASSERT_TRUE(db.Exec("create trigger refuse before insert on " + db.CityTable() +
                      " when new.Name like '%拒%' begin select raise(abort, 'refused by the test'); end"));
  Ostrel::CADODatabase* store = CQVDBGlobalSetting::GetGlobalSetting()->GetUserDatabase();
  hardening::Mutator random(0x1A9087);
  const hardening::FuzzBudget budget = Budget(400, 4.0);
  const auto start = std::chrono::steady_clock::now();
  int imported = 0, refused = 0;
  for (long n = 0; n < budget.runs; ++n) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget.seconds) break;
    const std::string input = RandomCatalogue(random);
    SCOPED_TRACE(hardening::Escaped(input, 600));
    std::vector<host::WeatherCsvRow> rows;
    ASSERT_TRUE(CheckRead(input, rows));
    if (rows.empty()) continue;
    const auto before = Snapshot(db);
    host::ImportCounts counts;
    std::string error;
    if (host::ImportWeatherRows(*store, rows, static_cast<int>(n % 2), counts, error)) {
      ++imported;
      ASSERT_EQ(static_cast<std::size_t>(counts.rowsAdded + counts.rowsUpdated), rows.size());
    } else {
      ++refused;
      ASSERT_NE(error.find("refused by the test"), std::string::npos) << error;
      ASSERT_EQ(Snapshot(db), before) << error;
    }
  }
  EXPECT_GT(imported, 10);
  EXPECT_GT(refused, 10);
  RecordProperty("imported", imported);
  RecordProperty("refused", refused);
}

struct Rejection {
  const char* label;
  std::string text;
  std::size_t line;
  std::size_t column;
  const char* says;
};

// Files the fuzzing turned up: each is refused at its place, with a message that says why.
TEST(CsvRejections, BytesThatAreNotTextAreRefusedWhereTheyStand) {
  const std::string header = "Country,Province,City,DjDqy\n";
  const Rejection cases[] = {
      {"NUL inside a name", header + "中国,北京,北" + std::string(1, '\0') + "京,1000\n", 2, 3, "NUL"},
      {"NUL inside a quoted name", header + "中国,\"北" + std::string(1, '\0') + "京\",北京,1000\n", 2, 2, "NUL"},
      {"lines ended by CR alone", "Country,Province,City,DjDqy\r中国,北京,北京,1000\r", 1, 4, "carriage return"},
      {"CR CR LF line ends", header + "中国,北京,北京\r\r\n", 2, 3, "carriage return"},
      {"a lone CR at the end", header + "中国,北京,北京,1000\r", 2, 4, "carriage return"},
  };
  for (const Rejection& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<host::WeatherCsvRow> rows;
    host::WeatherCsvError error;
    ASSERT_FALSE(host::ReadWeatherCsv(c.text, rows, error));
    EXPECT_EQ(error.line, c.line) << error.Text();
    EXPECT_EQ(error.column, c.column) << error.Text();
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << error.Text();
    EXPECT_FALSE(hardening::HasControlBytes(error.Text())) << hardening::Escaped(error.Text());
  }
}

TEST(CsvRejections, ACarriageReturnInsideQuotesIsPartOfTheField) {
  const std::string text = "Country,Province,City\r\n中国,北京,\"北\r京\"\r\n";
  std::vector<host::CsvRecord> records;
  host::CsvError csvError;
  ASSERT_TRUE(host::ParseCsv(text, records, csvError)) << csvError.message;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].fields[2], "北\r京");
  // ... which no name may hold.
  std::vector<host::WeatherCsvRow> rows;
  host::WeatherCsvError error;
  ASSERT_FALSE(host::ReadWeatherCsv(text, rows, error));
  EXPECT_EQ(error.message.rfind("the name holds a carriage return (U+000D) at character 2", 0), 0u) << error.Text();
  EXPECT_EQ(error.place.line, 2u);
  EXPECT_EQ(error.place.column, 9u);
}

// A refused value is quoted in the message, cut short and with its control bytes written out, so
// that the message stays one readable line.
TEST(CsvRejections, TheMessageQuotesAValueShortAndPrintable) {
  const std::string header = "Country,Province,City,DjDqy\n";
  const Rejection cases[] = {
      {"a huge number field", header + "中国,北京,北京," + std::string(1000000, '1') + "x\n", 2, 4, "is not a number"},
      {"a huge header name", "Country,Province,City," + std::string(100000, 'Q') + "\n", 1, 4,
       "is not a column"},
      {"an escape sequence", header + "中国,北京,北京,\"\x1B[2J\"\n", 2, 4, "\\x1B[2J"},
      {"a long Chinese value", header + "中国,北京,北京," + [] {
         std::string s;
         for (int k = 0; k < 500; ++k) s += "京";
         return s;
       }() + "\n", 2, 4, "京京京"},
  };
  for (const Rejection& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<host::WeatherCsvRow> rows;
    host::WeatherCsvError error;
    ASSERT_FALSE(host::ReadWeatherCsv(c.text, rows, error));
    const std::string text = error.Text();
    EXPECT_EQ(error.line, c.line) << text.substr(0, 300);
    EXPECT_EQ(error.column, c.column) << text.substr(0, 300);
    EXPECT_NE(text.find(c.says), std::string::npos) << text.substr(0, 300);
    EXPECT_LE(text.size(), 300u) << text.substr(0, 300);
    EXPECT_TRUE(host::IsValidUtf8(text)) << "cut between the bytes of a character";
    EXPECT_FALSE(hardening::HasControlBytes(text)) << hardening::Escaped(text);
  }
}

}  // namespace
