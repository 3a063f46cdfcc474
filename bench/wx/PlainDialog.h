#pragma once
// The floor of the real window: what a plain wxWidgets program does to show the same manager, with
// none of the module's layers. It reads the catalogue with plain sqlite3 (the three ordered scans
// of the location tables, the city's weather row), makes a wxDialog with the manager's controls
// at the template's places (three group boxes, two radio buttons, a tree, a property grid of 45
// rows in 5 categories, the four small buttons, OK and Cancel, two texts), fills the tree (every
// country and province; the cities of every province in a catalogue of at most 1,000 cities, else
// those of the city's province, the others marked as having children, as a program that reads
// branches when they unfold does), unfolds it to the city and selects it, shows the dialog
// modally and closes it once it is on the screen and painted.

#include <cstddef>
#include <string>

class wxWindow;

namespace vdvbench {

struct PlainOpen {
  double seconds = 0;       // from the first read to the dialog's destruction
  std::size_t treeItems = 0;  // items put into the tree
};

// One open and close of the plain dialog on the catalogue file at path, at city cityId. A failure
// prints what failed and ends the process.
PlainOpen OpenPlainDialog(const std::string& path, long long cityId);

// Whether a top-level window has been drawn since the watch began: its GTK "draw" signal, which
// GTK emits once the window and every control in it have drawn. Both the floor and the module's
// window are closed only after their first one.
class FirstPaint {
 public:
  explicit FirstPaint(wxWindow* window);
  ~FirstPaint();
  FirstPaint(const FirstPaint&) = delete;
  FirstPaint& operator=(const FirstPaint&) = delete;
  bool Done() const { return m_painted; }

 private:
  void* m_widget;  // the GtkWidget; not owned
  unsigned long m_handler = 0;
  bool m_painted = false;
};

}  // namespace vdvbench
