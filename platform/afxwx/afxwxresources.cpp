/*
 * Converts the text, colours, fonts and icons of the window models to toolkit objects.
 * MakeTemplateFont builds a dialog's font, and MeasureDialogBaseUnits measures a font to tell how
 * many pixels dialog units span. Both icon functions draw on DecodeIcon, which tells the image
 * type from the leading bytes and keeps the decoded images in a map for the whole process;
 * IconBitmap picks and scales one of them, IconBundle passes on all.
 */
#include "afxwx/afxwxresources.h"

#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "afx/afxresource.h"

namespace afxwx {

wxString ToWx(const CString& text) { return wxString::FromUTF8(text.GetString(), static_cast<size_t>(text.GetLength())); }

CString FromWx(const wxString& text) {
  // Held in a variable so that the bytes outlive the construction of the CString.
  wxScopedCharBuffer utf8 = text.utf8_str();
  return CString(utf8.data(), static_cast<int>(utf8.length()));
}

wxColour ToWxColour(COLORREF colour) {
  // Red is the lowest byte: 0x000080FF gives red 255, green 128 and blue 0.
  return wxColour(static_cast<unsigned char>(colour & 0xFF), static_cast<unsigned char>((colour >> 8) & 0xFF),
                  static_cast<unsigned char>((colour >> 16) & 0xFF));
}

wxString TemplateFaceName() {
  // The installed fonts are searched once, on the first call; a face installed later is not
  // noticed by a running process.
  static const wxString face = [] {
    for (const char* candidate : {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Sans SC", "Droid Sans Fallback"}) {
      if (wxFontEnumerator::IsValidFacename(candidate)) return wxString(candidate);
    }
    return wxString();
  }();
  return face;
}

wxFont MakeTemplateFont(const DialogFont& font) {
  wxFont result = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // A template without FONT uses the system font of 8 points, as on the platform.
  result.SetPointSize(font.pointSize > 0 ? font.pointSize : 8);
  if (!TemplateFaceName().empty()) result.SetFaceName(TemplateFaceName());
  // Only two weights come out of this: 700 turns bold, while 500 leaves the system font's own
  // weight.
  if (font.weight >= 600) result.SetWeight(wxFONTWEIGHT_BOLD);
  if (font.italic) result.SetStyle(wxFONTSTYLE_ITALIC);
  return result;
}

wxSize MeasureDialogBaseUnits(const wxFont& font) {
  wxBitmap scratch(8, 8);
  wxMemoryDC dc(scratch);
  dc.SetFont(font);
  wxCoord width = 0;
  wxCoord height = 0;
  // A width of 390 gives 390 / 26 = 15 and (15 + 1) / 2 = 8, so an average of 7.5 pixels rounds
  // up.
  dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
  // The platform's rule: half the width of the 52 letters over 26, rounded.
  int averageWidth = (width / 26 + 1) / 2;
  int charHeight = dc.GetCharHeight();
  return wxSize(averageWidth > 0 ? averageWidth : 1, charHeight > 0 ? charHeight : 1);
}

namespace {

wxBitmapType ImageTypeOf(const CIconResource& icon) {
  const std::vector<unsigned char>& data = icon.data;
  // Each test checks the length first, so that short data is never read past its end.
  if (data.size() >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0) return wxBITMAP_TYPE_ICO;
  if (data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return wxBITMAP_TYPE_PNG;
  static const char kXpm[] = "/* XPM */";
  if (data.size() >= sizeof kXpm - 1 && std::memcmp(data.data(), kXpm, sizeof kXpm - 1) == 0) return wxBITMAP_TYPE_XPM;
  return wxBITMAP_TYPE_INVALID;
}

void EnsureImageHandlers() {
  static const bool done = [] {
    // Handlers registered elsewhere are left as they are; the added ones belong to wxImage from
    // here on.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr) wxImage::AddHandler(new wxICOHandler);
    if (wxImage::FindHandler(wxBITMAP_TYPE_XPM) == nullptr) wxImage::AddHandler(new wxXPMHandler);
    return true;
  }();
  (void)done;
}

// Every image the icon holds; each file is decoded once per process (the dialogs show the same
// icons every time they open), found again by its bytes.
std::vector<wxImage> DecodeIcon(HICON handle) {
  std::vector<wxImage> images;
  const CIconResource* icon = AfxGetIconFromHandle(handle);
  if (icon == nullptr || icon->data.empty()) return images;
  static std::unordered_map<std::string, std::vector<wxImage>> decoded;
  const std::string bytes(icon->data.begin(), icon->data.end());
  auto known = decoded.find(bytes);
  if (known != decoded.end()) return known->second;
  wxBitmapType type = ImageTypeOf(*icon);
  if (type == wxBITMAP_TYPE_INVALID) return images;
  EnsureImageHandlers();
  wxLogNull quiet;  // a broken file is reported by the caller's missing image, not a log window
  int count = 1;
  if (type == wxBITMAP_TYPE_ICO) {
    wxMemoryInputStream probe(icon->data.data(), icon->data.size());
    count = wxImage::GetImageCount(probe, type);
  }
  for (int index = 0; index < count; ++index) {
    // A new stream for each image, so that every load starts at the first byte.
    wxMemoryInputStream stream(icon->data.data(), icon->data.size());
    wxImage image;
    if (image.LoadFile(stream, type, index) && image.IsOk()) images.push_back(image);
  }
  // An empty result is kept too, so a recognised but broken file is not decoded again at every
  // request.
  decoded.emplace(bytes, images);
  return images;
}

}  // namespace

wxBitmap IconBitmap(HICON handle, wxSize size) {
  std::vector<wxImage> images = DecodeIcon(handle);
  if (images.empty()) return wxBitmap();
  // The smallest image at least as large as asked, else the largest.
  const wxImage* best = nullptr;
  for (const wxImage& image : images) {
    bool fits = image.GetWidth() >= size.x && image.GetHeight() >= size.y;
    if (best == nullptr) {
      best = &image;
      continue;
    }
    bool bestFits = best->GetWidth() >= size.x && best->GetHeight() >= size.y;
    // With images of 16, 32 and 48 pixels and 24 asked, 16 is replaced by 32, and 48 does not
    // replace 32 because it is wider. With 64 asked none fits, and the line below climbs to 48.
    if (fits && (!bestFits || image.GetWidth() < best->GetWidth())) best = &image;
    if (!fits && !bestFits && image.GetWidth() > best->GetWidth()) best = &image;
  }
  wxImage chosen = *best;
  // A size without positive width and height skips the scaling and returns the chosen image as it
  // is. Rescaling gives the copy new pixels, so the cached image keeps its size.
  if (size.x > 0 && size.y > 0 && chosen.GetSize() != size) chosen.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
  return wxBitmap(chosen);
}

wxIconBundle IconBundle(HICON handle) {
  wxIconBundle bundle;
  for (const wxImage& image : DecodeIcon(handle)) {
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    bundle.AddIcon(icon);
  }
  return bundle;
}

}  // namespace afxwx
