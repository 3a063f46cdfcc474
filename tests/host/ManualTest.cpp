// The manual page, --help and docs/host.md say the same: every command's synopsis, its options with
// their help and its exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "host/CommandLine.h"
#include "host/ManPage.h"
#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ManualOfTheDefinition() {
  host::CommandLine line;
  std::ostringstream out;
  host::WriteManPage(line, out);
  return out.str();
}

std::vector<std::string> CommandNames() {
  host::CommandLine line;
  std::vector<std::string> names;
  for (const CLI::App* command : line.Commands()) names.push_back(command->get_name());
  return names;
}

// The options that a --help text lists, with their help: "--city-id N" -> "the city to show".
std::vector<std::pair<std::string, std::string>> HelpOptions(const std::string& help) {
  std::vector<std::pair<std::string, std::string>> options;
  std::istringstream in(help);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  bool inList = false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line == "Options:" || line == "Positionals:") {
      inList = true;
      continue;
    }
    if (line.empty() || line.rfind("  ", 0) != 0) {
      inList = false;
      continue;
    }
    if (!inList || line.rfind("   ", 0) == 0) continue;  // a wrapped help, taken with its option
    const std::size_t gap = line.find("  ", 2);
    std::string name = line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2);
    std::string text = gap == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', gap));
    if (text.empty() && k + 1 < lines.size()) text = lines[k + 1].substr(lines[k + 1].find_first_not_of(' '));
    if (name != "-h,--help") options.emplace_back(name, text);
  }
  return options;
}

TEST(Manual, TheBuiltPageIsTheOneTheDefinitionWrites) {
  const fs::path built = fs::path(VDV_BINARY_DIR) / "share/man/man1/vodiduvor.1";
  ASSERT_TRUE(fs::exists(built));
  EXPECT_EQ(ReadAll(built), ManualOfTheDefinition());
}

TEST(Manual, HoldsWhatHelpSaysOfEveryCommand) {
  const std::string manual = ManualOfTheDefinition();
  std::vector<std::string> commands = CommandNames();
  commands.insert(commands.begin(), "");
  for (const std::string& command : commands) {
    SCOPED_TRACE(command.empty() ? "vodiduvor" : command);
    const hosttest::CommandResult help =
        command.empty() ? hosttest::RunVodiduvor({"--help"}) : hosttest::RunVodiduvor({command, "--help"});
    ASSERT_EQ(help.exitStatus, 0);
    const std::size_t usage = help.out.find("Usage: ");
    ASSERT_NE(usage, std::string::npos) << help.out;
    const std::string synopsis = help.out.substr(usage + 7, help.out.find('\n', usage) - usage - 7);
    EXPECT_NE(manual.find(host::RoffText(synopsis) + "\n"), std::string::npos) << synopsis;
    const std::size_t exit = help.out.find("\nExit status: ");
    ASSERT_NE(exit, std::string::npos) << help.out;
    const std::string statuses = help.out.substr(exit + 1, help.out.find('\n', exit + 1) - exit - 1);
    EXPECT_NE(manual.find(host::RoffText(command.empty() ? statuses.substr(13) : statuses)), std::string::npos)
        << statuses;
    const auto options = HelpOptions(help.out);
    EXPECT_FALSE(options.empty());
    for (const auto& [name, text] : options) {
      EXPECT_NE(manual.find(".B " + host::RoffText(name) + "\n" + host::RoffText(text) + "\n"), std::string::npos)
          << name << ": " << text;
    }
  }
}

TEST(Manual, RoffReadsItWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  const fs::path page = fs::path(VDV_BINARY_DIR) / "share/man/man1/vodiduvor.1";
  FILE* pipe = popen(("groff -man -ww -z -Tutf8 '" + page.string() + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(out, "");
}

// man renders the built page with every section a reader looks for, and its date is the
// version's (a date, not empty).
TEST(Manual, ManRendersItsSections) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  const fs::path page = fs::path(VDV_BINARY_DIR) / "share/man/man1/vodiduvor.1";
  FILE* pipe = popen(("MANWIDTH=200 MAN_KEEP_FORMATTING= man -l '" + page.string() + "' 2>&1 | col -bx").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string shown;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0) << shown;
  for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "EXIT STATUS", "ENVIRONMENT",
                              "FILES", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(shown.find(std::string("\n") + section + "\n"), std::string::npos) << section << " in:\n" << shown;
  }
  EXPECT_TRUE(std::regex_search(shown, std::regex("vodiduvor [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} +VODIDUVOR\\(1\\)")))
      << shown.substr(shown.size() > 300 ? shown.size() - 300 : 0);
  EXPECT_NE(shown.find("/usr/share/doc/vodiduvor/"), std::string::npos);
  EXPECT_NE(shown.find("vodiduvor find beijing"), std::string::npos);
}

// Every environment variable that the command's sources read is in the manual's ENVIRONMENT.
TEST(Manual, NamesEveryEnvironmentVariableTheSourcesRead) {
  const std::string manual = ManualOfTheDefinition();
  const std::string environment = manual.substr(manual.find(".SH ENVIRONMENT"), manual.find(".SH FILES") - manual.find(".SH ENVIRONMENT"));
  const std::regex read("(?:getenv|GetEnvironment|GetNonEmptyEnvironment)\\(\"([A-Z_]+)\"\\)|\"(VODIDUVOR_[A-Z_]+)\"");
  std::set<std::string> names;
  for (const char* folder : {"host", "entry", "ui", "admin", "records", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VDV_SOURCE_DIR) / folder)) {
      const std::string file = entry.path().filename().string();
      // The Windows files read Windows' own folders; the test stand-ins are not the command's.
      // (Within the source tree: the tree's own folder may have any name.)
      const std::string inTree = fs::relative(entry.path(), VDV_SOURCE_DIR).generic_string();
      if (!entry.is_regular_file() || file.find("_win32") != std::string::npos || inTree.find("win32") != std::string::npos)
        continue;
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      if (file == "ManPage.cpp") continue;  // the manual's own list
      const std::string text = ReadAll(entry.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), read); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
  }
  EXPECT_GT(names.size(), 10u);
  for (const std::string& name : names) EXPECT_NE(environment.find(host::RoffText(name)), std::string::npos) << name;
}

TEST(Manual, RoffTextIsShownAsWritten) {
  EXPECT_EQ(host::RoffText("--db URI"), "\\-\\-db URI");
  EXPECT_EQ(host::RoffText("a\\b"), "a\\eb");
  EXPECT_EQ(host::RoffText(".x\n'y"), "\\&.x\n\\&'y");
  EXPECT_EQ(host::RoffText("… °C 中"), "\\[u2026] \\[u00B0]C \\[u4E2D]");
}

// docs/host.md: a heading per command with its synopsis, and in each command's section the options
// that command has and no other, and its exit statuses as --help gives them.
TEST(Manual, TheHostDocumentAgrees) {
  const std::string docs = ReadAll(fs::path(VDV_SOURCE_DIR) / "docs/host.md");
  host::CommandLine line;
  std::map<std::string, std::string> sections;  // synopsis -> text up to the next heading
  const std::regex heading("\n### `([^`]*)`\n");
  for (auto it = std::sregex_iterator(docs.begin(), docs.end(), heading); it != std::sregex_iterator(); ++it) {
    const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
    const std::size_t end = docs.find("\n#", start);
    sections[(*it)[1]] = docs.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  std::set<std::string> synopses;
  for (const CLI::App* command : line.Commands()) synopses.insert(host::CommandLine::Synopsis(command->get_name()));
  std::set<std::string> headings;
  for (const auto& [synopsis, text] : sections) headings.insert(synopsis);
  EXPECT_EQ(headings, synopses);

  const std::regex optionWord("(^|[^A-Za-z0-9_-])(--?[a-z][a-z-]*|--)(?![A-Za-z0-9_-])");
  for (const CLI::App* command : line.Commands()) {
    const std::string& name = command->get_name();
    const auto section = sections.find(host::CommandLine::Synopsis(name));
    if (section == sections.end()) continue;  // reported above
    SCOPED_TRACE(name);
    const std::string text = section->first + "\n" + section->second;
    EXPECT_NE(text.find("Exit status: " + host::CommandLine::ExitStatusText(name) + "\n"), std::string::npos);
    std::set<std::string> mentioned;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), optionWord); it != std::sregex_iterator(); ++it)
      mentioned.insert((*it)[2]);
    std::set<std::string> own = {"--", "--db", "--help", "--version"};
    for (const CLI::Option* option : command->get_options()) {
      if (option->get_positional() || option->get_name(false, false) == "--help") continue;
      const std::string flag = option->get_name(false, false);
      own.insert(flag);
      EXPECT_TRUE(mentioned.contains(flag)) << flag << " is not described";
    }
    for (const std::string& flag : mentioned) EXPECT_TRUE(own.contains(flag)) << flag << " is not an option of " << name;
  }
}

}  // namespace
