// Folding and pinyin through ICU's C interface (libicu, Debian's libicu-dev): transliterations
// "NFKD; [:Nonspacing Mark:] Remove; Latin-ASCII; NFC", "Han-Latin; Latin-ASCII" and the readings
// of names, "Han-Latin/Names; Latin-ASCII", then full case folding. ICU's transliterators are slow (some 10 µs a Han character), so what they gave is
// kept: a folded text by the text, pinyin by run of Han characters (a catalogue repeats few). The
// readings of the unified Han characters come from a table the build wrote with these same
// functions (MakeHanReadings.cpp), so that a new process need not open Han-Latin.

#include "textfold/TextFold.h"

#include <unicode/uscript.h>
#include <unicode/ustring.h>
#include <unicode/utrans.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#if !defined(VDV_TEXTFOLD_WITHOUT_TABLE)
#include "textfold/HanReadingTable.h"
#endif

#include "textfold/Utf8.h"

namespace textfold {
namespace {

// What the caches may hold before they start again, so that a process that meets ever new texts
// does not grow without bound (a catalogue has far fewer names).
constexpr std::size_t kCacheLimit = 1 << 20;

bool IsUnifiedHan(char32_t cp) { return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF); }

// Whether folding leaves text as it is once its ASCII capitals are lowered: ASCII and the unified
// Han characters, which have no case, no marks and no compatibility forms.
bool FoldsAsAscii(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextCodePoint(text, at);
    if (cp >= 0x80 && !IsUnifiedHan(cp)) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::u16string ToUtf16(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                       &status);
  return U_SUCCESS(status) ? out : std::u16string();
}

std::string ToUtf8(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), length, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr,
                     &status);
  return U_SUCCESS(status) ? out : std::string();
}

std::u16string FoldCaseUtf16(const std::u16string& text) {
  std::u16string out(text.size() * 3 + 1, u'\0');  // a character folds to three at most
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                       static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return text;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// A transliteration by its ICU id, opened once; null when ICU lacks it (its data missing).
class Transliteration {
 public:
  explicit Transliteration(const char16_t* id) {
    UErrorCode status = U_ZERO_ERROR;
    m_trans = utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status);
    if (U_FAILURE(status)) m_trans = nullptr;
  }
  ~Transliteration() {
    if (m_trans) utrans_close(m_trans);
  }
  Transliteration(const Transliteration&) = delete;
  Transliteration& operator=(const Transliteration&) = delete;

  // text transliterated; text as it is when the transliteration is missing or fails.
  std::u16string Apply(const std::u16string& text) const {
    if (m_trans == nullptr || text.empty()) return text;
    std::u16string buffer = text;
    for (std::size_t capacity = text.size() * 4 + 16;; capacity *= 2) {
      buffer = text;
      buffer.resize(capacity);
      int32_t length = static_cast<int32_t>(text.size());
      int32_t limit = length;
      UErrorCode status = U_ZERO_ERROR;
      utrans_transUChars(m_trans, buffer.data(), &length, static_cast<int32_t>(capacity), 0, &limit, &status);
      if (status == U_BUFFER_OVERFLOW_ERROR && capacity < (1u << 24)) continue;
      if (U_FAILURE(status)) return text;
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
  }

 private:
  UTransliterator* m_trans = nullptr;
};

// The readings the build wrote from ICU for a unified Han character (HanReadingTable.h), or null
// when the table is not there (the program that writes it) or has none for it.
const char* TableReadings(char32_t character) {
#if defined(VDV_TEXTFOLD_WITHOUT_TABLE)
  (void)character;
  return nullptr;
#else
  const detail::HanReadingEntry* end = detail::kHanReadingTable + detail::kHanReadingCount;
  const detail::HanReadingEntry* found = std::lower_bound(
      detail::kHanReadingTable, end, character,
      [](const detail::HanReadingEntry& entry, char32_t wanted) { return entry.character < wanted; });
  return found != end && found->character == character ? found->readings : "";
#endif
}

// Everything the two functions share, one for each thread: ICU's transliterators may not be used
// by two threads at once, and a search's thread does without locks. Each is opened when first
// needed: opening Han-Latin takes ICU some 70 ms.
struct Folding {
  std::optional<Transliteration> plainFolding;
  std::optional<Transliteration> pinyinReadings[2];

  const Transliteration& Plain() {
    if (!plainFolding) plainFolding.emplace(u"NFKD; [:Nonspacing Mark:] Remove; Latin-ASCII; NFC");
    return *plainFolding;
  }
  const Transliteration& Pinyin(int which) {
    static const char16_t* const kIds[2] = {u"Han-Latin; Latin-ASCII", u"Han-Latin/Names; Latin-ASCII"};
    if (!pinyinReadings[which]) pinyinReadings[which].emplace(kIds[which]);
    return *pinyinReadings[which];
  }
  std::unordered_map<std::string, std::string> folded;  // by the text
  // By character; never cleared, so that the lists stay where they are (a few thousand characters).
  std::unordered_map<char32_t, std::vector<std::string>> readings;

  std::string Fold(std::string_view text) {
    if (FoldsAsAscii(text)) return LowerAscii(text);
    std::string key(text);
    if (const auto found = folded.find(key); found != folded.end()) return found->second;
    std::string out = ToUtf8(FoldCaseUtf16(Plain().Apply(ToUtf16(text))));
    if (folded.size() >= kCacheLimit) folded.clear();
    folded.emplace(std::move(key), out);
    return out;
  }
  const std::vector<std::string>& Read(char32_t character) {
    if (const auto found = readings.find(character); found != readings.end()) return found->second;
    std::vector<std::string> made;
    if (IsUnifiedHan(character)) {
      if (const char* table = TableReadings(character)) {
        for (std::string_view left(table); !left.empty();) {
          const std::size_t space = left.find(' ');
          made.emplace_back(left.substr(0, space));
          left = space == std::string_view::npos ? std::string_view() : left.substr(space + 1);
        }
        return readings.emplace(character, std::move(made)).first->second;
      }
    }
    std::u16string text;
    if (character > 0xFFFF) {
      text += static_cast<char16_t>(0xD7C0 + (character >> 10));
      text += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    } else {
      text += static_cast<char16_t>(character);
    }
    for (int which = 0; which < 2; ++which) {
      std::string latin = Fold(ToUtf8(Pinyin(which).Apply(text)));
      // A reading is letters; what ICU leaves as it was is no reading.
      const bool letters = !latin.empty() && std::all_of(latin.begin(), latin.end(), [](char c) { return c >= 'a' && c <= 'z'; });
      if (letters && std::find(made.begin(), made.end(), latin) == made.end()) made.push_back(std::move(latin));
    }
    return readings.emplace(character, std::move(made)).first->second;
  }
};

Folding& TheFolding() {
  thread_local Folding folding;
  return folding;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  if (FoldsAsAscii(text)) return LowerAscii(text);
  return TheFolding().Fold(text);
}

bool IsHan(char32_t character) {
  if (IsUnifiedHan(character)) return true;
  if (character < 0x2E80) return false;
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(character), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

const std::vector<std::string>& HanReadings(char32_t character) {
  static const std::vector<std::string> none;
  if (!IsHan(character)) return none;
  return TheFolding().Read(character);
}

}  // namespace textfold
