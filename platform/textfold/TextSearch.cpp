#include "textfold/TextSearch.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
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

unsigned long long FirstBit(char c) {
  return IsAsciiLetter(c) ? 1ull << (c - 'a') : IsAsciiDigit(c) ? 1ull << (26 + c - '0') : 0;
}

// A part of a name as its pinyin is matched: a Han character with its readings, or a word of
// Latin letters or a number of the name's other text, which reads as it is written.
struct TokenView {
  const std::vector<std::string>* readings;  // a Han character's (TextFold.h keeps them)
  std::string_view text;                     // otherwise: the word or the number
  unsigned long long firsts;                 // the characters its spellings begin with
};
using Tokens = std::span<const TokenView>;
// The parts of a name matched from an array on the stack; a name of more takes the heap.
constexpr std::size_t kPartsInPlace = 16;
using PackedToken = NameList::PackedToken;

// Calls word(text) for each word and number of folded text, in order.
template <class Word>
void ForEachWord(std::string_view folded, Word word) {
  for (std::size_t k = 0; k < folded.size();) {
    const bool letters = IsAsciiLetter(folded[k]);
    if (!letters && !IsAsciiDigit(folded[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < folded.size() && (letters ? IsAsciiLetter(folded[end]) : IsAsciiDigit(folded[end]))) ++end;
    word(folded.substr(k, end - k));
    k = end;
  }
}

// HanReadings of a Han character, null for another character; the last characters met are
// looked up in a small table of the thread's first (a catalogue's names share few characters).
const std::vector<std::string>* ReadingsOf(char32_t character) {
  struct Seen {
    char32_t character = 0;  // 0: none yet
    const std::vector<std::string>* readings = nullptr;
  };
  thread_local Seen seen[256];
  Seen& slot = seen[(character ^ (character >> 8)) & 0xFF];
  if (slot.character != character) {
    slot.character = character;
    slot.readings = IsHan(character) ? &HanReadings(character) : nullptr;
  }
  return slot.readings;
}

// A name's parts packed: the words' and numbers' text appended to bytes, each part to tokens;
// firsts receives the characters a part may begin with. None when the name holds no Han
// character that the platform reads; false then, and bytes and tokens are as they were.
bool PackTokens(std::string_view name, std::string& bytes, std::vector<PackedToken>& tokens,
                unsigned long long& firsts) {
  const std::size_t bytesBefore = bytes.size(), tokensBefore = tokens.size();
  firsts = 0;
  const auto words = [&](std::string_view text) {
    ForEachWord(FoldCase(text), [&](std::string_view word) {
      tokens.push_back({nullptr, static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(word.size()),
                        FirstBit(word[0])});
      bytes.append(word);
      firsts |= FirstBit(word[0]);
    });
  };
  bool han = false;
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    const char32_t character = NextCodePoint(name, at);
    if (character < 0x80) continue;  // ASCII: no Han character
    const std::vector<std::string>* read = ReadingsOf(character);
    if (read == nullptr) continue;
    const std::vector<std::string>& readings = *read;
    if (readings.empty()) continue;
    if (start > runStart) words(name.substr(runStart, start - runStart));
    unsigned long long readingFirsts = 0;
    for (const std::string& reading : readings) readingFirsts |= FirstBit(reading[0]);
    tokens.push_back({&readings, 0, 0, readingFirsts});
    firsts |= readingFirsts;
    runStart = at;
    han = true;
  }
  if (!han) {
    bytes.resize(bytesBefore);
    tokens.resize(tokensBefore);
    firsts = 0;
    return false;
  }
  if (runStart < name.size()) words(name.substr(runStart));
  return true;
}

// How a token may be written in full (initials: its initial, a number whole).
template <class Each>
void Spellings(const TokenView& token, bool initials, Each each) {
  if (token.readings == nullptr) {
    each(initials && IsAsciiLetter(token.text[0]) ? token.text.substr(0, 1) : token.text);
    return;
  }
  for (const std::string& reading : *token.readings) each(initials ? std::string_view(reading).substr(0, 1) : reading);
}

// Whether text[at..] is spelled by tokens[k..], each token in one of its spellings, the last one
// reached perhaps in part; exact is set when a way uses every token to its end.
bool Spells(Tokens tokens, std::size_t k, std::string_view text, bool initials, bool& exact) {
  if (text.empty()) {
    exact = exact || k == tokens.size();
    return true;
  }
  if (k == tokens.size()) return false;
  // Every spelling that could take the text's start, whole or in part, begins with its first character.
  if ((tokens[k].firsts & FirstBit(text[0])) == 0) return false;
  bool spelled = false;
  Spellings(tokens[k], initials, [&](std::string_view spelling) {
    if (text.starts_with(spelling)) spelled = Spells(tokens, k + 1, text.substr(spelling.size()), initials, exact) || spelled;
    else if (spelling.starts_with(text)) spelled = true;  // the text ends within this token
  });
  return spelled;
}

NameMatch WithinTokens(Tokens tokens, std::string_view text) {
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

// WithinTokens of packed parts, whose words' text is in bytes.
NameMatch WithinPacked(std::string_view bytes, const PackedToken* packed, std::size_t count, std::string_view text) {
  TokenView onTheStack[kPartsInPlace];
  std::vector<TokenView> more;
  TokenView* views = onTheStack;
  if (count > kPartsInPlace) {
    more.resize(count);
    views = more.data();
  }
  for (std::size_t k = 0; k < count; ++k)
    views[k] = {packed[k].readings, packed[k].readings ? std::string_view() : bytes.substr(packed[k].textAt, packed[k].textSize),
                packed[k].firsts};
  return WithinTokens(Tokens(views, count), text);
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

// A name's parts, packed on their own (none for a name without Han characters).
struct NameTokens {
  std::string bytes;
  std::vector<PackedToken> tokens;
  unsigned long long firsts = 0;
};

// The parts of a name with Han characters, kept for the thread.
const NameTokens& CachedTokensOf(std::string_view name) {
  constexpr std::size_t kLimit = 1 << 18;  // names kept before the cache starts again
  thread_local std::unordered_map<std::string, NameTokens, NameHash, std::equal_to<>> cache;
  if (const auto found = cache.find(name); found != cache.end()) return found->second;
  if (cache.size() >= kLimit) cache.clear();
  NameTokens made;
  PackTokens(name, made.bytes, made.tokens, made.firsts);
  return cache.emplace(std::string(name), std::move(made)).first->second;
}

bool IsUnifiedHan(char32_t cp) { return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF); }

// The parts of a name of ASCII and unified Han characters read in place, as PackTokens reads them:
// FoldCase lowers such a name's ASCII capitals and leaves the rest as it is (folded, the name
// folded, must be so byte for byte), so its words and numbers are views of folded. False for
// another name, or one of more than capacity parts: PackTokens reads it then.
bool PlainNameViews(std::string_view name, std::string_view folded, TokenView* views, std::size_t capacity,
                    std::size_t& count, unsigned long long& firsts) {
  if (folded.size() != name.size()) return false;
  count = 0;
  firsts = 0;
  bool han = false;
  std::size_t wordStart = 0, wordEnd = 0;  // the word being read, [wordStart, wordEnd) of folded
  bool wordLetters = false;
  const auto endWord = [&]() {
    if (wordEnd == wordStart) return true;
    if (count == capacity) return false;
    const std::string_view word = folded.substr(wordStart, wordEnd - wordStart);
    views[count++] = {nullptr, word, FirstBit(word[0])};
    firsts |= FirstBit(word[0]);
    wordStart = wordEnd;
    return true;
  };
  for (std::size_t at = 0; at < name.size();) {
    const char c = name[at];
    if (static_cast<unsigned char>(c) < 0x80) {
      const char f = folded[at];
      if (f != (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c)) return false;
      const bool letter = IsAsciiLetter(f), digit = IsAsciiDigit(f);
      if (wordEnd > wordStart && (!(letter || digit) || letter != wordLetters) && !endWord()) return false;
      if (letter || digit) {
        if (wordEnd == wordStart) {
          wordStart = at;
          wordLetters = letter;
        }
        wordEnd = at + 1;
      }
      ++at;
      continue;
    }
    if (!endWord()) return false;
    const std::size_t start = at;
    const char32_t character = NextCodePoint(name, at);
    if (!IsUnifiedHan(character) || folded.substr(start, at - start) != name.substr(start, at - start)) return false;
    const std::vector<std::string>* readings = ReadingsOf(character);
    if (readings == nullptr || readings->empty()) continue;  // read as text: no word of it
    if (count == capacity) return false;
    unsigned long long readingFirsts = 0;
    for (const std::string& reading : *readings) readingFirsts |= FirstBit(reading[0]);
    views[count++] = {readings, {}, readingFirsts};
    firsts |= readingFirsts;
    han = true;
  }
  if (!endWord()) return false;
  if (!han) {
    count = 0;
    firsts = 0;
  }
  return true;
}

// MatchName with the name's parts from withTokens(text, folded), which matches the Latin text
// against them if a part may begin with its first letter (folded: the name folded); called only
// when the text is Latin and the name not ASCII.
template <class WithTokens>
NameMatch MatchWith(std::string_view name, const SearchText& text, WithTokens withTokens) {
  if (text.Empty()) return NameMatch::None;
  const std::string folded = FoldCase(name);
  NameMatch best = Within(folded, text.Folded());
  if (best == NameMatch::Whole || text.Latin().empty() || !HasNonAscii(name)) return best;
  return Better(best, withTokens(text.Latin(), std::string_view(folded)));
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
  return MatchWith(name, text, [name](std::string_view latin, std::string_view) {
    const NameTokens& tokens = CachedTokensOf(name);
    if ((tokens.firsts & FirstBit(latin[0])) == 0) return NameMatch::None;
    return WithinPacked(tokens.bytes, tokens.tokens.data(), tokens.tokens.size(), latin);
  });
}

void NameList::Make(Entry& entry, std::string_view name) {
  if (entry.made) {
    m_deadBytes += entry.nameSize;
    for (std::uint32_t k = 0; k < entry.tokenCount; ++k) m_deadBytes += m_tokens[entry.tokensAt + k].textSize;
    m_deadTokens += entry.tokenCount;
    entry.made = false;  // its old parts are left behind, by a compaction too
  }
  // Offsets are 32 bits: a list that would pass them starts again (no catalogue comes near).
  constexpr std::size_t kLargest = UINT32_MAX / 2;
  if (m_bytes.size() + name.size() * 4 > kLargest || m_tokens.size() + name.size() > kLargest) {
    m_entries.assign(m_entries.size(), Entry());
    m_bytes.clear();
    m_tokens.clear();
    m_deadBytes = m_deadTokens = 0;
  } else if (m_deadBytes > 4096 && m_deadBytes > m_bytes.size() / 2) {
    Compact();
  }
  entry.nameAt = static_cast<std::uint32_t>(m_bytes.size());
  entry.nameSize = static_cast<std::uint32_t>(name.size());
  m_bytes.append(name);
  entry.tokensAt = static_cast<std::uint32_t>(m_tokens.size());
  PackTokens(name, m_bytes, m_tokens, entry.firsts);
  entry.tokenCount = static_cast<std::uint32_t>(m_tokens.size() - entry.tokensAt);
  entry.made = true;
}

void NameList::Compact() {
  std::string bytes;
  std::vector<PackedToken> tokens;
  bytes.reserve(m_bytes.size() - m_deadBytes);
  tokens.reserve(m_tokens.size() - m_deadTokens);
  for (Entry& entry : m_entries) {
    if (!entry.made) continue;
    const std::uint32_t nameAt = static_cast<std::uint32_t>(bytes.size());
    bytes.append(m_bytes, entry.nameAt, entry.nameSize);
    const std::uint32_t tokensAt = static_cast<std::uint32_t>(tokens.size());
    for (std::uint32_t k = 0; k < entry.tokenCount; ++k) {
      PackedToken token = m_tokens[entry.tokensAt + k];
      if (!token.readings) {
        const std::uint32_t textAt = static_cast<std::uint32_t>(bytes.size());
        bytes.append(m_bytes, token.textAt, token.textSize);
        token.textAt = textAt;
      }
      tokens.push_back(token);
    }
    entry.nameAt = nameAt;
    entry.tokensAt = tokensAt;
  }
  m_bytes = std::move(bytes);
  m_tokens = std::move(tokens);
  m_deadBytes = m_deadTokens = 0;
}

NameMatch NameList::Match(std::size_t index, std::string_view name, const SearchText& text) {
  if (index == 0 && m_passes < 2) ++m_passes;
  return MatchWith(name, text, [&](std::string_view latin, std::string_view folded) {
    if (m_passes < 2) {
      // The first pass: worked out for this name alone, kept from the next pass on.
      TokenView views[kPartsInPlace];
      std::size_t count = 0;
      unsigned long long firsts = 0;
      if (PlainNameViews(name, folded, views, kPartsInPlace, count, firsts)) {
        if ((firsts & FirstBit(latin[0])) == 0) return NameMatch::None;
        return WithinTokens(Tokens(views, count), latin);
      }
      m_scratchBytes.clear();
      m_scratchTokens.clear();
      PackTokens(name, m_scratchBytes, m_scratchTokens, firsts);
      if ((firsts & FirstBit(latin[0])) == 0) return NameMatch::None;
      return WithinPacked(m_scratchBytes, m_scratchTokens.data(), m_scratchTokens.size(), latin);
    }
    if (index >= m_entries.size()) m_entries.resize(index + 1);
    Entry& entry = m_entries[index];
    if (!entry.made || std::string_view(m_bytes).substr(entry.nameAt, entry.nameSize) != name) Make(entry, name);
    if ((entry.firsts & FirstBit(latin[0])) == 0) return NameMatch::None;
    return WithinPacked(m_bytes, m_tokens.data() + entry.tokensAt, entry.tokenCount, latin);
  });
}

}  // namespace textfold
