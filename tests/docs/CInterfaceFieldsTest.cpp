// The weather fields of the C interface's record (entry/vodiduvor.h), and the Python package's
// list of them, are written from the table of weather columns: this test writes the blocks again
// and compares them with the committed ones.
// With VDV_WRITE_C_INTERFACE=1 it writes the files instead (cmake --build --preset default
// --target c-interface).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "entry/CInterfaceRecord.h"
#include "zovo/WeatherColumns.h"

namespace {

using Quelmor::WeatherColumn;
using Quelmor::WeatherUnit;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A field's unit in the C record: the host's record's, whose JD and WD are radians.
std::string CUnit(const WeatherColumn& column) {
  switch (column.unit) {
    case WeatherUnit::Degrees: return "radians";
    case WeatherUnit::Grade: return "grade, a whole number";
    case WeatherUnit::ZoneCode: return "code, a whole number";
    default: return column.Units().recordUnit;
  }
}

// A generated block of a file: the lines between the begin and end markers.
struct Block {
  std::string path;
  std::string begin;
  std::string end;
};

const Block kPython{std::string(VDV_SOURCE_DIR) + "/python/vodiduvor/__init__.py", "    # weather fields begin\n",
                    "    # weather fields end\n"};
const Block kHeader{std::string(VDV_SOURCE_DIR) + "/entry/vodiduvor.h", "  /* weather fields begin */\n",
                    "  /* weather fields end */\n"};

std::string FieldLine(const WeatherColumn& column) {
  return std::string("  vdv_value ") + column.name + "; /* " + column.meaning + "; " + CUnit(column) + " */\n";
}

// The first published record's columns; a later one is a field appended after the block.
bool InBlock(const WeatherColumn& column) {
  return Quelmor::WeatherColumnIndex(column) < Quelmor::kCRecordBlockColumns;
}

std::string HeaderBlock() {
  std::string block;
  for (const WeatherColumn* column : Quelmor::WeatherColumnsInFieldOrder())
    if (InBlock(*column)) block += FieldLine(*column);
  return block;
}

// The Python package's list of the same fields: name, type and meaning with unit.
std::string PythonBlock() {
  std::string block;
  for (const WeatherColumn* column : Quelmor::WeatherColumnsInFieldOrder())
    if (InBlock(*column))
      block += std::string("    (\"") + column->name + "\", " + (column->IsInteger() ? "int" : "float") + ", \"" +
               column->meaning + "; " + CUnit(*column) + "\"),\n";
  return block;
}

// The text between the markers; npos-safe: empty with found false when a marker is missing.
std::string Between(const std::string& text, const Block& block, std::size_t& from, std::size_t& to) {
  from = text.find(block.begin);
  to = from == std::string::npos ? std::string::npos : text.find(block.end, from);
  if (to == std::string::npos) return {};
  from += block.begin.size();
  return text.substr(from, to - from);
}

void CheckOrWrite(const Block& block, const std::string& expected) {
  std::string text = ReadAll(block.path);
  std::size_t from = 0, to = 0;
  const std::string committed = Between(text, block, from, to);
  ASSERT_NE(to, std::string::npos) << block.path << " lacks the markers " << block.begin << block.end;
  if (const char* write = std::getenv("VDV_WRITE_C_INTERFACE"); write != nullptr && std::string(write) == "1") {
    text.replace(from, to - from, expected);
    std::ofstream(block.path, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(committed, expected) << block.path
                                 << " is not what the table of weather columns gives: "
                                    "cmake --build --preset default --target c-interface writes it again";
}

TEST(CInterfaceFields, TheRecordsWeatherFieldsAreTheColumnsInTheHostRecordsOrderAndUnits) {
  CheckOrWrite(kHeader, HeaderBlock());
}

TEST(CInterfaceFields, ThePythonPackageListsTheSameFields) {
  CheckOrWrite(kPython, PythonBlock());
}

}  // namespace
