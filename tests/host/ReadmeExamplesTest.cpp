// The README's examples of the command run as written, one after the other, from a copy of the top
// of the source tree (its build and docs folders linked in), on a default database of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The indented lines of the README's section "Using the command".
std::vector<std::string> Examples() {
  std::ifstream in(fs::path(VDV_SOURCE_DIR) / "README.md");
  std::vector<std::string> lines;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Using the command";
    else if (inSection && line.rfind("    ", 0) == 0) lines.push_back(line.substr(4));
  }
  return lines;
}

struct Result {
  int status = -1;
  std::string out;
};

Result Shell(const std::string& command) {
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  result.status = pclose(pipe);
  return result;
}

TEST(Readme, TheCommandExamplesRunAsWritten) {
  const std::vector<std::string> examples = Examples();
  ASSERT_GE(examples.size(), 5u);
  ASSERT_EQ(examples[0].rfind("export PATH=", 0), 0u) << "the examples start by putting the command on PATH";

  char pattern[] = "/tmp/vodiduvor-readme-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path top = pattern;
  fs::create_directories(top / "build");
  fs::create_directory_symlink(VDV_BINARY_DIR, top / "build/default");
  fs::create_directory_symlink(fs::path(VDV_SOURCE_DIR) / "docs", top / "docs");
  fs::create_directory(top / "data-home");

  // Standard error stays empty but for what the README says there: the one line of the first use
  // of the default database, and an import's warnings.
  int firstUseNotices = 0;
  for (std::size_t k = 1; k < examples.size(); ++k) {
    const fs::path script = top / "example.sh";
    std::ofstream(script) << "set -euo pipefail\n" << examples[0] << "\n" << examples[k] << "\n";
    const Result r = Shell("cd '" + top.string() + "' && env -u DISPLAY -u VODIDUVOR_DB XDG_DATA_HOME='" +
                           (top / "data-home").string() + "' bash --norc --noprofile example.sh 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0) << examples[k] << "\n" << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("vodiduvor: the new database ", 0) == 0) {
        ++firstUseNotices;
        continue;
      }
      const bool warning = line.find(": warning: ") != std::string::npos;
      EXPECT_TRUE(warning && examples[k].find("vodiduvor import") != std::string::npos)
          << examples[k] << ": its standard error: " << line;
    }
  }
  EXPECT_EQ(firstUseNotices, 1) << "the default database is created once, by the first example";
  EXPECT_TRUE(fs::exists(top / "data-home/vodiduvor/weather.db"));
  EXPECT_GT(fs::file_size(top / "cities.csv"), 0u);

  std::error_code ec;
  fs::remove_all(top, ec);
}

}  // namespace
