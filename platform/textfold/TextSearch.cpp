#include "textfold/TextSearch.h"

#include <functional>
#include <unordered_map>
#include <vector>

#include "textfold/TextFold.h"
#include "textfold/Utf8.h"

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

using Tokens = std::vector<NameToken>;

unsigned long long FirstBit(char c) {
  return IsAsciiLetter(c) ? 1ull << (c - 'a') : IsAsciiDigit(c) ? 1ull << (26 + c - '0') : 0;
}

// The words and numbers of folded text, each a token.
void AddWords(const std::string& folded, Tokens& tokens) {
  for (std::size_t k = 0; k < folded.size();) {
    const bool letters = IsAsciiLetter(folded[k]);
    if (!letters && !IsAsciiDigit(folded[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < folded.size() && (letters ? IsAsciiLetter(folded[end]) : IsAsciiDigit(folded[end]))) ++end;
    tokens.push_back({nullptr, folded.substr(k, end - k)});
    k = end;
  }
}

// A name's tokens, none when it holds no Han character that the platform reads.
NameTokens TokensOf(std::string_view name) {
  NameTokens made;
  Tokens& tokens = made.tokens;
  bool han = false;
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    const char32_t character = NextCodePoint(name, at);
    if (!IsHan(character)) continue;
    const std::vector<std::string>& readings = HanReadings(character);
    if (readings.empty()) continue;
    if (start > runStart) AddWords(FoldCase(name.substr(runStart, start - runStart)), tokens);
    tokens.push_back({&readings, {}});
    runStart = at;
    han = true;
  }
  if (!han) return {};
  if (runStart < name.size()) AddWords(FoldCase(name.substr(runStart)), tokens);
  for (const NameToken& token : tokens) {
    if (token.readings == nullptr) made.firsts |= FirstBit(token.text[0]);
    else
      for (const std::string& reading : *token.readings) made.firsts |= FirstBit(reading[0]);
  }
  return made;
}

// How a token may be written in full (initials: its initial, a number whole).
template <class Each>
void Spellings(const NameToken& token, bool initials, Each each) {
  if (token.readings == nullptr) {
    each(initials && IsAsciiLetter(token.text[0]) ? std::string_view(token.text).substr(0, 1) : std::string_view(token.text));
    return;
  }
  for (const std::string& reading : *token.readings) each(initials ? std::string_view(reading).substr(0, 1) : reading);
}

// Whether text[at..] is spelled by tokens[k..], each token in one of its spellings, the last one
// reached perhaps in part; exact is set when a way uses every token to its end.
bool Spells(const Tokens& tokens, std::size_t k, std::string_view text, bool initials, bool& exact) {
  if (text.empty()) {
    exact = exact || k == tokens.size();
    return true;
  }
  if (k == tokens.size()) return false;
  bool spelled = false;
  Spellings(tokens[k], initials, [&](std::string_view spelling) {
    if (text.starts_with(spelling)) spelled = Spells(tokens, k + 1, text.substr(spelling.size()), initials, exact) || spelled;
    else if (spelling.starts_with(text)) spelled = true;  // the text ends within this token
  });
  return spelled;
}

NameMatch WithinTokens(const Tokens& tokens, const std::string& text) {
  NameMatch best = NameMatch::None;
  for (bool initials : {false, true}) {
    for (std::size_t k = 0; k < tokens.size() && best != NameMatch::Whole; ++k) {
      bool exact = false;
      if (!Spells(tokens, k, text, initials, exact)) continue;
      best = Better(best, k > 0 ? NameMatch::Part : exact ? NameMatch::Whole : NameMatch::Start);
      break;  // a later start is no better
    }
  }
  return best;
}

bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// The tokens of a name with Han characters (none for another), kept for the thread.
const NameTokens& CachedTokensOf(std::string_view name) {
  constexpr std::size_t kLimit = 1 << 18;  // names kept before the cache starts again
  thread_local std::unordered_map<std::string, NameTokens, NameHash, std::equal_to<>> cache;
  if (const auto found = cache.find(name); found != cache.end()) return found->second;
  if (cache.size() >= kLimit) cache.clear();
  return cache.emplace(std::string(name), TokensOf(name)).first->second;
}

// MatchName with the name's tokens from tokensOf, called only when the text is Latin and the name
// not ASCII.
template <class TokensOfName>
NameMatch MatchWith(std::string_view name, const SearchText& text, TokensOfName tokensOf) {
  if (text.Empty()) return NameMatch::None;
  NameMatch best = Within(FoldCase(name), text.Folded());
  if (best == NameMatch::Whole || text.Latin().empty() || !HasNonAscii(name)) return best;
  const NameTokens& tokens = tokensOf();
  if ((tokens.firsts & FirstBit(text.Latin()[0])) == 0) return best;
  return Better(best, WithinTokens(tokens.tokens, text.Latin()));
}

}  // namespace

SearchText::SearchText(std::string_view text) : m_folded(FoldCase(text)) {
  bool letter = false;
  for (char c : m_folded) {
    if (c == ' ' || c == '\'' || c == '-') continue;  // between syllables: "bei jing", "xi'an", "bei-jing"
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) {
      m_latin.clear();
      return;
    }
    letter = letter || IsAsciiLetter(c);
    m_latin += c;
  }
  // An apostrophe or a hyphen stands between syllables, not at either end ("-x" is no pinyin).
  const std::size_t first = m_folded.find_first_not_of(' ');
  const std::size_t last = m_folded.find_last_not_of(' ');
  const auto separator = [](char c) { return c == '\'' || c == '-'; };
  if (!letter || first == std::string::npos || separator(m_folded[first]) || separator(m_folded[last])) m_latin.clear();
}

NameMatch MatchName(std::string_view name, const SearchText& text) {
  return MatchWith(name, text, [name]() -> const NameTokens& { return CachedTokensOf(name); });
}

NameMatch NameList::Match(std::size_t index, std::string_view name, const SearchText& text) {
  return MatchWith(name, text, [&]() -> const NameTokens& {
    if (index >= m_entries.size()) m_entries.resize(index + 1);
    Entry& entry = m_entries[index];
    if (!entry.made || entry.name != name) {
      entry.name.assign(name);
      entry.tokens = TokensOf(name);
      entry.made = true;
    }
    return entry.tokens;
  });
}

}  // namespace textfold
