#include "host/ScenarioRunner.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "afx/afxdlg.h"
#include "afx/afxheadless.h"
#include "driver/UiDriver.h"
#include "entry/ScenarioCommands.h"
#include "entry/ShowWeatherDlg.h"
#include "host/ExitStatus.h"
#include "host/RecordJson.h"
#include "host/TranscriptBackend.h"

namespace host {
namespace {

using Json = nlohmann::ordered_json;

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

ScenarioRunner::ScenarioRunner(std::string scriptName, const std::vector<ScenarioStep>& steps,
                               std::ostream& out, std::ostream& err, OnFailure onFailure)
    : m_scriptName(std::move(scriptName)), m_steps(steps), m_out(out), m_err(err), m_onFailure(onFailure) {}

int ScenarioRunner::Run() {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  CTranscriptBackend transcript(headless, m_out);
  CWindowBackendScope useTranscript(transcript);  // a script runs headless even where a display exists
  headless.Reset();
  m_nextIndex = 0;
  m_stopped = false;
  while (m_nextIndex < m_steps.size() && !m_stopped) {
    const ScenarioStep& step = m_steps[m_nextIndex];
    if (step.kind == StepKind::Call) {
      RunCall(step);
    } else if (step.kind == StepKind::Answer) {
      QueueAnswer(step);
      ++m_nextIndex;
    } else {
      Fail(step, "no dialog is open; actions and expectations act in the dialogs of a call");
      ++m_nextIndex;
    }
  }
  NoteUnusedAnswers();
  headless.Reset();
  m_out.flush();
  if (m_failedLines.empty()) return kExitSuccess;
  std::string lines;
  for (std::size_t line : m_failedLines) lines += (lines.empty() ? "" : ", ") + std::to_string(line);
  m_err << "vodiduvor: " << m_scriptName << ": " << m_failedLines.size()
        << (m_failedLines.size() == 1 ? " expectation" : " expectations") << " did not hold (line"
        << (m_failedLines.size() == 1 ? " " : "s ") << lines << ")" << (m_stopped ? "; the script stopped there" : "")
        << "\n";
  return kExitDeclined;
}

void ScenarioRunner::RunCall(const ScenarioStep& step) {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  m_nextIndex = static_cast<std::size_t>(&step - m_steps.data()) + 1;
  QueueLine(m_nextIndex);

  int result = 0;
  Json outputs = Json::object();
  switch (step.entryPoint) {
    case EntryPointKind::ById: {
      CVODiduvorData data;
      data.DataSource = step.source;
      result = Quelmor::ShowWeatherDlgById(step.number, data);
      outputs = RecordJson(data);
      break;
    }
    case EntryPointKind::ByName: {
      CVODiduvorData data;
      data.DataSource = step.source;
      result = Quelmor::ShowWeatherDlgByName(CString(step.names[0]), CString(step.names[1]),
                                             CString(step.names[2]), data);
      outputs = RecordJson(data);
      break;
    }
    case EntryPointKind::ById1: {
      long cityId = step.number;
      CString cityName;
      double summerPressure = 0.0, winterPressure = 0.0;  // Pa
      result = Quelmor::ShowWeatherDlgById1(cityId, cityName, summerPressure, winterPressure);
      outputs = Json{{"cityId", cityId},
                     {"cityName", cityName.str()},
                     {"summerPressure", summerPressure},
                     {"winterPressure", winterPressure}};
      break;
    }
    case EntryPointKind::Plain: {
      long cityId = step.number;
      CString cityName;
      double p[6] = {};
      int dataSource = 0;
      result = ::ShowWeatherDlg(&cityId, &cityName, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &dataSource);
      outputs = Json{{"cityId", cityId}, {"cityName", cityName.str()}, {"p1", p[0]}, {"p2", p[1]},
                     {"p3", p[2]},       {"p4", p[3]},                 {"p5", p[4]}, {"p6", p[5]},
                     {"dataSource", dataSource}};
      break;
    }
    case EntryPointKind::NoArgument:
      result = Quelmor::ShowWeatherDlg();
      break;
  }
  Flush(step.line);
  m_out << "return " << result << ' ' << Dump(outputs) << '\n';
  NoteUnusedAnswers();
  // A step queued for the line after the dialogs closed: that line runs at the top level instead.
  headless.Reset();
  m_errorsSeen = 0;
}

void ScenarioRunner::QueueLine(std::size_t index) {
  AfxGetHeadlessBackend().QueueStep([this, index](CDialog& top) { RunLineInDialog(index, top); });
}

void ScenarioRunner::RunLineInDialog(std::size_t index, CDialog& top) {
  if (m_stopped || index >= m_steps.size() || m_steps[index].kind == StepKind::Call) {
    // The script has no more lines for this call, or stopped: its dialogs are cancelled, innermost
    // first.
    QueueLine(index);
    if (!AfxGetHeadlessBackend().CloseTopDialog()) top.EndDialog(IDCANCEL);
    m_errorsSeen = AfxGetHeadlessBackend().Errors().size();
    return;
  }
  m_nextIndex = index + 1;
  QueueLine(index + 1);  // before acting: a dialog that the action opens takes the next line
  const ScenarioStep& step = m_steps[index];
  CUiDriver driver;
  RunAction(step, driver);
  Flush(step.line);
}

void ScenarioRunner::RunAction(const ScenarioStep& step, CUiDriver& driver) {
  if (step.kind == StepKind::Answer) return QueueAnswer(step);
  const Quelmor::scenario::ActionOutcome outcome = Quelmor::scenario::RunAction(step, driver);
  if (outcome.kind == Quelmor::scenario::ActionOutcome::Kind::Failed) Fail(step, outcome.message);
  if (outcome.kind == Quelmor::scenario::ActionOutcome::Kind::Refused) Refused(step, outcome.message);
}

void ScenarioRunner::QueueAnswer(const ScenarioStep& step) {
  AfxGetHeadlessBackend().QueueAnswer(static_cast<int>(step.number));
  m_answerLines.push_back(step.line);
}

void ScenarioRunner::Fail(const ScenarioStep& step, const std::string& message) {
  m_out << "fail " << step.line << ": " << OneLine(message) << '\n';
  m_failedLines.push_back(step.line);
  if (m_onFailure == OnFailure::Stop && !m_stopped) {
    m_stopped = true;
    const std::size_t notRun = m_steps.data() + m_steps.size() - (&step + 1);
    m_out << "stop " << step.line << ": the script stops at its first failure; " << notRun
          << (notRun == 1 ? " line is" : " lines are") << " not run (--keep-going goes on)\n";
  }
}

void ScenarioRunner::Refused(const ScenarioStep& step, const std::string& reason) {
  m_errorsSeen = AfxGetHeadlessBackend().Errors().size();  // the backend recorded the refusal too
  m_out << "refused " << step.line << ": " << OneLine(reason) << '\n';
}

void ScenarioRunner::Flush(std::size_t line) {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  const auto& errors = headless.Errors();
  // A scripted answer that its box did not offer, and the like.
  for (; m_errorsSeen < errors.size(); ++m_errorsSeen)
    m_out << "note " << line << ": " << OneLine(errors[m_errorsSeen].str()) << '\n';
  while (m_answerLines.size() > headless.PendingAnswers()) m_answerLines.pop_front();
}

void ScenarioRunner::NoteUnusedAnswers() {
  while (m_answerLines.size() > AfxGetHeadlessBackend().PendingAnswers()) m_answerLines.pop_front();
  for (std::size_t line : m_answerLines) m_out << "note " << line << ": no message box took this answer\n";
  m_answerLines.clear();
}

}  // namespace host
