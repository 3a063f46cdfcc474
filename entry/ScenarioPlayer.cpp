#include "entry/ScenarioPlayer.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "afx/afxdlg.h"
#include "afx/afxheadless.h"
#include "driver/UiDriver.h"
#include "entry/ScenarioCommands.h"
#include "os/File.h"
#include "records/TextEncoding.h"

namespace Quelmor {

using scenario::ActionOutcome;
using scenario::StepKind;

namespace {

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string FileName(const std::string& path) {
  return VdvOs::Utf8FromPath(VdvOs::PathFromUtf8(path).filename());
}

}  // namespace

CScenarioPlayer::CScenarioPlayer(std::ostream& err) : m_err(err) {}

bool CScenarioPlayer::Load(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(VdvOs::PathFromUtf8(path), ec)) {
    error = "the script " + path + " cannot be read";  // a folder opens on some systems, not on others
    return false;
  }
  std::ifstream in(VdvOs::PathFromUtf8(path), std::ios::binary);
  if (!in.is_open()) {
    error = "the script " + path + " cannot be opened";
    return false;
  }
  // Read as vodiduvor run reads a script: UTF-8 (a byte-order mark dropped) or GB18030.
  std::string bytes;
  char buffer[16384];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {  // a folder, or a read that failed; an empty file is a script without lines
    error = "the script " + path + " cannot be read";
    return false;
  }
  DecodedText decoded;
  TextDecodeError decodeError;
  if (!DecodeText(bytes, decoded, decodeError)) {
    error = "script " + FileName(path) + ", line " + std::to_string(decodeError.line) + ", column " +
            std::to_string(decodeError.column) + ": " + decodeError.message;
    return false;
  }
  return LoadText(FileName(path), decoded.utf8, error);
}

bool CScenarioPlayer::LoadText(std::string name, std::string_view text, std::string& error) {
  scenario::ScenarioSyntaxError syntax;
  std::vector<scenario::ScenarioStep> steps;
  if (!scenario::ParseScenario(text, steps, syntax)) {
    error = "script " + name + ", line " + std::to_string(syntax.line) + ": " + syntax.message;
    return false;
  }
  m_name = std::move(name);
  m_steps = std::move(steps);
  m_callLines.clear();
  for (std::size_t i = 0; i < m_steps.size(); ++i)
    if (m_steps[i].kind == StepKind::Call) m_callLines.push_back(i);
  m_calls = 0;
  return true;
}

void CScenarioPlayer::BeginCall() {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  headless.Reset();
  m_errorsSeen = 0;
  const std::size_t call = m_calls++;
  // Call 0 also takes the lines before the first call line.
  std::size_t start = m_steps.size();
  if (call == 0) start = 0;
  else if (call < m_callLines.size()) start = m_callLines[call] + 1;
  m_end = call + 1 < m_callLines.size() ? m_callLines[call + 1] : m_steps.size();
  if (start >= m_end && (call > 0 || m_steps.empty()))
    Report(0, "the script has no lines for call " + std::to_string(call + 1) + ": its dialogs are cancelled");
  std::size_t index = start;
  for (; index < m_end; ++index) {
    const scenario::ScenarioStep& step = m_steps[index];
    if (step.kind == StepKind::Answer) headless.QueueAnswer(static_cast<int>(step.number));
    else if (step.kind != StepKind::Call) break;
  }
  QueueLine(index);
}

void CScenarioPlayer::QueueLine(std::size_t index) {
  AfxGetHeadlessBackend().QueueStep([this, index](CDialog& top) { RunLineInDialog(index, top); });
}

void CScenarioPlayer::RunLineInDialog(std::size_t index, CDialog& top) {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  while (index < m_end && m_steps[index].kind == StepKind::Call) ++index;
  if (index >= m_end) {
    // The call's lines ran out: its dialogs are cancelled, innermost first, as their close boxes
    // would; the backend's note of it is not a fault of the script.
    QueueLine(index);
    if (!headless.CloseTopDialog()) top.EndDialog(IDCANCEL);
    m_errorsSeen = headless.Errors().size();
    return;
  }
  QueueLine(index + 1);  // before acting: a dialog that the action opens takes the next line
  const scenario::ScenarioStep& step = m_steps[index];
  if (step.kind == StepKind::Answer) {
    headless.QueueAnswer(static_cast<int>(step.number));
    return;
  }
  CUiDriver driver(headless);
  const ActionOutcome outcome = scenario::RunAction(step, driver);
  if (outcome.kind == ActionOutcome::Kind::Refused) {
    m_errorsSeen = headless.Errors().size();  // the backend recorded the refusal too
    Report(step.line, "refused: " + outcome.message);
  } else if (outcome.kind == ActionOutcome::Kind::Failed) {
    Report(step.line, outcome.message);
  }
  ReportBackendErrors(step.line);
}

void CScenarioPlayer::Report(std::size_t line, const std::string& message) {
  m_err << "VODiduvor: script " << m_name;
  if (line > 0) m_err << ", line " << line;
  m_err << ": " << OneLine(message) << std::endl;
}

void CScenarioPlayer::ReportBackendErrors(std::size_t line) {
  const auto& errors = AfxGetHeadlessBackend().Errors();
  for (; m_errorsSeen < errors.size(); ++m_errorsSeen) Report(line, errors[m_errorsSeen].str());
}

bool BeginScriptedCall(const char* path, CString& error) {
  struct LoadedScript {
    bool tried = false;
    bool loaded = false;
    std::string failure;
  };
  static LoadedScript script;
  static CScenarioPlayer player(std::cerr);
  if (!script.tried) {
    script.tried = true;
    script.loaded = player.Load(path != nullptr ? path : "", script.failure);
  }
  if (!script.loaded) {
    error = CString(script.failure);
    return false;
  }
  player.BeginCall();
  return true;
}

}  // namespace Quelmor
