#include "host/Completion.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "host/CatalogueLevels.h"
#include "host/DatabaseUri.h"
#include "ostrel/ConnectionUri.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

// What the word under the cursor is.
enum class Slot { Nothing, Command, ProgramOption, CommandOption, DatabaseUri, Choices, Country, Province, City, Files };

struct LineState {
  const CLI::App* command = nullptr;
  std::string databaseUri;  // --db, when the line gives it
  std::vector<std::string> names;  // the names given so far for the slot in hand (country, province)
  Slot slot = Slot::Nothing;
  std::string prefix;  // what the candidates must start with, and keep in front ("--db=")
  std::vector<std::string> choices;  // Slot::Choices: the values the option takes
  bool afterHelp = false;            // Slot::Command after "help": the command to describe
};

// Values each option of the command takes (0 for flags), by every spelling of its name.
int ValuesOf(const CLI::App& command, const std::string& word, const CLI::Option** option) {
  for (const CLI::Option* candidate : command.get_options()) {
    if (candidate->get_positional()) continue;
    for (const std::string& name : candidate->get_lnames()) {
      if (word == "--" + name) {
        *option = candidate;
        return std::max(0, candidate->get_items_expected_max());
      }
    }
    for (const std::string& name : candidate->get_snames()) {
      if (word == "-" + name) {
        *option = candidate;
        return std::max(0, candidate->get_items_expected_max());
      }
    }
  }
  *option = nullptr;
  return 0;
}

// The words an option's value is one of, from the help's "code|handbook" or "99.6|99|code"; none
// when it is not such a list.
std::vector<std::string> ChoicesOf(const CLI::Option& option) {
  std::vector<std::string> choices;
  const std::string type = option.get_type_name();
  if (type.find('|') == std::string::npos || type.find(' ') != std::string::npos) return choices;
  std::size_t start = 0;
  for (std::size_t bar; (bar = type.find('|', start)) != std::string::npos; start = bar + 1)
    choices.push_back(type.substr(start, bar - start));
  choices.push_back(type.substr(start));
  return choices;
}

// The slot of the k-th value (0-based) of an option.
Slot ValueSlot(const CLI::Option& option, int k) {
  const std::string name = option.get_name(false, false);
  if (name == "--names") return k == 0 ? Slot::Country : k == 1 ? Slot::Province : Slot::City;
  if (name == "--db") return Slot::DatabaseUri;
  if (option.get_type_name() == "FILE") return Slot::Files;
  if (!ChoicesOf(option).empty()) return Slot::Choices;
  return Slot::Nothing;
}

// The slot of the k-th operand (0-based) of a command.
Slot OperandSlot(const CLI::App& command, int k) {
  const std::string& name = command.get_name();
  if (name == "show" || name == "manage" || name == "compare")
    return k == 0 ? Slot::Country : k == 1 ? Slot::Province : k == 2 ? Slot::City : Slot::Nothing;
  if (name == "list") return k == 0 ? Slot::Country : k == 1 ? Slot::Province : Slot::Nothing;
  if ((name == "import" || name == "import-design-days" || name == "run") && k == 0) return Slot::Files;
  if (name == "design-conditions") return Slot::Files;  // one station's years, as many as there are
  return Slot::Nothing;
}

LineState Analyse(const CommandLine& line, const std::vector<std::string>& words) {
  LineState state;
  const std::string& current = words.back();
  const CLI::Option* pending = nullptr;  // the option whose values come next
  int pendingLeft = 0;
  int pendingIndex = 0;
  bool operandsOnly = false;
  int operands = 0;
  bool unknownCommand = false;
  bool askedHelp = false;
  std::vector<std::string> optionNames, operandNames;

  auto take = [&](const std::string& word) {  // a word before the cursor
    if (pending) {
      if (pending->get_name(false, false) == "--db") state.databaseUri = word;
      if (pending->get_name(false, false) == "--names") optionNames.push_back(word);
      ++pendingIndex;
      if (--pendingLeft == 0) pending = nullptr;
      return;
    }
    if (!state.command) {
      if (word.starts_with("--db=")) {
        state.databaseUri = word.substr(5);
      } else if (word == "--db") {
        pending = line.databaseOption;
        pendingLeft = 1;
        pendingIndex = 0;
      } else if (word == "help" && !askedHelp) {
        askedHelp = true;  // help COMMAND: the next word is a command
      } else if (!word.starts_with("-")) {
        for (const CLI::App* command : line.Commands())
          if (command->get_name() == word) state.command = command;
        if (!state.command || askedHelp) unknownCommand = true;  // nothing after help COMMAND
      }
      return;
    }
    if (!operandsOnly && word == "--") {
      operandsOnly = true;
      return;
    }
    if (!operandsOnly && word.starts_with("-")) {
      const CLI::Option* option = nullptr;
      const int values = ValuesOf(*state.command, word, &option);
      if (option && values > 0) {
        pending = option;
        pendingLeft = values;
        pendingIndex = 0;
      }
      return;
    }
    operandNames.push_back(word);
    ++operands;
  };
  for (std::size_t k = 1; k + 1 < words.size() && !unknownCommand; ++k) take(words[k]);
  if (unknownCommand) return state;  // Slot::Nothing

  if (pending) {
    state.slot = ValueSlot(*pending, pendingIndex);
    state.choices = ChoicesOf(*pending);
    state.names = optionNames;
    return state;
  }
  if (!state.command) {
    if (current.starts_with("--db=")) {
      state.slot = Slot::DatabaseUri;
      state.prefix = "--db=";
    } else {
      state.slot = current.starts_with("-") ? Slot::ProgramOption : Slot::Command;
    }
    state.afterHelp = askedHelp;
    return state;
  }
  if (!operandsOnly && current.starts_with("-")) {
    state.slot = Slot::CommandOption;
    return state;
  }
  state.slot = OperandSlot(*state.command, operands);
  state.names = operandNames;
  return state;
}

// Opens the catalogue for reading only; false when there is none to read (a SQLite file that does
// not exist is not made).
bool OpenForNames(const std::string& givenUri) {
  CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
  settings->SetIntent(CQVDBGlobalSetting::Intent::Read);
  const std::string uri = givenUri.empty() ? settings->GetConnectionUri().str() : givenUri;
  if (uri.empty() || !DatabaseUriProblem(uri).empty()) return false;
  const Ostrel::ConnectionUri parsed = Ostrel::ParseConnectionUri(uri);
  switch (parsed.scheme) {
    case Ostrel::ConnectionUri::Scheme::SQLiteFile: {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(parsed.path, ec)) return false;
      return settings->SetConnectionUri(CString("sqlite:" + parsed.path + "?mode=ro")) &&
             settings->GetUserDatabase()->IsOpen();
    }
    case Ostrel::ConnectionUri::Scheme::PostgreSQL:
      return settings->SetConnectionUri(CString(uri)) && settings->GetUserDatabase()->IsOpen();
    default:
      return false;
  }
}

std::vector<std::string> NamesFor(const LineState& state) {
  std::vector<std::string> names;
  if (!OpenForNames(state.databaseUri)) return names;
  std::string error;
  std::vector<Place> places;
  if (state.slot == Slot::Country) {
    ListCountries(places, error);
  } else if (state.names.size() >= 1) {
    const long countryId = CountryIdByName(state.names[0], error);
    if (countryId <= 0) return names;
    if (state.slot == Slot::Province) {
      ListProvinces(countryId, places, error);
    } else if (state.names.size() >= 2) {
      const long provinceId = ProvinceIdByName(countryId, state.names[1], error);
      std::vector<ListedCity> cities;
      if (provinceId > 0) ListCities(provinceId, cities, error);
      for (const ListedCity& city : cities) names.push_back(city.name);
    }
  }
  for (const Place& place : places) names.push_back(place.name);
  return names;
}

}  // namespace

ShellWords SplitShellLine(const std::string& line) {
  ShellWords split;
  std::string word;
  bool inWord = false;
  char quote = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
      split.typed += c;
      continue;
    }
    if (quote == '"') {
      split.typed += c;
      if (c == '"') {
        quote = 0;
      } else if (c == '\\' && k + 1 < line.size() && std::string_view("\"\\$`").find(line[k + 1]) != std::string_view::npos) {
        word += line[++k];
        split.typed += line[k];
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) split.words.push_back(word);
      word.clear();
      split.typed.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    split.typed += c;
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\' && k + 1 < line.size()) {
      word += line[++k];
      split.typed += line[k];
    } else {
      word += c;
    }
  }
  split.words.push_back(word);  // the word under the cursor, empty after a blank
  return split;
}

Completion CompleteWords(const CommandLine& line, const std::vector<std::string>& words) {
  Completion completion;
  if (words.size() < 2) return completion;
  const LineState state = Analyse(line, words);
  const std::string& current = words.back();
  std::vector<std::string> all;
  switch (state.slot) {
    case Slot::Nothing:
      break;
    case Slot::Files:
      completion.files = true;
      return completion;
    case Slot::Command:
      for (const CLI::App* command : line.Commands()) all.push_back(command->get_name());
      if (!state.afterHelp) all.push_back("help");
      break;
    case Slot::ProgramOption:
      all = {"--db", "--help", "--version"};
      break;
    case Slot::CommandOption:
      for (const CLI::Option* option : state.command->get_options()) {
        if (option->get_positional()) continue;
        for (const std::string& name : option->get_lnames()) all.push_back("--" + name);
        for (const std::string& name : option->get_snames())
          if (option->get_lnames().empty()) all.push_back("-" + name);
      }
      all.push_back("--");
      break;
    case Slot::DatabaseUri:
      all = {"sqlite:", "sqlite::memory:", "postgresql://"};
      break;
    case Slot::Choices:
      all = state.choices;
      break;
    case Slot::Country:
    case Slot::Province:
    case Slot::City:
      all = NamesFor(state);
      break;
  }
  for (std::string& candidate : all) {
    candidate = state.prefix + candidate;
    if (candidate.starts_with(current) && candidate.find('\n') == std::string::npos &&
        std::find(completion.candidates.begin(), completion.candidates.end(), candidate) == completion.candidates.end())
      completion.candidates.push_back(std::move(candidate));
  }
  return completion;
}

int RunCompletion(const CommandLine& line, const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 3) return 2;
  const ShellWords split = SplitShellLine(args[2]);
  const Completion completion = CompleteWords(line, split.words);
  std::string text = std::string(completion.files ? "files" : "words") + "\n" + split.typed + "\n";
  for (const std::string& candidate : completion.candidates) text += candidate + "\n";
  out << text;
  return 0;
}

}  // namespace host
