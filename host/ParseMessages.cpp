#include "host/ParseMessages.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "host/EditDistance.h"

namespace host {
namespace {

// The option of command (or of the program) that the parser names "--city-id", "-n", "POINT" or
// "NAMES"; null when there is none.
const CLI::Option* OptionNamed(const CommandLine& line, const CLI::App* command, const std::string& name) {
  for (const CLI::App* app : {command, &line.App()}) {
    if (app == nullptr) continue;
    for (const CLI::Option* option : app->get_options()) {
      if (option->get_name() == name || option->get_name(false, false) == name) return option;
      for (const std::string& each : option->get_lnames())
        if ("--" + each == name) return option;
      for (const std::string& each : option->get_snames())
        if ("-" + each == name) return option;
    }
  }
  return nullptr;
}

// An option as a message names it: an option by its name, an operand as --help shows it ("LAT LON").
std::string Shown(const CommandLine& line, const CLI::App* command, const std::string& name) {
  const CLI::Option* option = OptionNamed(line, command, name);
  if (option == nullptr) return name;
  return option->get_positional() ? CommandLine::OptionText(*option) : option->get_name(false, false);
}

// The values an option takes, as --help shows them ("COUNTRY PROVINCE CITY", "N").
std::string ValuesOf(const CommandLine& line, const CLI::App* command, const std::string& name) {
  const CLI::Option* option = OptionNamed(line, command, name);
  if (option == nullptr) return "";
  std::string type = option->get_type_name();
  if (type.starts_with("-- ")) type = type.substr(3);
  return type;
}

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

std::string Count(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The command's long options, for a message about one it lacks.
std::string OptionList(const CLI::App& app) {
  std::string names;
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_positional()) continue;
    const std::string name = option->get_name(false, false);
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

std::string WhatFailed(const CommandLine& line, const CLI::App* command, const std::string& text) {
  std::smatch m;
  const std::string who = command ? command->get_name() : "vodiduvor";
  // A value the option's type cannot hold (a validator of ours says why where one is given).
  static const std::regex conversion("^Could not convert: (\\S+) = (.*)$");
  if (std::regex_match(text, m, conversion)) {
    const std::string value = m[2];
    return Shown(line, command, m[1]) + ": " + Quoted(value) + " is not a value it takes (" +
           ValuesOf(line, command, m[1]) + ")";
  }
  static const std::regex atLeast("^(\\S+): At least (\\d+) required but received (\\d+)$", std::regex::icase);
  static const std::regex atMost("^(\\S+): At most (\\d+) required but received (\\d+)$", std::regex::icase);
  static const std::regex typedMissing("^(\\S+): (\\d+) required .* missing$");
  static const std::regex exactly("^Expected (exactly|at least) (\\d+) arguments? to (\\S+), got (\\d+)$");
  if (std::regex_match(text, m, atLeast) || std::regex_match(text, m, atMost)) {
    const std::string name = m[1];
    const long wanted = std::stol(m[2]);
    const long given = std::stol(m[3]);
    const CLI::Option* option = OptionNamed(line, command, name);
    if (option && option->get_positional() && option->get_type_name().starts_with("-- "))
      return who + " takes the city's three names, " + ValuesOf(line, command, name) + ", as operands; " +
             Count(given, "word was", "words were") + " given";
    if (option && option->get_positional())
      return who + " takes " + Shown(line, command, name) + ", " + Count(wanted, "value", "values") + "; " +
             Count(given, "was", "were") + " given";
    return Shown(line, command, name) + " needs " + Count(wanted, "value", "values") + ": " +
           ValuesOf(line, command, name) + "; " + Count(given, "was", "were") + " given";
  }
  if (std::regex_match(text, m, typedMissing)) {
    const std::string name = m[1];
    const CLI::Option* option = OptionNamed(line, command, name);
    const long wanted = option ? std::max<long>(1, option->get_items_expected_min()) : std::stol(m[2]);
    return Shown(line, command, name) + " needs " + (wanted == 1 ? "a value" : Count(wanted, "value", "values")) + ": " +
           ValuesOf(line, command, name);
  }
  if (std::regex_match(text, m, exactly)) {
    const std::string name = m[3];
    return Shown(line, command, name) + " takes " + (m[1] == "exactly" ? "" : "at least ") +
           Count(std::stol(m[2]), "value", "values") + ": " + ValuesOf(line, command, name) + "; " +
           Count(std::stol(m[4]), "was", "were") + " given";
  }
  // Words the command has no place for: an option it lacks, or an operand too many.
  static const std::regex extras("^(?:\\S+: )?The following arguments? (?:was|were) not expected: (.*)$");
  if (std::regex_match(text, m, extras)) {
    // An option the command lacks, if one is among them (the words after it came loose with it).
    const auto optionLike = [](const std::string& each) {
      return each.size() > 1 && each[0] == '-' && !(each[1] >= '0' && each[1] <= '9') && each[1] != '.';
    };
    std::vector<std::string> words;
    std::istringstream list(m[1].str());
    for (std::string each; list >> each;) words.push_back(each);
    std::string word = words.empty() ? std::string() : words.front();
    for (const std::string& each : words)
      if (optionLike(each)) {
        word = each;
        break;
      }
    const CLI::App& app = command ? *command : line.App();
    if (optionLike(word)) {
      // The nearest option within two edits, if any ("--fromat": --format).
      const std::string typed = word.substr(0, word.find('='));
      std::string suggestion;
      std::size_t nearest = 3;
      for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional()) continue;
        for (const std::string& name : option->get_lnames()) {
          const std::size_t distance = EditDistance(typed, "--" + name);
          if (distance < nearest) {
            nearest = distance;
            suggestion = " (did you mean --" + name + "?)";
          }
        }
      }
      return who + " has no option " + word + "; its options are " + OptionList(app) + suggestion;
    }
    return who + " does not take " + Quoted(word) + ": it is one word too many (a text with blanks goes in quotes)";
  }
  static const std::regex required("^(\\S+) is required$");
  if (std::regex_match(text, m, required)) {
    const CLI::Option* option = OptionNamed(line, command, m[1]);
    return who + " needs " + Shown(line, command, m[1]) + (option ? ", " + option->get_description() : std::string());
  }
  static const std::regex excludes("^(\\S+) excludes (\\S+)$");
  if (std::regex_match(text, m, excludes))
    return Shown(line, command, m[1]) + " and " + Shown(line, command, m[2]) + " cannot be given together";
  static const std::regex needs("^(\\S+) requires (\\S+)$");
  if (std::regex_match(text, m, needs))
    return Shown(line, command, m[1]) + " goes with " + Shown(line, command, m[2]) + ", which is not given";
  // Our own validators' messages: "--source: …".
  static const std::regex validation("^(\\S+): (.*)$");
  if (std::regex_match(text, m, validation) && OptionNamed(line, command, m[1]) != nullptr)
    return Shown(line, command, m[1]) + ": " + std::string(m[2]);
  return "the words after " + who + " do not read as its options and operands";
}

}  // namespace

std::string ParseErrorMessage(const CommandLine& line, const CLI::App* command, const CLI::ParseError& error) {
  std::string text = error.what();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return WhatFailed(line, command, text) + " (see vodiduvor " + (command ? command->get_name() + " " : "") + "--help)";
}

}  // namespace host
