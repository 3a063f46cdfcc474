// Opening the weather manager on a catalogue of 100,000 cities (200 countries x 20 provinces x
// 25 cities), with the wx backend on a real display beside the headless backend, in the same run.
//
// One open is a whole DoModal: OnInitDialog (the location tree read and put into the tree control,
// the grid built and filled), the backend's loop until the dialog is on the screen (wx: its windows
// made, shown, mapped and settled), and the close. BM_ManagerOpenWxBesideHeadless does one open of
// each per iteration; counters: headless_ms and wx_ms (mean per open), ratio = wx / headless
// (target at most 1.5), ratio_fastest (fastest open of each, less disturbed by a busy machine),
// items_read = tree items the toolkit read from the tree control (the rows of the unfolded
// branches and the lists of children that row paths were taken from; a folded branch is not read).
//
// Needs a display: VDV_TEST_DISPLAY (or DISPLAY); run it under xvfb-run otherwise.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtk/gtk.h>
#include <wx/timer.h>

#include "afx/afxheadless.h"
#include "afx/afxmodule.h"
#include "entry/ShowWeatherDlg.h"
#include "res/resource.h"
#include "support/GeneratedCatalogue.h"
#include "support/TargetLine.h"
#include "afxwx/afxwxbackend.h"
#include "afxwx/afxwxbackendimpl.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxtreeview.h"

namespace {

constexpr int kCountries = 200;
constexpr int kProvincesPerCountry = 20;
constexpr int kCitiesPerProvince = 25;
constexpr double kTargetRatio = 1.5;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_wx: %s\n", what);
    std::exit(1);
  }
}

// The catalogue file, made once per process with plain sqlite3; the city the manager opens on
// has a design-code row.
const vdvbench::GeneratedCatalogue& TheCatalogue() {
  static const vdvbench::GeneratedCatalogue catalogue({.countries = kCountries,
                                                       .provincesPerCountry = kProvincesPerCountry,
                                                       .citiesPerProvince = kCitiesPerProvince,
                                                       .weather = vdvbench::WeatherRows::FirstCity});
  return catalogue;
}

using Clock = std::chrono::steady_clock;

// One headless open: the scripted user closes the manager as soon as its loop runs.
double OpenHeadless(long cityId) {
  CHeadlessBackend& headless = AfxGetHeadlessBackend();
  headless.Reset();
  headless.QueueStep([](CDialog& top) { top.EndDialog(IDCANCEL); });
  CWindowBackendScope scope(headless);
  CVODiduvorData data;
  auto start = Clock::now();
  int result = Quelmor::ShowWeatherDlgById(cityId, data);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Check(result == 0 && headless.Errors().empty(), "the headless manager did not open and close cleanly");
  return seconds;
}

// Closes the manager once its windows are on the screen and in step with the model.
class CloseWhenShown : public wxTimer {
 public:
  explicit CloseWhenShown(CWxWindowBackend& wx) : m_wx(wx) {}
  std::size_t viewItems = 0;

 private:
  void Notify() override {
    afxwx::CWxBackendImpl& impl = m_wx.Impl();
    afxwx::CWxDialogView* view = impl.TopDialogView();
    if (view == nullptr || !view->IsRunning() || impl.IsSettlePending()) return;
    wxWindow* window = view->Window();
    if (!window->IsShownOnScreen() || !gtk_widget_get_mapped(window->GetHandle())) return;
    for (const auto& control : view->Views()) {
      if (auto* tree = dynamic_cast<afxwx::CWxTreeView*>(control.get())) viewItems = tree->ItemsRead();
    }
    Stop();
    view->Model()->EndDialog(IDCANCEL);
  }
  CWxWindowBackend& m_wx;
};

double OpenWx(CWxWindowBackend& wx, long cityId, std::size_t* viewItems) {
  CWindowBackendScope scope(wx);
  CloseWhenShown closer(wx);
  closer.Start(1);
  CVODiduvorData data;
  auto start = Clock::now();
  int result = Quelmor::ShowWeatherDlgById(cityId, data);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Check(result == 0, "the wx manager did not close with Cancel");
  *viewItems = closer.viewItems;
  return seconds;
}

CWxWindowBackend* StartWx() {
  const char* display = std::getenv("VDV_TEST_DISPLAY");
  if (display != nullptr && *display != '\0') setenv("DISPLAY", display, 1);
  CString error;
  return AfxWxStartBackend(&error);
}

void BM_ManagerOpenWxBesideHeadless(benchmark::State& state) {
  CWxWindowBackend* wx = StartWx();
  if (wx == nullptr) {
    state.SkipWithError("no display: set VDV_TEST_DISPLAY or DISPLAY, or run under xvfb-run");
    return;
  }
  TheCatalogue();
  const long city = vdvbench::GeneratedCatalogue::kFirstCityId;
  // Warm both paths once (file cache, fonts, the toolkit's first windows).
  std::size_t viewItems = 0;
  OpenHeadless(city);
  OpenWx(*wx, city, &viewItems);
  double headlessTotal = 0;
  double wxTotal = 0;
  double headlessFastest = 1e9;
  double wxFastest = 1e9;
  long long opens = 0;
  for (auto _ : state) {
    double headless = OpenHeadless(city);
    double real = OpenWx(*wx, city, &viewItems);
    headlessTotal += headless;
    wxTotal += real;
    headlessFastest = std::min(headlessFastest, headless);
    wxFastest = std::min(wxFastest, real);
    ++opens;
  }
  state.counters["headless_ms"] = headlessTotal / opens * 1000.0;
  state.counters["wx_ms"] = wxTotal / opens * 1000.0;
  state.counters["ratio"] = wxTotal / headlessTotal;
  state.counters["ratio_fastest"] = wxFastest / headlessFastest;
  state.counters["items_read"] = static_cast<double>(viewItems);
  state.counters["target"] = kTargetRatio;
  vdvbench::RecordTarget("wx manager open vs the headless open (100,000 cities)", wxTotal / headlessTotal, kTargetRatio);
}
BENCHMARK(BM_ManagerOpenWxBesideHeadless)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  AfxWxStopBackend();
  return 0;
}
