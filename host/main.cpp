#include <iostream>
#include <string>
#include <vector>

#include "host/Cli.h"
#include "os/CommandLine.h"

int main(int argc, char** argv) {
  VdvOs::UseUtf8Console();
  const std::vector<std::string> arguments = VdvOs::Utf8Arguments(argc, argv);
  std::vector<const char*> words;
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  return host::RunCommandLine(static_cast<int>(words.size()), words.data(), std::cout, std::cerr);
}
