// docs/scenarios.md and the table of scenario commands (entry/ScenarioCommands.h) say the same:
// the first column of the page's tables of calls, actions and expectations is, row for row, the
// usage line of each command in the table's order; and each row of the table agrees with itself
// (its usage starts with its words and has as many arguments as it takes).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/ScenarioCommands.h"

namespace {

using Quelmor::scenario::ScenarioCommand;
using Quelmor::scenario::ScenarioCommands;

const std::string kPage = std::string(VDV_SOURCE_DIR) + "/docs/scenarios.md";

// The first cell of a table row, without its backticks and with "\|" as "|": "`expect enabled
// ID 0\|1`" is "expect enabled ID 0|1". Empty for a line that is not a row of commands.
std::string CommandCell(const std::string& line) {
  if (line.rfind("| `", 0) != 0) return {};
  std::string cell;
  for (std::size_t i = 2; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      break;
    } else {
      cell += line[i];
    }
  }
  while (!cell.empty() && cell.back() == ' ') cell.pop_back();
  if (cell.size() < 2 || cell.front() != '`' || cell.back() != '`') return {};
  return cell.substr(1, cell.size() - 2);
}

// The commands the page's tables of calls, actions and expectations list, in their order.
std::vector<std::string> DocumentedCommands() {
  std::ifstream in(kPage);
  std::vector<std::string> commands;
  bool inCommands = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) inCommands = line == "### Calls" || line == "### Actions" || line == "### Expectations";
    if (!inCommands) continue;
    const std::string cell = CommandCell(line);
    if (!cell.empty()) commands.push_back(cell);
  }
  return commands;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(ScenarioGrammar, ThePageListsEveryCommandOfTheTableInItsOrder) {
  std::vector<std::string> table;
  for (const ScenarioCommand& command : ScenarioCommands()) table.emplace_back(command.usage);
  const std::vector<std::string> page = DocumentedCommands();
  ASSERT_FALSE(page.empty()) << kPage << " has no tables of commands";
  EXPECT_EQ(page, table) << "docs/scenarios.md and entry/ScenarioCommands.cpp name different commands";
}

TEST(ScenarioGrammar, EachCommandsUsageStartsWithItsWordsAndHoldsItsArguments) {
  for (const ScenarioCommand& command : ScenarioCommands()) {
    SCOPED_TRACE(std::string(command.usage));
    const std::vector<std::string> words = Words(command.words);
    const std::vector<std::string> usage = Words(command.usage);
    ASSERT_GE(usage.size(), words.size());
    EXPECT_TRUE(std::equal(words.begin(), words.end(), usage.begin()));
    std::size_t required = 0, optional = 0;
    for (std::size_t i = words.size(); i < usage.size(); ++i) (usage[i].front() == '[' ? optional : required) += 1;
    EXPECT_EQ(command.minArguments, required);
    EXPECT_EQ(command.maxArguments, required + optional);
    EXPECT_NE(command.read, nullptr);
    EXPECT_EQ(words.size() > 1, !command.secondWordNames.empty()) << "what a second word names";
  }
}

}  // namespace
