#pragma once
// A window whose source needs the dialog that derives from it: a circle the include check refuses.
struct Window {
  bool Update();
};
