#include "afx/afxgdi.h"

#include <unordered_map>

IMPLEMENT_DYNAMIC(CBrush, CObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {
// Brushes made by this layer: handle -> colour. Handles are never reused. Immortal, so that
// brushes may be released during process end in any order.
struct BrushTable {
  std::unordered_map<HBRUSH, COLORREF> colours;
  std::unordered_map<HBRUSH, CBrush*> owners;
  UINT_PTR next = 0x1000;
  HBRUSH Make(COLORREF colour) {
    auto handle = reinterpret_cast<HBRUSH>(next++);
    colours[handle] = colour;
    return handle;
  }
};
BrushTable& Brushes() {
  static auto* table = new BrushTable;
  return *table;
}
}  // namespace

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    default: return RGB(0, 0, 0);
  }
}

HBRUSH GetSysColorBrush(int index) {
  static std::unordered_map<int, HBRUSH>* stock = new std::unordered_map<int, HBRUSH>;
  auto it = stock->find(index);
  if (it != stock->end()) return it->second;
  HBRUSH brush = Brushes().Make(GetSysColor(index));
  (*stock)[index] = brush;
  return brush;
}

std::optional<COLORREF> AfxGetBrushColor(HBRUSH brush) {
  auto& colours = Brushes().colours;
  auto it = colours.find(brush);
  if (it == colours.end()) return std::nullopt;
  return it->second;
}

CBrush::~CBrush() { DeleteObject(); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
  if (m_hBrush != nullptr) return FALSE;
  m_hBrush = Brushes().Make(colour);
  Brushes().owners[m_hBrush] = this;
  return TRUE;
}

BOOL CBrush::DeleteObject() {
  if (m_hBrush == nullptr) return FALSE;
  Brushes().colours.erase(m_hBrush);
  Brushes().owners.erase(m_hBrush);
  m_hBrush = nullptr;
  return TRUE;
}

CBrush* CBrush::FromHandle(HBRUSH brush) {
  auto& owners = Brushes().owners;
  auto it = owners.find(brush);
  return it == owners.end() ? nullptr : it->second;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
  COLORREF previous = GetTextColor();
  m_textColor = colour;
  return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
  COLORREF previous = GetBkColor();
  m_bkColor = colour;
  return previous;
}

int CDC::SetBkMode(int mode) {
  int previous = m_nBkMode;
  m_nBkMode = mode;
  return previous;
}
