/*
 * Passes the arguments and standard streams to RunCommandLine, whose result becomes the exit code.
 */
#include <iostream>

#include "host/Cli.h"

int main(int argc, char** argv) { return host::RunCommandLine(argc, argv, std::cout, std::cerr); }
