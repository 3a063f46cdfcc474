#pragma once
// CScenarioPlayer: the scripted user of a host program's dialogs. It plays a scenario script
// (docs/scenarios.md) in the dialogs that the module's entry points open on the headless backend,
// so that a host runs unchanged without a display (VODIDUVOR_UI=headless with
// VODIDUVOR_UI_SCRIPT=FILE, docs/embedding.md).
//
// The lines after the script's n-th call line act in the dialogs of the host's n-th entry-point
// call; lines before the first call line belong to the first call. The call lines' functions and
// arguments are not used: the host makes its own calls. When a call's lines run out with dialogs
// still open, they are cancelled, innermost first. Expectations that fail, refused actions and
// the headless backend's notes are written to the error stream, one line each:
//
//   VODiduvor: script cities.txt, line 4: expect grid 城市: saw "上海", expected "北京"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "afx/afxstr.h"
#include "entry/ScenarioScript.h"
#include "records/Export.h"

class CDialog;

namespace Quelmor {

class VODIDUVOR_API CScenarioPlayer {
 public:
  // err receives the reports; it must outlive the player.
  explicit CScenarioPlayer(std::ostream& err);

  // Reads and checks a whole script file: UTF-8, with or without a byte-order mark, or GB18030,
  // as vodiduvor run reads it; false with a one-line reason naming the file and line. LoadText
  // takes the script as UTF-8 text; name is how reports name the script.
  bool Load(const std::string& path, std::string& error);
  bool LoadText(std::string name, std::string_view text, std::string& error);

  // Prepares the headless backend for the host's next entry-point call: empties its queues, queues
  // the answers that stand first among the call's lines, and queues the first of its other lines.
  void BeginCall();

  // Entry-point calls begun so far.
  std::size_t Calls() const { return m_calls; }

 private:
  void QueueLine(std::size_t index);
  void RunLineInDialog(std::size_t index, CDialog& top);
  void Report(std::size_t line, const std::string& message);
  void ReportBackendErrors(std::size_t line);

  std::ostream& m_err;
  std::string m_name;
  std::vector<scenario::ScenarioStep> m_steps;
  std::vector<std::size_t> m_callLines;  // indexes of the call steps
  std::size_t m_calls = 0;
  std::size_t m_end = 0;         // the first index after the lines of the current call
  std::size_t m_errorsSeen = 0;  // of the headless backend's Errors()
};

// For the entry points, when the environment asks for the headless backend with a script
// (VODIDUVOR_UI_SCRIPT=path): prepares the process's player of that script for the host's next
// entry-point call; the script is read at the first call, and its reports go to standard error.
// False with a one-line reason in error (the same reason at every later call).
bool BeginScriptedCall(const char* path, CString& error);

}  // namespace Quelmor
