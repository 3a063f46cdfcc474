#include <iostream>
#include <string>
#include <vector>

#include "host/Cli.h"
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
  return host::RunCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr);
}
