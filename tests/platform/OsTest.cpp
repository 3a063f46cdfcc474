// The operating-system doors of platform/os, on the platform the test runs on (Linux, or Windows
// under Wine): files by UTF-8 names with Chinese characters, files that are never replaced, GB18030,
// the environment, a module's own file and libraries loaded on demand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "os/DataFolder.h"
#include "os/Display.h"
#include "os/Environment.h"
#include "os/File.h"
#include "os/Gb18030.h"
#include "os/Library.h"
#include "os/ModuleFile.h"

namespace {

namespace fs = std::filesystem;

// Sets a variable for a scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value)
      : m_name(name), m_saved(VdvOs::GetEnvironment(name)) {
    VdvOs::SetEnvironment(name, value);
  }
  ~ScopedVariable() { VdvOs::SetEnvironment(m_name, m_saved); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_saved;
};

// A new folder with Chinese characters and a blank in its name, removed after the test.
class OsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path base = fs::temp_directory_path() / VdvOs::PathFromUtf8("vodiduvor-os-" + std::to_string(VdvOs::ProcessId()));
    m_folder = base / VdvOs::PathFromUtf8("气象 参数");
    fs::create_directories(m_folder);
    m_base = base;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_base, ec);
  }
  // A path in the folder, as UTF-8 text.
  std::string In(const std::string& name) const { return VdvOs::Utf8FromPath(m_folder / VdvOs::PathFromUtf8(name)); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(VdvOs::PathFromUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& text) {
    std::FILE* file = VdvOs::OpenFile(path, "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  fs::path m_base;
  fs::path m_folder;
};

TEST_F(OsFiles, AUtf8NameWithChineseCharactersIsOneFileForEveryCall) {
  const std::string path = In("哈尔滨.csv");
  EXPECT_EQ(VdvOs::Utf8FromPath(VdvOs::PathFromUtf8(path)), path);
  Write(path, "国家,省份,城市\n");
  EXPECT_TRUE(fs::is_regular_file(VdvOs::PathFromUtf8(path)));
  EXPECT_EQ(Contents(path), "国家,省份,城市\n");
  std::FILE* file = VdvOs::OpenFile(path, "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(VdvOs::IsRegularFile(file));
  std::fclose(file);
  EXPECT_EQ(VdvOs::OpenFile(In("没有.csv"), "rb"), nullptr);
  EXPECT_TRUE(VdvOs::IsWritable(path));
  EXPECT_FALSE(VdvOs::IsWritable(In("没有.csv")));
}

TEST_F(OsFiles, ANewFileIsNeverOneThatIsThere) {
  std::string error;
  const std::string path = In("weather.db.new-1");
  EXPECT_EQ(VdvOs::CreateNewFile(path, error), VdvOs::NewFileResult::Created) << error;
  Write(path, "kept");
  EXPECT_EQ(VdvOs::CreateNewFile(path, error), VdvOs::NewFileResult::Exists);
  EXPECT_EQ(Contents(path), "kept");
  error.clear();
  EXPECT_EQ(VdvOs::CreateNewFile(In("没有/weather.db"), error), VdvOs::NewFileResult::Failed);
  EXPECT_FALSE(error.empty());
}

TEST_F(OsFiles, AMoveIntoPlaceNeverReplacesAFile) {
  std::string error;
  const std::string built = In("天气.db.new"), target = In("天气.db");
  Write(built, "first");
  EXPECT_EQ(VdvOs::MoveWithoutReplacing(built, target, error), VdvOs::MoveResult::Moved) << error;
  VdvOs::RemoveFile(built);  // a second name, where the move was a link
  EXPECT_EQ(Contents(target), "first");
  EXPECT_FALSE(fs::exists(VdvOs::PathFromUtf8(built)));

  Write(built, "second");
  EXPECT_EQ(VdvOs::MoveWithoutReplacing(built, target, error), VdvOs::MoveResult::TargetExists);
  EXPECT_EQ(Contents(target), "first") << "the file there is kept";
  VdvOs::RemoveFile(built);
  VdvOs::RemoveFile(built);  // none there: no error
  EXPECT_FALSE(fs::exists(VdvOs::PathFromUtf8(built)));
}

TEST_F(OsFiles, ATemporaryFileLeavesNothingBehind) {
  // Both the POSIX and the Windows name of the temporary folder.
  const std::string folder = VdvOs::Utf8FromPath(m_folder);
  ScopedVariable tmpdir("TMPDIR", folder), tmp("TMP", folder), temp("TEMP", folder);
  std::string error;
  std::FILE* file = VdvOs::OpenTemporaryFile(error);
  ASSERT_NE(file, nullptr) << error;
  ASSERT_GE(std::fputs("城市", file), 0);
  std::rewind(file);
  char read[16] = {};
  EXPECT_EQ(std::fread(read, 1, sizeof read, file), std::string("城市").size());
  EXPECT_STREQ(read, "城市");
  std::fclose(file);
  EXPECT_TRUE(fs::is_empty(m_folder)) << "the file went with its closing";
}

TEST(OsGb18030, ConvertsBothWaysAndSaysWhereATextIsNotGb18030) {
  ASSERT_TRUE(VdvOs::HasGb18030());
  struct Case {
    const char* what;
    std::string gb18030;
    bool converts;
    std::string utf8;       // what came before the failure, where it fails
    std::size_t failedAt;   // where it fails
  };
  const Case cases[] = {
      {"ASCII", "Harbin, 45.75", true, "Harbin, 45.75", 0},
      {"two-byte characters", "\xB9\xFE\xB6\xFB\xB1\xF5", true, "哈尔滨", 0},
      {"a four-byte character", "a\x81\x30\x81\x30z", true, "a\xC2\x80z", 0},
      {"beyond the basic plane", "\x94\x39\xFC\x36", true, "😀", 0},
      {"an empty text", "", true, "", 0},
      {"a byte no character starts with", "\xB9\xFE\xFF\xB1\xF5", false, "哈", 2},
      {"a character cut off at the end", "\xB9\xFE\xB6", false, "哈", 2},
      {"a four-byte character without its last byte", "ab\x81\x30\x81", false, "ab", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string utf8 = "<";
    std::size_t failedAt = 999;
    EXPECT_EQ(VdvOs::AppendGb18030AsUtf8(c.gb18030, utf8, failedAt), c.converts);
    EXPECT_EQ(utf8, "<" + c.utf8) << "appended";
    if (!c.converts) {
      EXPECT_EQ(failedAt, c.failedAt);
    } else {
      std::string back;
      EXPECT_TRUE(VdvOs::Utf8AsGb18030(c.utf8, back));
      EXPECT_EQ(back, c.gb18030) << "and back";
    }
  }
}

TEST(OsEnvironment, ValuesAreUtf8AndAnEmptyOneIsNotSet) {
  const char* name = "VDV_OS_TEST_VARIABLE";
  {
    ScopedVariable set(name, "sqlite:天气/weather.db");
    EXPECT_EQ(VdvOs::GetEnvironment(name), "sqlite:天气/weather.db");
    EXPECT_EQ(VdvOs::GetNonEmptyEnvironment(name), "sqlite:天气/weather.db");
  }
  EXPECT_EQ(VdvOs::GetEnvironment(name), std::nullopt);
  ScopedVariable empty(name, "");
  EXPECT_EQ(VdvOs::GetNonEmptyEnvironment(name), std::nullopt);
}

TEST(OsDataFolder, IsTheUsersFolderOfTheModule) {
#ifdef _WIN32
  const std::string folder = VdvOs::UserDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.substr(folder.size() - 10), "\\vodiduvor");
  EXPECT_TRUE(fs::is_directory(VdvOs::PathFromUtf8(folder.substr(0, folder.size() - 10))));
  {
    ScopedVariable local("LOCALAPPDATA", "D:\\用户\\数据");
    EXPECT_EQ(VdvOs::UserDataFolder(), "D:\\用户\\数据\\vodiduvor");
  }
  ScopedVariable none("LOCALAPPDATA", std::nullopt);
  EXPECT_EQ(VdvOs::UserDataFolder(), folder) << "the known folder where the variable is not set";
#else
  struct Case {
    std::optional<std::string> xdgDataHome, home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data/用户", "/home/u", "/data/用户/vodiduvor"},
      {"relative/data", "/home/u", "/home/u/.local/share/vodiduvor"},  // XDG takes absolute paths only
      {std::nullopt, "/home/u", "/home/u/.local/share/vodiduvor"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    ScopedVariable xdg("XDG_DATA_HOME", c.xdgDataHome), home("HOME", c.home);
    EXPECT_EQ(VdvOs::UserDataFolder(), c.folder) << c.xdgDataHome.value_or("(unset)");
  }
#endif
}

void InThisProgram() {}

TEST(OsModule, AnAddressNamesTheModuleItIsIn) {
  const void* here = reinterpret_cast<const void*>(&InThisProgram);
  const std::string file = VdvOs::ModuleFileOf(here);
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(fs::is_regular_file(VdvOs::PathFromUtf8(file))) << file;
  EXPECT_EQ(VdvOs::Utf8FromPath(VdvOs::PathFromUtf8(file).stem()), "test_os");
  EXPECT_EQ(VdvOs::ProgramName(), "test_os");
  EXPECT_EQ(VdvOs::ModuleFolderOf(here), VdvOs::Utf8FromPath(VdvOs::PathFromUtf8(file).parent_path()));
  EXPECT_NE(VdvOs::ModuleBaseOf(here), nullptr);
  EXPECT_EQ(VdvOs::ModuleFileOf(nullptr), "") << "no module holds the address 0";
}

TEST(OsLibrary, LoadsALibraryBesideAModuleAndSaysWhatIsMissing) {
  std::string error;
  // The os library (VDV_OS_LIBRARY_FILE, in the build's library folder): beside the program on
  // Windows, found through the run path on Linux.
  void* library = VdvOs::OpenLibraryBeside(reinterpret_cast<const void*>(&InThisProgram), VDV_OS_LIBRARY_FILE, error);
  ASSERT_NE(library, nullptr) << error;
  EXPECT_EQ(VdvOs::FindSymbol(library, "VdvOsTestMissingSymbol"), nullptr);
  EXPECT_EQ(VdvOs::OpenLibraryBeside(reinterpret_cast<const void*>(&InThisProgram), "vodiduvor-none-such-library",
                                     error),
            nullptr);
  EXPECT_FALSE(error.empty());
}

#ifndef _WIN32
TEST(OsDisplay, IsThereWhenDisplayIsSet) {
  std::string reason;
  {
    ScopedVariable display("DISPLAY", std::nullopt);
    EXPECT_FALSE(VdvOs::HasDisplay(reason));
    EXPECT_EQ(reason.rfind("no display", 0), 0u) << reason;
  }
  ScopedVariable display("DISPLAY", ":97");
  EXPECT_TRUE(VdvOs::HasDisplay(reason));
}
#endif

}  // namespace
