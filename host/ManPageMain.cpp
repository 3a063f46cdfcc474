// vodiduvor_manpage FILE: writes the manual page of vodiduvor, at build time.
#include <fstream>
#include <iostream>

#include "host/CommandLine.h"
#include "host/ManPage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vodiduvor_manpage FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  host::CommandLine line;
  host::WriteManPage(line, out);
  out.close();
  if (!out) {
    std::cerr << "vodiduvor_manpage: cannot write " << argv[1] << '\n';
    return 2;
  }
  return 0;
}
