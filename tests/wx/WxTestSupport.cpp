/*
 * Starts the window backend on a test display and drives its dialogs with mouse and keyboard input
 * from a timer. A test queues steps with Then, calls Start and runs its dialog; the ticks arrive
 * inside the modal loop. Each tick checks the current step's condition and, once that has held
 * long enough, runs its action, which finds a view, works out a screen point and sends the input.
 * A step that waits too long aborts the script, and later ticks close the open windows so that the
 * modal calls can return. ExpectFinished then reports failures. Separate helpers capture windows
 * as images, measure their colours and collect stderr.
 */
#include "WxTestSupport.h"

#include <gtk/gtk.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace vdv_test {

namespace {
long NowMs() {
  using namespace std::chrono;
  // The steady clock keeps step timeouts unaffected by changes to the system time.
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
// With three ready ticks, a condition first seen true at 0 ms lets its step act at about 50 ms.
constexpr int kTickMs = 25;
constexpr int kReadyTicks = 3;  // a condition holds this many ticks before the step acts

// Closes the toolkit when the test program ends, so that what it holds (image handlers and the
// like) is released before the leak check.
class StopToolkitAtEnd : public ::testing::Environment {
 public:
  void TearDown() override { AfxWxStopBackend(); }
};
}  // namespace

// Returns null on failure and puts the reason in why, if given, so the caller can decide what to
// do with the test.
CWxWindowBackend* StartWxBackend(std::string* why) {
  const char* display = std::getenv("VDV_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') {
    if (why) *why = "VDV_TEST_DISPLAY is not set: the window tests need the X display that scripts/test starts (Xvfb)";
    return nullptr;
  }
  // Has to be set before the backend starts, because GTK reads DISPLAY when it opens its
  // connection.
  setenv("DISPLAY", display, 1);
  CString error;
  CWxWindowBackend* backend = AfxWxStartBackend(&error);
  // The static initialiser runs once, so repeated calls do not register the shutdown again.
  // Googletest takes ownership of the environment object.
  static const bool stopsAtEnd = backend != nullptr && ::testing::AddGlobalTestEnvironment(new StopToolkitAtEnd) != nullptr;
  (void)stopsAtEnd;
  if (backend == nullptr && why) *why = std::string("the wx backend did not start on ") + display + ": " + error.GetString();
  return backend;
}

std::string ScreenshotDir() {
  std::string dir = std::string(VDV_BINARY_DIR) + "/screenshots";
  // An existing directory is not an error here; a real failure throws.
  std::filesystem::create_directories(dir);
  return dir;
}

afxwx::CWxDialogView* FindDialogView(CWxWindowBackend& backend, UINT templateId) {
  std::vector<afxwx::CWxDialogView*> views = backend.Impl().DialogViews();
  // Searches from the end, so if one template is open twice the later entry in the list is found.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CDialog* model = (*it)->Model();
    if (model != nullptr && model->GetTemplateId() == templateId) return *it;
  }
  return nullptr;
}

// Accepts a null dialog so that the result of FindDialogView can be passed straight in. The
// returned pointer is still owned by the dialog view.
afxwx::CWxControlView* FindControlView(afxwx::CWxDialogView* dialog, int controlId) {
  if (dialog == nullptr) return nullptr;
  for (const auto& view : dialog->Views()) {
    CWnd* model = view->Model();
    if (model != nullptr && model->GetDlgCtrlID() == controlId) return view.get();
  }
  return nullptr;
}

// Being shown is not enough: the GTK widget must also be mapped and have an area, or there would
// be no sensible point to click.
bool IsWindowReady(wxWindow* window) {
  if (window == nullptr || !window->IsShownOnScreen()) return false;
  GtkWidget* widget = window->GetHandle();
  if (widget == nullptr || !gtk_widget_get_mapped(widget)) return false;
  wxSize size = window->GetSize();
  return size.x > 0 && size.y > 0;
}

unsigned long XWindowOf(wxWindow* topLevel) { return topLevel ? XWindowOfWidget(topLevel->GetHandle()) : 0; }

// For a window of 101 by 31 at (200, 100), integer division gives (250, 115).
wxPoint CentreOnScreen(wxWindow* window) {
  wxSize size = window->GetSize();
  return window->GetScreenPosition() + wxPoint(size.x / 2, size.y / 2);
}

// A cell 300 wide and 18 high gives a point 20 across and 9 down; one only 24 wide gives 12
// across, so the point stays inside. When the item has no rectangle, point is left untouched.
bool TreeItemPoint(afxwx::CWxTreeView& view, HTREEITEM item, wxPoint* point) {
  wxRect rect;
  if (!view.ItemScreenRect(item, &rect)) return false;
  // On the text, near its start (the cell reaches to the tree's right edge).
  *point = wxPoint(rect.x + std::min(rect.width / 2, 20), rect.y + rect.height / 2);
  return true;
}

bool TreeButtonPoint(afxwx::CWxTreeView& view, HTREEITEM item, wxPoint* point) {
  return view.ExpanderScreenPoint(item, point);
}

bool GridValuePoint(afxwx::CWxGridView& view, const CPropertyGridItem* row, wxPoint* point) {
  wxPropertyGrid* grid = view.Grid();
  wxPGProperty* property = view.FindViewRow(row);
  if (property == nullptr) return false;
  // Scrolling must happen before measuring, since it changes where the row appears.
  grid->EnsureVisible(property);
  wxRect rect = grid->GetPropertyRect(property, property);
  // The property rectangle is in virtual coordinates. With the grid scrolled down by 100, a row at
  // 260 becomes 160 in the client area.
  wxPoint topLeft = grid->CalcScrolledPosition(rect.GetTopLeft());
  // The value column runs from the splitter to the right client edge. A splitter at 80 in a client
  // width of 152 gives x = 116, the middle of the value cell.
  int splitter = grid->GetSplitterPosition();
  int right = grid->GetClientSize().x;
  *point = grid->ClientToScreen(wxPoint((splitter + right) / 2, topLeft.y + rect.height / 2));
  return true;
}

// Every failure returns an invalid wxImage, which AnalyseImage accepts.
wxImage CaptureWindow(wxWindow* topLevel) {
  if (topLevel == nullptr || topLevel->GetHandle() == nullptr) return wxImage();
  GdkWindow* window = gtk_widget_get_window(topLevel->GetHandle());
  if (window == nullptr) return wxImage();
  int width = gdk_window_get_width(window);
  int height = gdk_window_get_height(window);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  if (pixbuf == nullptr) return wxImage();
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  // Rows of a pixbuf may be padded and pixels may carry alpha, whereas wxImage data is packed RGB.
  // For width 101, three channels and a stride of 304, pixel (2, 1) is read at 304 + 6 = 310 and
  // written at (101 + 2) * 3 = 309.
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Passing false skips clearing the buffer, as the loops write every pixel.
  wxImage image(width, height, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      unsigned char* q = out + (y * width + x) * 3;
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
    }
  }
  // The pixbuf came with a reference owned by this function; pixels points into it and is invalid
  // from here on.
  g_object_unref(pixbuf);
  return image;
}

// Counts how often each exact colour occurs. In an image of 100 pixels, 90 white and 10 red, this
// gives 2 distinct colours, a dominant share of 0.9 and 10 red pixels. A share close to 1 means a
// nearly uniform picture.
ImageStats AnalyseImage(const wxImage& image) {
  ImageStats stats;
  if (!image.IsOk()) return stats;
  stats.width = image.GetWidth();
  stats.height = image.GetHeight();
  std::map<unsigned, int> counts;
  const unsigned char* data = image.GetData();
  int total = stats.width * stats.height;
  for (int i = 0; i < total; ++i) {
    unsigned char r = data[i * 3];
    unsigned char g = data[i * 3 + 1];
    unsigned char b = data[i * 3 + 2];
    // Packs the channels into one key, so (16, 64, 192) becomes 0x1040C0.
    ++counts[(static_cast<unsigned>(r) << 16) | (static_cast<unsigned>(g) << 8) | b];
    // The margins admit softened edges of red text but not greys or oranges: (255, 100, 100)
    // counts, while (255, 160, 0) fails on green and (200, 125, 125) on the distance of 80.
    if (r > 180 && g < 130 && b < 130 && r > g + 80 && r > b + 80) ++stats.redPixels;
  }
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  stats.distinctColours = static_cast<int>(counts.size());
  stats.dominantShare = total > 0 ? static_cast<double>(most) / total : 1.0;
  return stats;
}

// ---------------------------------------------------------------------------------------------
// CapturedStderr

CapturedStderr::CapturedStderr() {
  // A writable array is needed because mkstemp replaces the X characters in place with the name it
  // chose.
  char pattern[] = "/tmp/vodiduvor-stderr-XXXXXX";
  int file = mkstemp(pattern);
  if (file < 0) return;
  m_path = pattern;
  // Text still buffered belongs to the old destination, so it is flushed before descriptor 2 is
  // redirected. Redirecting the descriptor also catches what C libraries write.
  std::fflush(stderr);
  m_saved = dup(2);
  dup2(file, 2);
  // Descriptor 2 now keeps the file open, so this one is no longer needed.
  close(file);
}

CapturedStderr::~CapturedStderr() {
  if (m_saved >= 0) {
    // Flushed while descriptor 2 still refers to the file, so that captured text does not spill
    // into the restored stderr.
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
  }
  if (!m_path.empty()) std::remove(m_path.c_str());
}

// Can be called while capturing goes on: it flushes and reads the file from its start through a
// separate stream, leaving the writing position alone.
std::string CapturedStderr::Text() const {
  std::fflush(stderr);
  std::ifstream in(m_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---------------------------------------------------------------------------------------------
// UiScript

UiScript::UiScript(CWxWindowBackend& backend, int stepTimeoutMs) : m_backend(backend), m_nStepTimeoutMs(stepTimeoutMs) {}

// Stops the timer so that no tick reaches a script that is being destroyed.
UiScript::~UiScript() { Stop(); }

// An empty condition counts as ready at once, and an empty action makes the step a pure wait.
// Queue steps before starting, because Notify holds a reference into m_steps while an action runs.
UiScript& UiScript::Then(std::string name, Condition ready, Action act) {
  m_steps.push_back({std::move(name), std::move(ready), std::move(act)});
  return *this;
}

void UiScript::Start() {
  // The first step's timeout runs from here, so the dialog should be run soon after.
  m_nStepStarted = NowMs();
  wxTimer::Start(kTickMs);
}

// Call this after the modal call has returned. m_nextStep is a zero-based index, hence the 1 added
// for the message.
void UiScript::ExpectFinished() const {
  for (const std::string& failure : m_failures) ADD_FAILURE() << failure;
  EXPECT_TRUE(IsFinished()) << "the script stopped at step " << m_nextStep + 1 << " of " << m_steps.size();
}

// Stricter than being visible: the dialog must be running, be the top modal window, have no
// settling pending and have been painted. It is therefore false while a message box lies over it.
bool UiScript::DialogShown(UINT templateId) const {
  afxwx::CWxDialogView* view = FindDialogView(const_cast<CWxWindowBackend&>(m_backend), templateId);
  return view != nullptr && view->IsRunning() && m_backend.Impl().TopModalWindow() == view->Window() &&
         !m_backend.Impl().IsSettlePending() && IsWindowReady(view->Window()) && view->HasBeenPainted();
}

afxwx::CWxMessageBox* UiScript::TopMessageBox() const { return m_backend.Impl().TopMessageBox(); }

bool UiScript::MessageBoxShown() const {
  afxwx::CWxMessageBox* box = TopMessageBox();
  return box != nullptr && m_backend.Impl().TopModalWindow() == box->Window() && !m_backend.Impl().IsSettlePending() &&
         IsWindowReady(box->Window()) && box->HasBeenPainted();
}

// Not a pure query: if the item is off the screen but all its ancestors are unfolded, it scrolls
// the tree and still returns false. A later tick then finds the rectangle at its new place. Under
// a folded ancestor it just keeps returning false, so an earlier step has to unfold it.
bool UiScript::TreeItemShown(UINT templateId, int treeId, HTREEITEM item) {
  auto* view = FindControlViewAs<afxwx::CWxTreeView>(FindDialogView(m_backend, templateId), treeId);
  if (view == nullptr) return false;
  wxRect rect;
  if (view->ItemScreenRect(item, &rect)) return true;
  CTreeCtrl* tree = dynamic_cast<CTreeCtrl*>(view->Model());
  if (tree == nullptr) return false;
  for (HTREEITEM parent = tree->GetParentItem(item); parent != nullptr; parent = tree->GetParentItem(parent)) {
    if (!view->IsExpandedInView(parent)) return false;  // the user unfolds it first
  }
  view->ScrollIntoView(item);
  return false;
}

// Also true before the first dialog has opened, not only after the last has closed.
bool UiScript::NoModalWindow() const { return m_backend.Impl().TopModalWindow() == nullptr; }

void UiScript::ClickWindow(wxWindow* window, int button) {
  if (window == nullptr) {
    Fail("a step clicked a window that does not exist");
    return;
  }
  // The click goes to a screen position, not to the window itself, so a window lying on top would
  // receive it.
  wxPoint point = CentreOnScreen(window);
  m_input.Click(point.x, point.y, button);
}

void UiScript::ClickControl(UINT templateId, int controlId) {
  afxwx::CWxControlView* view = FindControlView(FindDialogView(m_backend, templateId), controlId);
  if (view == nullptr || view->Window() == nullptr) {
    Fail("no control " + std::to_string(controlId) + " in dialog " + std::to_string(templateId));
    return;
  }
  ClickWindow(view->Window());
}

// The point is worked out at the moment of the click, so scrolling done while the step waited is
// taken into account.
void UiScript::ClickTreeItem(UINT templateId, int treeId, HTREEITEM item, int button) {
  auto* view = FindControlViewAs<afxwx::CWxTreeView>(FindDialogView(m_backend, templateId), treeId);
  wxPoint point;
  if (view == nullptr || !TreeItemPoint(*view, item, &point)) {
    Fail("the tree item to click is not on the screen");
    return;
  }
  m_input.Click(point.x, point.y, button);
}

void UiScript::DoubleClickTreeItem(UINT templateId, int treeId, HTREEITEM item) {
  auto* view = FindControlViewAs<afxwx::CWxTreeView>(FindDialogView(m_backend, templateId), treeId);
  wxPoint point;
  if (view == nullptr || !TreeItemPoint(*view, item, &point)) {
    Fail("the tree item to double-click is not on the screen");
    return;
  }
  m_input.DoubleClick(point.x, point.y);
}

void UiScript::ClickTreeButton(UINT templateId, int treeId, HTREEITEM item) {
  auto* view = FindControlViewAs<afxwx::CWxTreeView>(FindDialogView(m_backend, templateId), treeId);
  wxPoint point;
  if (view == nullptr || !TreeButtonPoint(*view, item, &point)) {
    Fail("the tree item's expand button is not on the screen");
    return;
  }
  m_input.Click(point.x, point.y);
}

void UiScript::ClickGridValue(UINT templateId, int gridId, const CPropertyGridItem* row) {
  auto* view = FindControlViewAs<afxwx::CWxGridView>(FindDialogView(m_backend, templateId), gridId);
  wxPoint point;
  // Finding the point also scrolls the row into view, so no separate scrolling step is needed.
  if (view == nullptr || !GridValuePoint(*view, row, &point)) {
    Fail("the grid row to click is not on the screen");
    return;
  }
  m_input.Click(point.x, point.y);
}

void UiScript::ClickMessageBoxButton(int answer) {
  afxwx::CWxMessageBox* box = TopMessageBox();
  wxButton* button = box ? box->ButtonFor(answer) : nullptr;
  if (button == nullptr) {
    Fail("no message box button for the answer " + std::to_string(answer));
    return;
  }
  ClickWindow(button);
}

void UiScript::PressKey(const char* keysymName, bool shift, bool control) {
  // Keys go to the window with the focus, so the top modal window is given it first. With no modal
  // window the id passed is 0.
  m_input.FocusWindow(XWindowOf(m_backend.Impl().TopModalWindow()));
  m_input.Key(keysymName, shift, control);
}

void UiScript::TypeText(const std::string& text) {
  m_input.FocusWindow(XWindowOf(m_backend.Impl().TopModalWindow()));
  m_input.Type(text);
}

void UiScript::TypeUnicode(const std::string& utf8) {
  m_input.FocusWindow(XWindowOf(m_backend.Impl().TopModalWindow()));
  m_input.TypeUnicode(utf8);
}

// Runs one tick. After an abort each tick only closes one more layer; otherwise it handles at most
// one step.
void UiScript::Notify() {
  if (m_bAborted) {
    CloseEverything();
    return;
  }
  if (m_nextStep >= m_steps.size()) return;
  Step& step = m_steps[m_nextStep];
  long now = NowMs();
  if (!step.ready || step.ready()) {
    // The condition must hold on consecutive ticks; a single false one resets the count below, so
    // a state that flickers does not trigger the action.
    if (++m_nReadyTicks < kReadyTicks) return;
    m_nReadyTicks = 0;
    // The script moves on before acting, because an action may open a modal loop in which further
    // ticks arrive. Those must see the next step with a fresh clock, not run this one again.
    ++m_nextStep;
    m_nStepStarted = now;
    if (step.act) step.act();
    return;
  }
  m_nReadyTicks = 0;
  // Only a tick on which the condition is false can time out, so a step that has just become ready
  // late still gets to act.
  if (now - m_nStepStarted > m_nStepTimeoutMs) {
    Abort("step " + std::to_string(m_nextStep + 1) + " \"" + step.name + "\" waited more than " +
          std::to_string(m_nStepTimeoutMs) + " ms");
  }
}

// Closing starts at once, and the following ticks continue it until the nested modal loops have
// ended.
void UiScript::Abort(const std::string& why) {
  m_failures.push_back(why);
  m_bAborted = true;
  CloseEverything();
}

void UiScript::CloseEverything() {
  // Innermost first: a menu, a message box, then the dialog on top; one per tick.
  for (afxwx::CWxDialogView* view : m_backend.Impl().DialogViews()) {
    for (const auto& control : view->Views()) {
      auto* tree = dynamic_cast<afxwx::CWxTreeView*>(control.get());
      if (tree != nullptr && tree->OpenContextMenu() != nullptr) {
        // The key takes effect only when the event loop handles it, so the function returns and
        // looks again on the next tick.
        PressKey("Escape");
        return;
      }
    }
  }
  if (afxwx::CWxMessageBox* box = TopMessageBox()) {
    int answer = box->EscapeAnswer();
    // An escape answer of 0 means the box has none, so the default answer is used; otherwise the
    // box would stay open and block the test.
    box->Answer(answer != 0 ? answer : box->Request().DefaultAnswer());
    return;
  }
  // Ends only the top dialog; the one beneath becomes the top and is closed by a later tick.
  if (CDialog* top = AfxGetTopModalDialog()) top->EndDialog(IDCANCEL);
}

}  // namespace vdv_test
