// Resource scripts (dialog templates and icons): the reader fuzzed in bounded runs from the
// module's own script. Nothing may crash or hang; a script is read whole or refused with
// "file:line: what" at a line that exists.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "HardeningSupport.h"
#include "Mutator.h"
#include "afx/afxrcscript.h"

namespace {

using hardening::Budget;
using hardening::RunMutations;

// The files a script may name, by name; a mutated script names them as it likes.
class ScriptFiles {
 public:
  ScriptFiles() {
    m_files["resource.h"] = hardening::SourceFile("res/resource.h");
    m_files["VODiduvor.ico"] = hardening::SourceFile("res/VODiduvor.ico");
    m_files["self.rc"] = "#include \"self.rc\"\n";
  }
  std::optional<std::string> Read(std::string_view name) const {
    auto found = m_files.find(std::string(name));
    if (found == m_files.end()) return std::nullopt;
    return found->second;
  }
  const std::map<std::string, std::string>& All() const { return m_files; }

 private:
  std::map<std::string, std::string> m_files;
};

const std::vector<std::string>& ResourceTokens() {
  static const std::vector<std::string> tokens = {
      "\"", "\"\"", "\\", "\\\"", "//", "/*", "*/", "\\\n", "\n", "\r\n", "#define X ", "#ifdef ", "#ifndef X\n",
      "#else\n", "#endif\n", "#include \"resource.h\"\n", "#include \"self.rc\"\n", "#include <afxres.h>\n",
      "#pragma code_page(65001)\n", "BEGIN\n", "END\n", "DIALOGEX", "DIALOG", "CONTROL", "PUSHBUTTON",
      "EDITTEXT", "ICON", "STYLE ", "CAPTION ", "FONT ", "LANGUAGE ", " NOT ", "|", "+", "-", "~", "!", "&",
      "(", ")", ",", "0x", "0xFFFFFFFFFFFFFFFF", "9223372036854775807", "-9223372036854775808",
      "99999999999999999999999", "IDC_STATIC", "WS_VISIBLE", std::string(1, '\0'), "\xE4\xB8\xAD",
  };
  return tokens;
}

bool CheckParse(const std::string& text, const ScriptFiles& files) {
  CResourceScript script;
  CString error;
  const bool ok = script.Parse(text, "VODiduvor.rc", [&](std::string_view name) { return files.Read(name); }, &error);
  if (ok) {
    EXPECT_TRUE(error.IsEmpty());
    return !::testing::Test::HasFailure();
  }
  // "file:line: what", where file is the script or a file it included.
  const std::string message = error.str();
  const std::size_t colon = message.find(':');
  EXPECT_NE(colon, std::string::npos) << message;
  if (colon == std::string::npos) return false;
  const std::string file = message.substr(0, colon);
  char* end = nullptr;
  const long line = std::strtol(message.c_str() + colon + 1, &end, 10);
  EXPECT_TRUE(end && *end == ':') << message;
  const std::string* fileText = file == "VODiduvor.rc" ? &text : nullptr;
  if (!fileText) {
    auto known = files.All().find(file);
    EXPECT_NE(known, files.All().end()) << message;
    if (known != files.All().end()) fileText = &known->second;
  }
  EXPECT_GE(line, 1) << message;
  if (fileText) {
    EXPECT_LE(static_cast<std::size_t>(line), hardening::LineCount(*fileText)) << message;
  }
  EXPECT_GT(message.size(), colon + 4) << "says what was wrong: " << message;
  return !::testing::Test::HasFailure();
}

TEST(FuzzResourceScript, ReadingNeverCrashesAndEveryRejectionNamesItsFileAndLine) {
  const ScriptFiles files;
  const std::string module = hardening::SourceFile("res/VODiduvor.rc");
  ASSERT_FALSE(module.empty());
  const std::vector<std::string> seeds = {
      module,
      "#define A (B|1)\n#define B (A|2)\n1 DIALOGEX 0,0,A,1\nBEGIN\nEND\n",
      "#include \"self.rc\"\n",
      "1 DIALOGEX 0,0,1,1\nSTYLE WS_POPUP | NOT WS_VISIBLE\nCAPTION \"t\\\"q\"\"\"\nBEGIN\n"
      "  CONTROL \"x\",2,\"Button\",BS_AUTORADIOBUTTON | WS_GROUP,1,2,3,4,0\nEND\n",
  };
  const long tried = RunMutations(0x7C5C, seeds, ResourceTokens(), Budget(4000, 6.0),
                                  [&](const std::string& input) { return CheckParse(input, files); });
  EXPECT_GT(tried, 100);
  RecordProperty("inputs", static_cast<int>(tried));
}

}  // namespace

namespace {

// Found by hand after the fuzzing: an expression nested deeper than the stack reaches. A script
// nested that deep is refused at its line; an ordinary depth still reads.
TEST(ResourceScriptRejections, AnExpressionNestedTooDeeplyIsRefusedAtItsLine) {
  struct Case {
    const char* label;
    std::string width;  // the dialog's width expression
    bool reads;
    int cx;
  };
  const Case cases[] = {
      {"parentheses, deep", std::string(200000, '(') + "1" + std::string(200000, ')'), false, 0},
      {"unary minus, deep", std::string(200001, '-') + "1", false, 0},
      {"unary and parentheses mixed", [] {
         std::string s;
         for (int k = 0; k < 50000; ++k) s += "~(";
         return s + "0" + std::string(50000, ')');
       }(), false, 0},
      {"parentheses, ordinary", std::string(100, '(') + "7" + std::string(100, ')'), true, 7},
      {"unary minus, ordinary", std::string(100, '-') + "7", true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CResourceScript script;
    CString error;
    const std::string text = "// a dialog\n1 DIALOGEX 0,0," + c.width + ",1\nBEGIN\nEND\n";
    ASSERT_EQ(script.Parse(text, "deep.rc", nullptr, &error), c.reads) << error.GetString();
    if (c.reads) {
      ASSERT_EQ(script.Dialogs().size(), 1u);
      EXPECT_EQ(script.Dialogs()[0].rect.cx, c.cx);
    } else {
      EXPECT_EQ(error.str().rfind("deep.rc:2: ", 0), 0u) << error.GetString();
      EXPECT_NE(error.str().find("nests too deeply"), std::string::npos) << error.GetString();
    }
  }
}

}  // namespace

namespace {

// Symbols that each add the one before to itself: 31 lines of script. Each symbol is worked out
// once, so reading them takes no longer than their lines; worked out anew at every use, their
// count of uses would double with each line, and the reader would not come back.
std::string DoublingSymbols(const std::string& first) {
  std::string text = "#define A0 " + first + "\n";
  for (int i = 1; i <= 31; ++i)
    text += "#define A" + std::to_string(i) + " (A" + std::to_string(i - 1) + "+A" + std::to_string(i - 1) + ")\n";
  return text;
}

TEST(ResourceScriptRejections, SymbolsBuiltOnEachOtherAreWorkedOutOnce) {
  hardening::HangWatch watch(20.0);
  watch.Begin("31 symbols, each twice the one before");
  CResourceScript script;
  CString error;
  const bool ok = script.Parse(DoublingSymbols("1") + "1 DIALOGEX 0,0,(A31&0xFFFF)+A3,A4\nBEGIN\nEND\n", "sym.rc",
                               nullptr, &error);
  watch.End();
  ASSERT_TRUE(ok) << error.GetString();
  ASSERT_EQ(script.Dialogs().size(), 1u);
  EXPECT_EQ(script.Dialogs()[0].rect.cx, 8);  // 2^31 has no low bits; A3 is 8
  EXPECT_EQ(script.Dialogs()[0].rect.cy, 16);
}

// Sums beyond the range of a long wrap around as the bits of a style would (the sanitizer build
// stops on an overflow).
TEST(ResourceScriptRejections, ASumBeyondTheRangeOfALongWrapsAround) {
  CResourceScript script;
  CString error;
  // A31 is (2^32 - 1) * 2^31; twice that is 2^64 - 2^32, which wraps to -2^32.
  ASSERT_TRUE(script.Parse(DoublingSymbols("4294967295") +
                               "1 DIALOGEX 0,0,1,1\nSTYLE (A31+A31)|-(A31+A31)|0x5\nBEGIN\nEND\n",
                           "wrap.rc", nullptr, &error))
      << error.GetString();
  ASSERT_EQ(script.Dialogs().size(), 1u);
  EXPECT_EQ(script.Dialogs()[0].style, 0x5u);  // no bit of the low 32 is set by the sums
}

}  // namespace
