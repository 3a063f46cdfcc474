#include "circle/window.h"

#include "circle/dialog.h"

bool Window::Update() { return Dialog().Update(); }
