#pragma once
// Runs a checked scenario script headless: calls the module's entry points and acts in the
// dialogs they open as the scripted user, writing the transcript (docs/scenarios.md) to out.

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "host/ScenarioScript.h"

class CDialog;
class CUiDriver;

namespace host {

class ScenarioRunner {
 public:
  // What a line that fails (an expectation that does not hold, an action on something that is not
  // there) does to the rest of the script. Stop: nothing after it runs, the call's open dialogs are
  // cancelled (innermost first), so that no later line acts on what the failed one left (a failed
  // select leaves the previous city selected for a following delete). KeepGoing: the script goes on.
  enum class OnFailure { Stop, KeepGoing };

  // scriptName starts the summary line on err.
  ScenarioRunner(std::string scriptName, const std::vector<ScenarioStep>& steps, std::ostream& out,
                 std::ostream& err, OnFailure onFailure = OnFailure::Stop);

  // Runs the whole script. The exit status: 0 when every expectation held, else 1.
  int Run();

 private:
  void RunCall(const ScenarioStep& step);
  void QueueLine(std::size_t index);
  void RunLineInDialog(std::size_t index, CDialog& top);
  void RunAction(const ScenarioStep& step, CUiDriver& driver);
  void QueueAnswer(const ScenarioStep& step);
  void Fail(const ScenarioStep& step, const std::string& message);
  void Refused(const ScenarioStep& step, const std::string& reason);
  // Writes the scripted user's notes recorded since the last time, and forgets the answers taken.
  void Flush(std::size_t line);
  void NoteUnusedAnswers();

  std::string m_scriptName;
  const std::vector<ScenarioStep>& m_steps;
  std::ostream& m_out;
  std::ostream& m_err;
  std::size_t m_nextIndex = 0;         // the first line not yet run
  std::size_t m_errorsSeen = 0;        // of the headless backend's Errors()
  std::deque<std::size_t> m_answerLines;  // lines of the answers queued and not yet taken
  std::vector<std::size_t> m_failedLines;
  OnFailure m_onFailure;
  bool m_stopped = false;  // a line failed under OnFailure::Stop
};

}  // namespace host
