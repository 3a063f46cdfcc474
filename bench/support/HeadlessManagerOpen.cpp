#include "support/HeadlessManagerOpen.h"

#include <errno.h>  // program_invocation_short_name

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "afx/afxdlg.h"
#include "afx/afxheadless.h"
#include "afx/afxmodule.h"
#include "entry/ShowWeatherDlg.h"
#include "zovo/VODiduvorData.h"

namespace vdvbench {

double OpenManagerHeadless(long cityId) {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  headless.Reset();
  headless.QueueStep([](CDialog& top) { top.EndDialog(IDCANCEL); });
  CWindowBackendScope scope(headless);
  CVODiduvorData data;
  const auto start = std::chrono::steady_clock::now();
  const int result = Quelmor::ShowWeatherDlgById(cityId, data);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result != 0 || !headless.Errors().empty()) {
    std::fprintf(stderr, "%s: the headless manager did not open and close cleanly\n", program_invocation_short_name);
    std::exit(1);
  }
  return seconds;
}

}  // namespace vdvbench
