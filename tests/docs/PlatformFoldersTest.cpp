// Every folder of platform/ says what it is: it has a README.md, and docs/architecture.md's table
// of layers has a row for it (and no row for a folder that is gone).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VDV_SOURCE_DIR;

// The folders of platform/ that build a library (they hold a CMakeLists.txt).
std::set<std::string> PlatformFolders() {
  std::set<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSource / "platform"))
    if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt"))
      folders.insert(entry.path().filename().string());
  return folders;
}

// The folders that rows of the table of layers name: "| `platform/NAME` |" (a row of a part of a
// folder, "platform/NAME/…", names no folder of its own).
std::set<std::string> FoldersInArchitecture() {
  std::ifstream in(kSource / "docs" / "architecture.md");
  std::set<std::string> folders;
  const std::string start = "| `platform/";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) != 0) continue;
    const std::size_t end = line.find('`', start.size());
    if (end == std::string::npos) continue;
    const std::string name = line.substr(start.size(), end - start.size());
    if (name.find('/') == std::string::npos) folders.insert(name);
  }
  return folders;
}

TEST(PlatformFolders, EachHasAReadme) {
  const std::set<std::string> folders = PlatformFolders();
  ASSERT_FALSE(folders.empty());
  for (const std::string& folder : folders)
    EXPECT_TRUE(fs::exists(kSource / "platform" / folder / "README.md")) << "platform/" << folder << " has no README.md";
}

TEST(PlatformFolders, EachHasOneRowInTheArchitecture) {
  EXPECT_EQ(FoldersInArchitecture(), PlatformFolders());
}

}  // namespace
