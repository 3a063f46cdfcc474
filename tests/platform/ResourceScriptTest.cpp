#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TestResources.h"
#include "afx/afxrcscript.h"

namespace {

std::optional<std::string> ReadResFile(std::string_view name) {
  std::ifstream in(std::string(VDV_SOURCE_DIR) + "/res/" + std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CResourceScript ParseModuleScript() {
  CResourceScript script;
  std::optional<std::string> text = ReadResFile("VODiduvor.rc");
  EXPECT_TRUE(text.has_value());
  CString error;
  EXPECT_TRUE(script.Parse(text.value_or(""), "VODiduvor.rc", ReadResFile, &error)) << error.GetString();
  return script;
}

struct ExpectedControl {
  int id;
  const char* className;
  DialogUnitRect rect;
  const char* text;
  DWORD style;
  DWORD exStyle;
};

void ExpectControls(const CDialogTemplate& dialog, const std::vector<ExpectedControl>& expected) {
  ASSERT_EQ(dialog.controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const CDialogItemTemplate& actual = dialog.controls[i];
    const ExpectedControl& want = expected[i];
    SCOPED_TRACE("control " + std::to_string(i) + " id " + std::to_string(want.id));
    EXPECT_EQ(actual.id, want.id);
    EXPECT_EQ(actual.className, want.className);
    EXPECT_EQ(actual.rect, want.rect);
    EXPECT_EQ(actual.text, want.text);
    EXPECT_EQ(actual.style, want.style) << std::hex << actual.style << " vs " << want.style;
    EXPECT_EQ(actual.exStyle, want.exStyle);
  }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// With a sizing border, so that the user can make the dialogs larger.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

TEST(ModuleTemplatesTest, ManagerTemplateHoldsEveryControlAsDesigned) {
  CResourceScript script = ParseModuleScript();
  const CDialogTemplate* manager = script.FindDialog(5460);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->extended);
  EXPECT_EQ(manager->rect, (DialogUnitRect{0, 0, 390, 364}));
  EXPECT_EQ(manager->caption, "气象参数管理器");
  EXPECT_EQ(manager->style, kDialogStyle);
  EXPECT_EQ(manager->font.pointSize, 9);
  EXPECT_EQ(manager->font.typeface, "宋体");
  EXPECT_EQ(manager->language, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  EXPECT_EQ(manager->language, 0x0804);
  ExpectControls(*manager, {
      {IDOK, "Button", {272, 343, 50, 14}, "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
      {IDCANCEL, "Button", {333, 343, 50, 14}, "取消", kPush, 0},
      {5007, "Button", {103, 314, 18, 16}, "", kPush, 0},
      {5011, "Button", {121, 314, 18, 16}, "", kPush, 0},
      {5016, "Button", {139, 314, 18, 16}, "", kPush, 0},
      {5027, "Button", {157, 314, 18, 16}, "", kPush, 0},
      {5004, "SysTreeView32", {14, 64, 160, 247}, "",
       kChild | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0},
      {-1, "Button", {7, 54, 174, 280}, "城市", kChild | BS_GROUPBOX, 0},
      {5111, "Button", {14, 19, 166, 10}, "《采暖通风与空气调节设计规范》", kChild | BS_AUTORADIOBUTTON | WS_GROUP, 0},
      {5112, "Button", {14, 35, 136, 10}, "《实用供热空调设计手册》第二版", kChild | BS_AUTORADIOBUTTON, 0},
      {-1, "Button", {187, 7, 196, 327}, "气象参数", kChild | BS_GROUPBOX, WS_EX_TRANSPARENT},
      {5021, "Static", {194, 20, 182, 308}, "", WS_CHILD | SS_BLACKFRAME, 0},
      {-1, "Button", {7, 7, 174, 45}, "数据来源", kChild | BS_GROUPBOX, 0},
      {-1, "Static", {7, 337, 263, 25},
       "注意：由于《实用供热空调设计手册》第二版中增加了一些规范中所没有的城市，因此这些城市在规范版的数据中都是0，"
       "选用时请注意。\n2003版的规范沿用2001版的气象参数数据。",
       kChild | SS_LEFT | WS_GROUP, 0},
      // The module's own after the described controls: the line of where the values come from.
      {5031, "Static", {194, 295, 182, 33}, "", kChild | SS_LEFT | WS_GROUP, 0},
  });
}

TEST(ModuleTemplatesTest, EditorTemplateHoldsItsButtonsAndTheHiddenGridFrame) {
  CResourceScript script = ParseModuleScript();
  const CDialogTemplate* editor = script.FindDialog(5458);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->rect, (DialogUnitRect{0, 0, 204, 265}));
  EXPECT_EQ(editor->caption, "气象信息");
  EXPECT_EQ(editor->style, kDialogStyle);
  EXPECT_EQ(editor->font.pointSize, 8);
  EXPECT_EQ(editor->font.typeface, "MS Shell Dlg");
  EXPECT_EQ(editor->language, 0x0804);
  ExpectControls(*editor, {
      {IDOK, "Button", {89, 246, 50, 14}, "确定", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
      {IDCANCEL, "Button", {149, 246, 50, 14}, "取消", kPush, 0},
      {5021, "Static", {6, 7, 193, 232}, "", WS_CHILD | SS_BLACKFRAME, WS_EX_STATICEDGE},
  });
}

TEST(ModuleTemplatesTest, IconGroupAndIdsAreThere) {
  CResourceScript script = ParseModuleScript();
  const CIconResource* icon = script.FindIcon(5125);
  ASSERT_NE(icon, nullptr);
  ASSERT_GE(icon->data.size(), 6u);
  // An icon group file: reserved 0, type 1, at least one image.
  EXPECT_EQ(icon->data[0], 0);
  EXPECT_EQ(icon->data[2], 1);
  EXPECT_GE(icon->data[4], 1);
  EXPECT_EQ(script.Dialogs().size(), 2u);
  struct Id {
    const char* name;
    long value;
  };
  for (const Id& id : {Id{"IDC_GRID_HOLDER", 5021}, Id{"IDC_WEATHER_GRID", 5621}, Id{"ID_ITEM_COUNTRY", 5622},
                       Id{"ID_ITEM_PROVINCE", 5623}, Id{"ID_ITEM_CITY", 5624}, Id{"IDC_TREE_CITY", 5004},
                       Id{"IDC_BTN_ADD", 5007}, Id{"IDC_BTN_MODIFY", 5011}, Id{"IDC_BTN_DELETE", 5016},
                       Id{"IDC_BTN_COPY", 5027}, Id{"IDC_RAD_ONE", 5111}, Id{"IDC_RAD_TWO", 5112},
                       Id{"IDI_WEATHER", 5125}, Id{"ID_MENU_WEATHER_ADD", 30001}, Id{"ID_MENU_WEATHER_COPY", 30004}}) {
    EXPECT_EQ(script.Symbol(id.name), id.value) << id.name;
  }
}

TEST(ResourceScriptTest, ReadsTheSyntaxItSupports) {
  const char* text = R"rc(
#define BASE 0x100
#define IDC_FIRST (BASE + 1)   /* an expression */
#ifdef UNDEFINED_SYMBOL
this line is skipped
#else
#define IDC_SECOND 258L
#endif
7 DIALOG 1, 2, 30, 40
STYLE WS_POPUP | NOT WS_VISIBLE
CAPTION "Say ""hi""\tnow"
FONT 8, "MS Sans Serif"
{
  EDITTEXT IDC_FIRST, 1, 2, 3, 4
  CONTROL "x", IDC_SECOND, BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP | NOT WS_VISIBLE, 5, 6, 7, 8, WS_EX_CLIENTEDGE
  RTEXT "r", -1, 0, 0, 1, 1, SS_NOTIFY
}
)rc";
  CResourceScript script;
  CString error;
  EXPECT_TRUE(script.Parse("// nothing but a comment\n", "empty.rc", nullptr, &error)) << error.GetString();
  ASSERT_TRUE(script.Parse(text, "t.rc", nullptr, &error)) << error.GetString();
  const CDialogTemplate* dialog = script.FindDialog(7);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->extended);
  EXPECT_EQ(dialog->caption, "Say \"hi\"\tnow");
  EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | DS_SETFONT);
  ASSERT_EQ(dialog->controls.size(), 3u);
  EXPECT_EQ(dialog->controls[0].id, 0x101);
  EXPECT_EQ(dialog->controls[0].className, "Edit");
  EXPECT_EQ(dialog->controls[0].style, kChild | ES_LEFT | WS_BORDER | WS_TABSTOP);
  EXPECT_EQ(dialog->controls[1].id, 258);
  EXPECT_EQ(dialog->controls[1].className, "BUTTON");
  EXPECT_EQ(dialog->controls[1].style, WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP);
  EXPECT_EQ(dialog->controls[1].exStyle, WS_EX_CLIENTEDGE);
  EXPECT_EQ(dialog->controls[2].style, kChild | SS_RIGHT | WS_GROUP | SS_NOTIFY);
  EXPECT_EQ(script.Symbol("IDC_SECOND"), 258);
}

struct MalformedCase {
  const char* name;
  const char* script;
  const char* message;  // part of the error
};

TEST(ResourceScriptTest, MalformedScriptsAreRefusedWithFileLineAndReason) {
  const MalformedCase cases[] = {
      {"unclosed string", "1 DIALOG 0,0,1,1\nCAPTION \"abc\nBEGIN\nEND\n", "t.rc:2: a string is not closed"},
      {"missing comma", "1 DIALOG 0,0,1,1\nBEGIN\nPUSHBUTTON \"a\" 5,1,1,1,1\nEND\n", "t.rc:3: expected ','"},
      {"undefined symbol", "1 DIALOG 0,0,1,1\nBEGIN\nPUSHBUTTON \"a\",IDC_NOPE,1,1,1,1\nEND\n",
       "t.rc:3: undefined symbol IDC_NOPE"},
      {"unknown control", "1 DIALOG 0,0,1,1\nBEGIN\nSLIDER \"a\",5,1,1,1,1\nEND\n",
       "unsupported control statement SLIDER"},
      {"no END", "1 DIALOG 0,0,1,1\nBEGIN\nPUSHBUTTON \"a\",5,1,1,1,1\n", "has no END"},
      {"unknown escape", "1 DIALOG 0,0,1,1\nCAPTION \"a\\qb\"\nBEGIN\nEND\n", "unknown escape \\q"},
      {"negative width", "1 DIALOG 0,0,-5,1\nBEGIN\nEND\n", "negative"},
      {"duplicate dialog", "1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", "t.rc:4: dialog 1 is defined twice"},
      {"other code page", "#pragma code_page(936)\n", "only UTF-8"},
      {"missing include", "#include \"nothere.h\"\n", "cannot find the included file \"nothere.h\""},
      {"unterminated #ifdef", "#ifdef X\n", "#ifdef without #endif"},
      {"stray #else", "#else\n", "#else without #ifdef"},
      {"unsupported directive", "#if 1\n", "unsupported directive #if"},
      {"stray character", "1 DIALOG 0,0,1,1 ;\n", "unexpected character ;"},
      {"number too large", "1 DIALOG 0,0,99999999999,1\n", "too large"},
      {"unsupported resource", "1 BITMAP \"a.bmp\"\n", "unsupported resource type \"BITMAP\""},
      {"missing icon file", "1 ICON \"a.ico\"\n", "cannot find the icon file \"a.ico\""},
      {"resource id zero", "0 ICON \"a.ico\"\n", "resource ids run from 1 to 65535"},
      {"no type", "5\n", "expected a resource type"},
      {"self-referencing symbol", "#define A (A + 1)\n1 DIALOG 0,0,A,1\nBEGIN\nEND\n", "in terms of itself"},
      {"unclosed comment", "/* a\n\n", "t.rc:1: a comment is not closed"},
      {"symbol without value", "#define EMPTY\n1 DIALOG EMPTY,0,1,1\nBEGIN\nEND\n", "has no value"},
      {"a keyword where a resource id belongs", "BEGIN", "t.rc:1: undefined symbol BEGIN"},
      {"a string where a resource id belongs", "\"x\" ICON \"a\"", "expected a resource id"},
  };
  for (const auto& c : cases) {
    CResourceScript script;
    CString error;
    EXPECT_FALSE(script.Parse(c.script, "t.rc", nullptr, &error)) << c.name;
    EXPECT_NE(error.Find(c.message), -1) << c.name << ": " << error.GetString();
    EXPECT_TRUE(script.Dialogs().empty()) << c.name;
  }
}

TEST(ResourceScriptTest, IncludedHeaderSuppliesSymbolsAndErrorsNameThatFile) {
  auto files = [](std::string_view name) -> std::optional<std::string> {
    if (name == "ids.h") return std::string("#pragma once\n#define IDD_X 42\n#define IDC_BAD (1 +\n");
    return std::nullopt;
  };
  CResourceScript script;
  CString error;
  ASSERT_TRUE(script.Parse("#include \"ids.h\"\n#include <afxres.h>\nIDD_X DIALOGEX 0,0,1,1\nBEGIN\nEND\n", "m.rc",
                           files, &error))
      << error.GetString();
  EXPECT_NE(script.FindDialog(42), nullptr);
  EXPECT_FALSE(script.Parse("#include \"ids.h\"\n1 DIALOG 0,0,IDC_BAD,1\nBEGIN\nEND\n", "m.rc", files, &error));
  EXPECT_NE(error.Find("ids.h:3:"), -1) << error.GetString();
  EXPECT_NE(script.FindDialog(42), nullptr) << "a failed parse leaves the script as it was";
}

TEST(ResourceScriptTest, FailedRegistrationKeepsWhatWasRegistered) {
  ScopedTestResources good(TestInstance(9), "3 DIALOGEX 0,0,1,1\nCAPTION \"kept\"\nBEGIN\nEND\n");
  CString error;
  EXPECT_FALSE(AfxRegisterResources(TestInstance(9), "bad.rc", "3 DIALOGEX 0,0,1,1\nBEGIN\n", {}, &error));
  EXPECT_NE(error.Find("bad.rc:"), -1) << error.GetString();
  const CDialogTemplate* kept = AfxGetDialogTemplate(TestInstance(9), 3);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->caption, "kept");
  EXPECT_FALSE(AfxRegisterResources(nullptr, "x.rc", "", {}, &error));
}

}  // namespace
