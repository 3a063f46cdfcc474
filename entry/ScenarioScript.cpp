#include "entry/ScenarioScript.h"

#include "entry/ScenarioCommands.h"
#include "records/MessageText.h"

namespace Quelmor::scenario {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a command's name: "expect grid" is "expect", "grid".
std::vector<std::string_view> NameWords(std::string_view words) {
  std::vector<std::string_view> name;
  while (!words.empty()) {
    const std::size_t blank = words.find(' ');
    name.push_back(words.substr(0, blank));
    words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
  }
  return name;
}

// Whether the word of a line is the command's name word at; a function of namespace Quelmor may
// also be written with its prefix.
bool NameWordMatches(const ScenarioCommand& command, std::size_t at, std::string_view nameWord, std::string_view word) {
  if (word == nameWord) return true;
  constexpr std::string_view kPrefix = "Quelmor::";
  return at == 1 && command.quelmorPrefix && word.size() == kPrefix.size() + nameWord.size() &&
         word.substr(0, kPrefix.size()) == kPrefix && word.substr(kPrefix.size()) == nameWord;
}

// What one line means, by the table of commands; false with message when it means nothing.
bool ParseStep(const std::vector<std::string>& w, ScenarioStep& step, std::string& message) {
  bool firstWordKnown = false;
  std::string secondWords;           // of the commands the first word starts: "grid|title|…"
  std::string_view secondWordNames;  // what they name: "expectation"
  for (const ScenarioCommand& command : ScenarioCommands()) {
    const std::vector<std::string_view> name = NameWords(command.words);
    if (name[0] != w[0]) continue;
    firstWordKnown = true;
    if (name.size() > 1) {
      secondWords += (secondWords.empty() ? "" : "|") + std::string(name[1]);
      secondWordNames = command.secondWordNames;
    }
    if (w.size() < name.size()) continue;
    bool named = true;
    for (std::size_t i = 1; i < name.size() && named; ++i) named = NameWordMatches(command, i, name[i], w[i]);
    if (!named) continue;
    const std::vector<std::string> arguments(w.begin() + static_cast<std::ptrdiff_t>(name.size()), w.end());
    if (arguments.size() < command.minArguments || arguments.size() > command.maxArguments) {
      message = "usage: " + std::string(command.usage);
      return false;
    }
    step.kind = command.kind;
    step.entryPoint = command.entryPoint;
    return command.read(arguments, step, message);
  }
  if (!firstWordKnown) message = "unknown command " + QuotedForMessage(w[0]);
  else if (w.size() < 2) message = "usage: " + w[0] + " " + secondWords + " …";
  else message = "unknown " + std::string(secondWordNames) + " " + QuotedForMessage(w[1]);
  return false;
}

}  // namespace

bool SplitScenarioLine(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n || line[i] == '#') return true;
    std::string word;
    while (i < n && !IsBlank(line[i]) && line[i] != '#') {
      if (line[i] != '"') {
        word += line[i++];
        continue;
      }
      ++i;
      bool closed = false;
      while (i < n) {
        if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) {
        error = "the quote is not closed";
        return false;
      }
    }
    words.push_back(std::move(word));
  }
}

bool ParseScenario(std::string_view text, std::vector<ScenarioStep>& steps, ScenarioSyntaxError& error) {
  steps.clear();
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lineNumber;
    // Not text, or a line break that is not one: a word holding it would reach the dialogs.
    if (line.find('\0') != std::string_view::npos) {
      error = {lineNumber, "the line holds a NUL byte, which a text file does not"};
      return false;
    }
    if (line.find('\r') != std::string_view::npos) {
      error = {lineNumber, "a carriage return (CR) that does not end the line; lines end in LF or CR LF"};
      return false;
    }
    std::vector<std::string> words;
    std::string message;
    if (!SplitScenarioLine(line, words, message)) {
      error = {lineNumber, message};
      return false;
    }
    if (!words.empty()) {
      ScenarioStep step;
      step.line = lineNumber;
      if (!ParseStep(words, step, message)) {
        error = {lineNumber, message};
        return false;
      }
      steps.push_back(std::move(step));
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace Quelmor::scenario
