#pragma once
// Text, colours, fonts and icons of the window models, in the toolkit's terms.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/iconbndl.h>
#include <wx/string.h>

#include "afx/afxrcscript.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"

namespace afxwx {

// CString is UTF-8; so is every text of the windows.
wxString ToWx(const CString& text);
CString FromWx(const wxString& text);

wxColour ToWxColour(COLORREF colour);

// The font a dialog template asks for, as it is drawn here. Template faces of the platform
// ("MS Shell Dlg", "宋体", ...) are not installed; every dialog is drawn with one face that holds
// Chinese glyphs (WenQuanYi Zen Hei or Noto Sans CJK when installed, else the system's face) at the
// template's point size.
wxFont MakeTemplateFont(const DialogFont& font);
// The face MakeTemplateFont uses; empty when it falls back to the system's.
wxString TemplateFaceName();

// Dialog base units of a font: the average width of the Latin letters and the character height,
// in pixels (what 4 horizontal and 8 vertical dialog units span).
wxSize MeasureDialogBaseUnits(const wxFont& font);

// An icon of the resources (afx/afxresource.h) at about size pixels: the nearest image of an .ico
// group, or the PNG or XPM image, scaled when it is another size. Invalid for a null or stale
// handle or bytes that do not decode.
wxBitmap IconBitmap(HICON icon, wxSize size);
// All images of an icon, for a window's title bar.
wxIconBundle IconBundle(HICON icon);

}  // namespace afxwx
