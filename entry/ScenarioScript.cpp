#include "entry/ScenarioScript.h"

#include "records/MessageText.h"
#include "records/StrictNumber.h"

namespace Quelmor::scenario {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

using Quelmor::ParseStrictInt;
using Quelmor::QuotedForMessage;

bool ParseLong(const std::string& text, long& value) {
  int parsed = 0;
  if (!ParseStrictInt(text, parsed)) return false;
  value = parsed;
  return true;
}

bool ParseFlag(const std::string& text, bool& flag) {
  if (text == "0") { flag = false; return true; }
  if (text == "1") { flag = true; return true; }
  return false;
}

bool ParseSource(const std::string& text, int& source) {
  return ParseStrictInt(text, source);
}

// What one line means; false with message when it means nothing.
bool ParseStep(const std::vector<std::string>& w, ScenarioStep& step, std::string& message) {
  const std::string& command = w[0];
  const std::size_t n = w.size();
  auto wrongCount = [&](const char* usage) {
    message = std::string("usage: ") + usage;
    return false;
  };

  if (command == "call") {
    step.kind = StepKind::Call;
    if (n < 2) return wrongCount("call FUNCTION ARGUMENTS…");
    std::string function = w[1];
    const bool decorated = function.rfind("Quelmor::", 0) == 0;
    if (decorated) function = function.substr(9);
    if (function == "ShowWeatherDlgById") {
      if (n != 3 && n != 4) return wrongCount("call ShowWeatherDlgById ID [SOURCE]");
      step.entryPoint = EntryPointKind::ById;
      if (!ParseLong(w[2], step.number)) { message = "the city id " + QuotedForMessage(w[2]) + " is not a whole number"; return false; }
      if (n == 4 && !ParseSource(w[3], step.source)) { message = "the data source " + QuotedForMessage(w[3]) + " is not a whole number"; return false; }
      return true;
    }
    if (function == "ShowWeatherDlgByName") {
      if (n != 5 && n != 6) return wrongCount("call ShowWeatherDlgByName COUNTRY PROVINCE CITY [SOURCE]");
      step.entryPoint = EntryPointKind::ByName;
      step.names = {w[2], w[3], w[4]};
      if (n == 6 && !ParseSource(w[5], step.source)) { message = "the data source " + QuotedForMessage(w[5]) + " is not a whole number"; return false; }
      return true;
    }
    if (function == "ShowWeatherDlgById1") {
      if (n != 3) return wrongCount("call ShowWeatherDlgById1 ID");
      step.entryPoint = EntryPointKind::ById1;
      if (!ParseLong(w[2], step.number)) { message = "the city id " + QuotedForMessage(w[2]) + " is not a whole number"; return false; }
      return true;
    }
    if (function == "ShowWeatherDlg" && !decorated) {
      if (n != 3) return wrongCount("call ShowWeatherDlg ID");
      step.entryPoint = EntryPointKind::Plain;
      if (!ParseLong(w[2], step.number)) { message = "the city id " + QuotedForMessage(w[2]) + " is not a whole number"; return false; }
      return true;
    }
    if (function == "ShowWeatherDlg" && decorated) {
      if (n != 2) return wrongCount("call Quelmor::ShowWeatherDlg");
      step.entryPoint = EntryPointKind::NoArgument;
      return true;
    }
    message = "unknown function " + QuotedForMessage(w[1]);
    return false;
  }
  if (command == "select") {
    if (n != 2) return wrongCount("select PATH");
    step.kind = StepKind::Select;
    step.text = w[1];
    return true;
  }
  if (command == "click") {
    if (n != 2) return wrongCount("click ID");
    step.kind = StepKind::Click;
    if (!ParseLong(w[1], step.number)) { message = "the control id " + QuotedForMessage(w[1]) + " is not a whole number"; return false; }
    return true;
  }
  if (command == "menu") {
    if (n != 2) return wrongCount("menu ID");
    step.kind = StepKind::Menu;
    if (!ParseLong(w[1], step.number) || step.number < 30001 || step.number > 30004) {
      message = "the menu command " + QuotedForMessage(w[1]) + " is not one of 30001 to 30004";
      return false;
    }
    return true;
  }
  if (command == "grid") {
    if (n != 3) return wrongCount("grid CAPTION VALUE");
    step.kind = StepKind::Grid;
    step.text = w[1];
    step.value = w[2];
    return true;
  }
  if (command == "answer") {
    if (n != 2) return wrongCount("answer OK|CANCEL");
    step.kind = StepKind::Answer;
    if (w[1] == "OK") step.number = 1;
    else if (w[1] == "CANCEL") step.number = 2;
    else { message = "the answer " + QuotedForMessage(w[1]) + " is not OK or CANCEL"; return false; }
    return true;
  }
  if (command == "expect") {
    if (n < 2) return wrongCount("expect grid|title|enabled|menu|selected …");
    const std::string& what = w[1];
    if (what == "grid") {
      if (n != 4) return wrongCount("expect grid CAPTION TEXT");
      step.kind = StepKind::ExpectGrid;
      step.text = w[2];
      step.value = w[3];
      return true;
    }
    if (what == "title") {
      if (n != 3) return wrongCount("expect title TEXT");
      step.kind = StepKind::ExpectTitle;
      step.value = w[2];
      return true;
    }
    if (what == "enabled" || what == "menu") {
      step.kind = what == "enabled" ? StepKind::ExpectEnabled : StepKind::ExpectMenu;
      if (n != 4) return wrongCount(what == "enabled" ? "expect enabled ID 0|1" : "expect menu INDEX 0|1");
      if (!ParseLong(w[2], step.number) || step.number < 0) {
        message = QuotedForMessage(w[2]) + " is not a " + (what == "enabled" ? "control id" : "menu entry index");
        return false;
      }
      if (!ParseFlag(w[3], step.flag)) { message = "the state " + QuotedForMessage(w[3]) + " is not 0 or 1"; return false; }
      return true;
    }
    if (what == "selected") {
      if (n != 3) return wrongCount("expect selected PATH");
      step.kind = StepKind::ExpectSelected;
      step.text = w[2];
      return true;
    }
    message = "unknown expectation " + QuotedForMessage(what);
    return false;
  }
  message = "unknown command " + QuotedForMessage(command);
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
