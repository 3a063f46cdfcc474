#include "textfold/TextSearch.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "textfold/TextFold.h"

namespace textfold {
namespace {

bool IsAsciiLetter(char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

NameMatch Within(std::string_view name, std::string_view text) {
  if (name == text) return NameMatch::Whole;
  if (name.starts_with(text)) return NameMatch::Start;
  if (name.find(text) != std::string_view::npos) return NameMatch::Part;
  return NameMatch::None;
}

NameMatch Better(NameMatch a, NameMatch b) {
  if (a == NameMatch::None) return b;
  if (b == NameMatch::None) return a;
  return static_cast<int>(a) <= static_cast<int>(b) ? a : b;
}

using Spelling = NameSpelling;
using Spellings = std::vector<Spelling>;

Spelling SpellingOf(const std::string& latin) {
  Spelling spelling;
  for (std::size_t k = 0; k < latin.size();) {
    const bool letters = IsAsciiLetter(latin[k]);
    if (!letters && !IsAsciiDigit(latin[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < latin.size() && (letters ? IsAsciiLetter(latin[end]) : IsAsciiDigit(latin[end]))) ++end;
    if (spelling.joined.size() < 64) spelling.starts |= std::uint64_t{1} << spelling.joined.size();
    spelling.joined.append(latin, k, end - k);
    if (letters) spelling.initials += latin[k];
    else spelling.initials.append(latin, k, end - k);
    k = end;
  }
  return spelling;
}

bool SyllableStartsAt(const Spelling& spelling, std::size_t at) {
  return at >= 64 || (spelling.starts >> at & 1) != 0;
}

NameMatch WithinSpelling(const Spelling& spelling, const std::string& text) {
  if (spelling.joined == text) return NameMatch::Whole;
  NameMatch best = Within(spelling.initials, text);
  if (best == NameMatch::Whole) return best;
  if (spelling.joined.starts_with(text)) return NameMatch::Start;
  for (std::size_t at = spelling.joined.find(text, 1); at != std::string::npos; at = spelling.joined.find(text, at + 1)) {
    if (SyllableStartsAt(spelling, at)) return Better(best, NameMatch::Part);
  }
  return best;
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

Spellings MakeSpellings(std::string_view name) {
  Spellings made;
  for (const std::string& latin : HanToLatin(name)) made.push_back(SpellingOf(latin));
  return made;
}

// The spellings of a name with Han characters (none for another), kept for the thread.
const Spellings& SpellingsOf(std::string_view name) {
  constexpr std::size_t kLimit = 1 << 18;  // names kept before the cache starts again
  thread_local std::unordered_map<std::string, Spellings, NameHash, std::equal_to<>> spellings;
  if (const auto found = spellings.find(name); found != spellings.end()) return found->second;
  if (spellings.size() >= kLimit) spellings.clear();
  return spellings.emplace(std::string(name), MakeSpellings(name)).first->second;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

}  // namespace

SearchText::SearchText(std::string_view text) : m_folded(FoldCase(text)) {
  bool letter = false;
  for (char c : m_folded) {
    if (c == ' ') continue;
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) {
      m_latin.clear();
      return;
    }
    letter = letter || IsAsciiLetter(c);
    m_latin += c;
  }
  if (!letter) m_latin.clear();
}

namespace {

// MatchName with the name's spellings from spellingsOf, called only when the text is Latin and the
// name not ASCII.
template <class SpellingsOf>
NameMatch MatchWith(std::string_view name, const SearchText& text, SpellingsOf spellingsOf) {
  if (text.Empty()) return NameMatch::None;
  NameMatch best = Within(FoldCase(name), text.Folded());
  if (best == NameMatch::Whole || text.Latin().empty() || !HasNonAscii(name)) return best;
  for (const Spelling& spelling : spellingsOf()) best = Better(best, WithinSpelling(spelling, text.Latin()));
  return best;
}

}  // namespace

NameMatch MatchName(std::string_view name, const SearchText& text) {
  return MatchWith(name, text, [name]() -> const Spellings& { return SpellingsOf(name); });
}

NameMatch NameList::Match(std::size_t index, std::string_view name, const SearchText& text) {
  return MatchWith(name, text, [&]() -> const Spellings& {
    if (index >= m_entries.size()) m_entries.resize(index + 1);
    Entry& entry = m_entries[index];
    if (!entry.made || entry.name != name) {
      entry.name.assign(name);
      entry.spellings = MakeSpellings(name);
      entry.made = true;
    }
    return entry.spellings;
  });
}

}  // namespace textfold
