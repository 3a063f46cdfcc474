#include <iostream>
#include <string>
#include <vector>

#include "host/Cli.h"
#include "host/Completion.h"
#include "host/TerminalOutput.h"
#include "os/CommandLine.h"

int main(int argc, char** argv) {
  VdvOs::UseUtf8Console();
  std::vector<std::string> arguments;
  std::string error;
  if (!VdvOs::DecodeArguments(argc, argv, arguments, error)) {
    std::cerr << "vodiduvor: " << error << '\n';
    return 2;
  }
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  // What a person reads follows the terminal's character set: the messages always, the results
  // when they go to the terminal (a file or a pipe gets UTF-8, as JSON and CSV are).
  if (VdvOs::TerminalIsUtf8())
    return host::RunCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr);
  host::TerminalOutput errors(std::cerr.rdbuf());
  std::streambuf* const standardError = std::cerr.rdbuf(&errors);
  host::TerminalOutput results(std::cout.rdbuf());
  // The completion's words go into the shell's line, in the terminal's character set too.
  const bool completing = arguments.size() > 1 && arguments[1] == host::kCompleteCommand;
  std::streambuf* const standardOutput = VdvOs::StandardOutputIsTerminal() || completing ? std::cout.rdbuf(&results) : nullptr;
  const int status = host::RunCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr);
  std::cout.flush();
  std::cerr.flush();
  if (standardOutput) std::cout.rdbuf(standardOutput);
  std::cerr.rdbuf(standardError);
  return status;
}
