#include <iostream>

#include "afx/afxmodule.h"
#include "host/Cli.h"
#include "host/res/HostIcons.h"

int main(int argc, char** argv) {
  // The manager's buttons find their icons among the program's own resources.
  CString iconError;
  if (!RegisterHostIcons(AfxGetInstanceHandle(), &iconError)) {
    std::cerr << "vodiduvor: the button icons are not available: " << iconError.GetString() << '\n';
  }
  return host::RunCommandLine(argc, argv, std::cout, std::cerr);
}
