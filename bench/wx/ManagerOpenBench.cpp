// Opening the weather manager with the wx backend on a real display beside the headless backend,
// in the same run, on two generated catalogues: 100,000 cities (200 countries x 20 provinces x 25
// cities) and one of the national code's size (1 country x 31 provinces x 10 cities).
//
// One open is a whole DoModal: OnInitDialog (the location tree read and put into the tree control,
// the grid built and filled), the backend's loop until the dialog is on the screen (wx: its windows
// made, shown, mapped, settled and drawn once), and the close. Each iteration does one open of each backend;
// counters: headless_ms and wx_ms (mean per open), toolkit_ms = the median of wx - headless per
// open (what the real window adds), ratio = wx / headless, ratio_fastest (fastest open of each,
// less disturbed by a busy machine), items_read = tree items the toolkit read from the tree
// control (the rows of the unfolded branches and the lists of children that row paths were taken
// from; a folded branch is not read), toolkit_growth = toolkit_ms at 100,000 cities / at the
// national size. These are figures of the log.
//
// BM_ManagerOpenBesidePlainDialog (at both sizes): the manager's open on the wx backend against a
// plain wxWidgets program with the same controls, its data read with plain sqlite3
// (PlainDialog.h), one of each in turn, medians of 15; each closes only once GTK has drawn it
// (FirstPaint: a dialog can be mapped before any of it is drawn). Target: at most 1.2 times.
//
// Needs a display: VDV_TEST_DISPLAY (or DISPLAY); run it under xvfb-run otherwise.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/timer.h>

#include "afx/afxmodule.h"
#include "entry/ShowWeatherDlg.h"
#include "res/resource.h"
#include "support/GeneratedCatalogue.h"
#include "support/HeadlessManagerOpen.h"
#include "support/ChildProcess.h"
#include "support/TargetLine.h"
#include "PlainDialog.h"
#include "afxwx/afxwxbackend.h"
#include "afxwx/afxwxbackendimpl.h"
#include "afxwx/afxwxdialogview.h"
#include "afxwx/afxwxtreeview.h"

namespace {

// The manager's real window against the plain dialog.
constexpr double kTargetRatio = 1.2;

const vdvbench::CatalogueShape kLargeShape{.countries = 200,
                                           .provincesPerCountry = 20,
                                           .citiesPerProvince = 25,
                                           .weather = vdvbench::WeatherRows::FirstCity};
const vdvbench::CatalogueShape kNationalShape{.countries = 1,
                                              .provincesPerCountry = 31,
                                              .citiesPerProvince = 10,
                                              .weather = vdvbench::WeatherRows::FirstCity};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_wx: %s\n", what);
    std::exit(1);
  }
}

// Mean wx - headless time per open (ms) at each size, kept for the growth target.
double g_toolkitMsLarge = 0;
double g_toolkitMsNational = 0;

using Clock = std::chrono::steady_clock;

// Closes the manager once its windows are on the screen, in step with the model and painted.
class CloseWhenShown : public wxTimer {
 public:
  explicit CloseWhenShown(CWxWindowBackend& wx) : m_wx(wx) {}
  std::size_t viewItems = 0;

 private:
  void Notify() override {
    afxwx::CWxBackendImpl& impl = m_wx.Impl();
    afxwx::CWxDialogView* view = impl.TopDialogView();
    if (view == nullptr) return;
    wxWindow* window = view->Window();
    // Watched from the first tick that finds the window: GTK draws it only once it is mapped.
    if (!m_painted) m_painted = std::make_unique<vdvbench::FirstPaint>(window);
    if (!view->IsRunning() || impl.IsSettlePending()) return;
    if (!window->IsShownOnScreen() || !gtk_widget_get_mapped(window->GetHandle()) || !m_painted->Done()) return;
    for (const auto& control : view->Views()) {
      if (auto* tree = dynamic_cast<afxwx::CWxTreeView*>(control.get())) viewItems = tree->ItemsRead();
    }
    Stop();
    m_painted.reset();
    view->Model()->EndDialog(IDCANCEL);
  }
  CWxWindowBackend& m_wx;
  std::unique_ptr<vdvbench::FirstPaint> m_painted;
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

// Opens the manager on a catalogue of the given shape (made with plain sqlite3; the city it opens
// on has a design-code row) as many times as the state asks, each backend in turn; returns the
// mean wx - headless time per open (ms), or a negative value when there is no display.
double MeasureOpens(benchmark::State& state, const vdvbench::CatalogueShape& shape) {
  CWxWindowBackend* wx = StartWx();
  if (wx == nullptr) {
    state.SkipWithError("no display: set VDV_TEST_DISPLAY or DISPLAY, or run under xvfb-run");
    return -1;
  }
  vdvbench::GeneratedCatalogue catalogue(shape);
  const long city = vdvbench::GeneratedCatalogue::kFirstCityId;
  // Warm both paths once (file cache, fonts, the toolkit's first windows).
  std::size_t viewItems = 0;
  vdvbench::OpenManagerHeadless(city);
  OpenWx(*wx, city, &viewItems);
  double headlessTotal = 0;
  double wxTotal = 0;
  double headlessFastest = 1e9;
  double wxFastest = 1e9;
  long long opens = 0;
  std::vector<double> toolkit;
  for (auto _ : state) {
    double headless = vdvbench::OpenManagerHeadless(city);
    double real = OpenWx(*wx, city, &viewItems);
    headlessTotal += headless;
    wxTotal += real;
    headlessFastest = std::min(headlessFastest, headless);
    wxFastest = std::min(wxFastest, real);
    toolkit.push_back(real - headless);
    ++opens;
  }
  double toolkitMs = vdvbench::Median(toolkit) * 1000.0;
  state.counters["headless_ms"] = headlessTotal / opens * 1000.0;
  state.counters["wx_ms"] = wxTotal / opens * 1000.0;
  state.counters["toolkit_ms"] = toolkitMs;
  state.counters["ratio"] = wxTotal / headlessTotal;
  state.counters["ratio_fastest"] = wxFastest / headlessFastest;
  state.counters["items_read"] = static_cast<double>(viewItems);
  return toolkitMs;
}

void BM_ManagerOpenWxNationalSize(benchmark::State& state) {
  g_toolkitMsNational = MeasureOpens(state, kNationalShape);
}
BENCHMARK(BM_ManagerOpenWxNationalSize)->Unit(benchmark::kMillisecond)->Iterations(10);

// Figures of the log: the real window's time is held to the plain dialog's below, at both sizes
// (a user's program has a toolkit's window too; the headless open has none).
void BM_ManagerOpenWxBesideHeadless(benchmark::State& state) {
  g_toolkitMsLarge = MeasureOpens(state, kLargeShape);
  if (g_toolkitMsLarge < 0 || g_toolkitMsNational <= 0) return;
  state.counters["toolkit_growth"] = g_toolkitMsLarge / g_toolkitMsNational;
}
BENCHMARK(BM_ManagerOpenWxBesideHeadless)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ManagerOpenBesidePlainDialog(benchmark::State& state) {
  const bool large = state.range(0) != 0;
  CWxWindowBackend* wx = StartWx();
  if (wx == nullptr) {
    state.SkipWithError("no display: set VDV_TEST_DISPLAY or DISPLAY, or run under xvfb-run");
    return;
  }
  vdvbench::GeneratedCatalogue catalogue(large ? kLargeShape : kNationalShape);
  const long city = vdvbench::GeneratedCatalogue::kFirstCityId;
  std::size_t viewItems = 0;
  vdvbench::PlainOpen plain = vdvbench::OpenPlainDialog(catalogue.Path(), city);  // warm both
  OpenWx(*wx, city, &viewItems);
  std::vector<double> ours, floor;
  for (auto _ : state) {
    for (int k = 0; k < 15; ++k) {
      plain = vdvbench::OpenPlainDialog(catalogue.Path(), city);
      floor.push_back(plain.seconds);
      ours.push_back(OpenWx(*wx, city, &viewItems));
    }
    state.SetIterationTime(vdvbench::Median(ours));
  }
  const double ratio = vdvbench::Median(ours) / vdvbench::Median(floor);
  state.counters["wx_ms"] = vdvbench::Median(ours) * 1e3;
  state.counters["plain_ms"] = vdvbench::Median(floor) * 1e3;
  state.counters["ratio"] = ratio;
  state.counters["plain_tree_items"] = static_cast<double>(plain.treeItems);
  state.counters["items_read"] = static_cast<double>(viewItems);
  vdvbench::RecordTarget(std::string("wx manager open vs a plain wxWidgets dialog with the same controls, its data read "
                                     "with sqlite3 (") +
                             (large ? "100,000" : "310") + " cities)",
                         ratio, kTargetRatio);
}
BENCHMARK(BM_ManagerOpenBesidePlainDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vdvbench::PrintTargets();
  benchmark::Shutdown();
  AfxWxStopBackend();
  return 0;
}
