#include "host/Cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "host/CommandLine.h"
#include "host/Commands.h"
#include "host/Completion.h"
#include "host/EditDistance.h"
#include "host/ExitStatus.h"
#include "host/ParseMessages.h"
#include "vurorozod/QVDBGlobalSetting.h"

namespace host {
namespace {

std::string CommandList(const CommandLine& line) {
  std::string names;
  for (const CLI::App* command : line.Commands()) names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// The word that names the command: the first after the program's own options, if any.
const std::string* CommandWord(const std::vector<std::string>& args) {
  for (std::size_t k = 1; k < args.size(); ++k) {
    const std::string& word = args[k];
    if (word == "--db") {
      ++k;  // its value
      continue;
    }
    if (word == "--") return nullptr;
    if (word.starts_with("-")) continue;
    return &word;
  }
  return nullptr;
}

bool AsksForHelpOrVersion(const std::vector<std::string>& args) {
  return std::any_of(args.begin() + 1, args.end(), [](const std::string& word) {
    return word == "--help" || word == "-h" || word == "--version" || word == "-V";
  });
}

// "--names --" gives the three names as operands: the same as leaving "--names" out.
void DropNamesBeforeEndOfOptions(std::vector<std::string>& args) {
  for (std::size_t k = 1; k + 1 < args.size(); ++k) {
    if (args[k] == "--") return;
    if (args[k] == "--names" && args[k + 1] == "--") {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
  }
}

int Dispatch(CommandLine& line, const CommandContext& context) {
  if (*line.manage) return RunManage(context, line.manageCity.Choice(), line.manageFormat.Choice(OutputFormat::Json));
  if (*line.show) {
    if (!line.showCity.Given())
      return Fail(context, kExitBadInput,
                  "show needs --city-id N, --names COUNTRY PROVINCE CITY or -- COUNTRY PROVINCE CITY");
    return RunShow(context, line.showCity.Choice(), line.showFormat.Choice(OutputFormat::Json));
  }
  if (*line.find) {
    return RunFind(context, line.findText,
                   *line.findSourceOption ? std::optional<int>(line.findSource) : std::nullopt,
                   line.findFormat.Choice(OutputFormat::Text));
  }
  if (*line.nearest) {
    return RunNearest(context, line.nearestPoint[0], line.nearestPoint[1], line.nearestCount, line.nearestSource,
                      line.nearestFormat.Choice(OutputFormat::Text));
  }
  if (*line.list) {
    std::vector<std::string> path;
    if (*line.listCountryOption) path.push_back(line.listCountry);
    if (path.size() == 1 && line.list->count("PROVINCE")) path.push_back(line.listProvince);
    return RunList(context, path, line.listFormat.Choice(OutputFormat::Text));
  }
  if (*line.compare) {
    if (line.compareAll) return RunCompareAll(context, line.compareFormat.Choice(OutputFormat::Text));
    if (!line.compareCity.Given())
      return Fail(context, kExitBadInput,
                  "compare needs --city-id N, --names COUNTRY PROVINCE CITY, -- COUNTRY PROVINCE CITY or --all");
    return RunCompare(context, line.compareCity.Choice(), line.compareFormat.Choice(OutputFormat::Text));
  }
  if (*line.init) return RunInit(context, line.loadSample, line.catalogueFile, line.initFormat.Choice(OutputFormat::Text));
  if (*line.import) return RunImport(context, line.importSource, line.importFile, line.importFormat.Choice(OutputFormat::Text));
  if (*line.importDesignDays)
    return RunImportDesignDays(context, line.designDays, line.designDaysFormat.Choice(OutputFormat::Text));
  if (*line.designConditions)
    return RunDesignConditions(context, line.designConditionsOptions, line.designConditionsFormat.Choice(OutputFormat::Text));
  if (*line.exportCommand) return RunExport(context, line.exportSource, line.exportFormat.Choice(OutputFormat::Csv), line.exportBom);
  if (*line.run) return RunScenario(context, line.script, line.keepGoing, line.runFormat.Choice(OutputFormat::Text));
  if (*line.revert) {
    if (!line.revertCity.Given())
      return Fail(context, kExitBadInput,
                  "revert needs --city-id N, --names COUNTRY PROVINCE CITY or -- COUNTRY PROVINCE CITY");
    return RunRevert(context, line.revertCity.Choice(), line.revertFormat.Choice(OutputFormat::Text));
  }
  if (*line.restore)
    return RunRestore(context, *line.restoreIdOption ? std::optional<long>(line.restoreId) : std::nullopt, line.restoreFormat.Choice(OutputFormat::Text));
  return Fail(context, kExitBadInput, "no command given; the commands are " + CommandList(line));
}

int RunWords(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.empty()) args.emplace_back("vodiduvor");
  CommandLine line;
  CommandContext context{std::nullopt, out, err};

  // The shell completion's own command, which --help does not list.
  if (args.size() >= 2 && args[1] == kCompleteCommand) return RunCompletion(line, args, out);

  // "help [COMMAND]" is "[COMMAND] --help".
  if (const std::string* asked = CommandWord(args); asked != nullptr && *asked == "help") {
    const auto at = std::find_if(args.begin(), args.end(), [&](const std::string& each) { return &each == asked; });
    std::vector<std::string> rewritten(args.begin(), at);
    if (at + 1 != args.end()) rewritten.push_back(*(at + 1));
    if (at + 2 < args.end())
      return Fail(context, kExitBadInput, "help takes one command, not \"" + *(at + 2) + "\" too (see vodiduvor --help)");
    rewritten.push_back("--help");
    args = std::move(rewritten);
  }

  const std::string* word = CommandWord(args);
  if (word == nullptr && !AsksForHelpOrVersion(args))
    return Fail(context, kExitBadInput,
                "no command given; the commands are " + CommandList(line) + " (see vodiduvor --help)");
  if (word != nullptr) {
    const std::vector<const CLI::App*> commands = line.Commands();
    const bool known = std::any_of(commands.begin(), commands.end(),
                                   [&](const CLI::App* command) { return command->get_name() == *word; });
    if (!known) {
      // The nearest command within two edits, if any.
      std::string suggestion;
      std::size_t nearest = 3;
      for (const CLI::App* command : commands) {
        const std::size_t distance = EditDistance(*word, command->get_name());
        if (distance < nearest) {
          nearest = distance;
          suggestion = " (did you mean " + command->get_name() + "?)";
        }
      }
      return Fail(context, kExitBadInput,
                  "\"" + *word + "\" is not a command; the commands are " + CommandList(line) + suggestion);
    }
  }

  DropNamesBeforeEndOfOptions(args);
  std::vector<const char*> words;
  for (const std::string& arg : args) words.push_back(arg.c_str());
  try {
    line.App().parse(static_cast<int>(words.size()), words.data());
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help, --version
      line.App().exit(e, out, err);
      return kExitSuccess;
    }
    const CLI::App* command = nullptr;
    for (const CLI::App* each : line.Commands())
      if (word != nullptr && each->get_name() == *word) command = each;
    return Fail(context, kExitBadInput, ParseErrorMessage(line, command, e));
  }

  if (*line.databaseOption) context.databaseUri = line.databaseUri;
  return Dispatch(line, context);
}

// What was printed must have reached its file (an export to a full disk is no backup): the
// stream's and, for the process's standard output, the C library's buffer are flushed here.
int CheckOutputWritten(int status, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  bool failed = !out;
  int reason = errno;
  if (&out == &std::cout) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      failed = true;
      if (errno != 0) reason = errno;
    }
  }
  // A command that failed (status 2) has said why already, an export that could not be written too.
  if (!failed || status == kExitBadInput) return status;
  err << "vodiduvor: cannot write to standard output" << (reason != 0 ? std::string(": ") + std::strerror(reason) : "")
      << "; what was printed is incomplete\n";
  return kExitBadInput;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // The module's notes begin as the command's own lines do.
  CQVDBGlobalSetting::SetNoteName("vodiduvor");
  return CheckOutputWritten(RunWords(argc, argv, out, err), out, err);
}

}  // namespace host
