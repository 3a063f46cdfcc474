#pragma once
// Finding a name by what people type: without regard to case or accents (TextFold.h's FoldCase),
// and a name in Han characters also by its pinyin, whole or by the syllables' initials ("beijing",
// "bei jing", "beij", "jing" and "bj" all find 北京). The city search of the module and the
// manager's type-to-find both match names here.
//
//   const textfold::SearchText text("BeiJing");  // folded once
//   if (textfold::MatchName(name, text) != textfold::NameMatch::None) ...

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textfold {

// How a name matched a text; a lower value is a better match.
enum class NameMatch : int {
  None = -1,
  Whole = 0,  // the name is the text (or its pinyin, or its initials)
  Start = 1,  // the name starts with the text
  Part = 2,   // the name contains the text (pinyin: from the start of a later syllable)
};

// A text to search for, folded once for every name it is matched against.
class SearchText {
 public:
  explicit SearchText(std::string_view text);

  bool Empty() const { return m_folded.empty(); }
  const std::string& Folded() const { return m_folded; }
  // The text as pinyin is typed: ASCII letters and digits with what separates syllables removed
  // (blanks, apostrophes, hyphens: "bei jing" and "xi'an" are "beijing" and "xian"); empty when the
  // text holds anything else, or no letter.
  const std::string& Latin() const { return m_latin; }

 private:
  std::string m_folded;
  std::string m_latin;
};

// The best of: the folded name is the folded text, starts with it or contains it; for a name with
// Han characters and a text that Latin() spells, the same of the name's pinyin, its syllables run
// together and matched from the start of a syllable, each character in any of its readings
// ("zhangsha" and "changsha" for 长沙), and of its syllables' initials (the numbers of the name
// whole: "城市12" is "cs12").
NameMatch MatchName(std::string_view name, const SearchText& text);

// The names of a list that is searched again and again in the same order (a table read row by
// row): what MatchName works out for each is kept by its place in the list, so that the next
// search of the list reads it in order instead of looking each name up. A place whose name
// changed is worked out anew. What is worked out is kept from the list's second pass on (a pass
// starts at index 0), so that a process that searches once (a command) keeps nothing; it is kept
// packed, side by side in a few blocks (some 120 bytes for a name of two Han characters and a
// number), not in allocations of its own. Not for two threads at once.
class NameList {
 public:
  // MatchName(name, text) for the name at index (from 0) of the list.
  NameMatch Match(std::size_t index, std::string_view name, const SearchText& text);

  // A part of a name as its pinyin is matched, packed: a Han character's readings (TextFold.h
  // keeps them), or the place of a word or a number in m_bytes.
  struct PackedToken {
    const std::vector<std::string>* readings;  // null: a word or a number
    std::uint32_t textAt;
    std::uint32_t textSize;
    unsigned long long firsts;  // the characters its spellings begin with (bits as Entry::firsts)
  };

 private:
  struct Entry {
    std::uint32_t nameAt = 0;  // the name's bytes in m_bytes
    std::uint32_t nameSize = 0;
    std::uint32_t tokensAt = 0;  // its parts in m_tokens
    std::uint32_t tokenCount = 0;
    unsigned long long firsts = 0;  // the characters a part may begin with (bit c - 'a', 26 + c - '0')
    bool made = false;              // worked out
  };
  // Makes the entry for name, its parts appended to the blocks.
  void Make(Entry& entry, std::string_view name);
  // Writes the blocks anew without what no entry refers to any more.
  void Compact();

  std::vector<Entry> m_entries;
  std::string m_bytes;                // the names, then the words and numbers of their parts
  std::vector<PackedToken> m_tokens;  // the parts of the names, an entry's side by side
  std::size_t m_deadBytes = 0;        // of names that changed since, not referred to
  std::size_t m_deadTokens = 0;
  int m_passes = 0;                   // passes begun, up to 2
  std::string m_scratchBytes;         // a name's parts in the first pass
  std::vector<PackedToken> m_scratchTokens;
};

}  // namespace textfold
