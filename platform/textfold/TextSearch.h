#pragma once
// Finding a name by what people type: without regard to case or accents (TextFold.h's FoldCase),
// and a name in Han characters also by its pinyin, whole or by the syllables' initials ("beijing",
// "bei jing", "beij", "jing" and "bj" all find 北京). The city search of the module and the
// manager's type-to-find both match names here.
//
//   const textfold::SearchText text("BeiJing");  // folded once
//   if (textfold::MatchName(name, text) != textfold::NameMatch::None) ...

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

// A part of a name as its pinyin is matched: a Han character with its readings, or a word of
// Latin letters or a number of the name's other text, which reads as it is written.
struct NameToken {
  const std::vector<std::string>* readings = nullptr;  // a Han character's (TextFold.h keeps them)
  std::string text;                                    // otherwise: the word or the number
};

// A name's tokens, and the characters any of them may begin with (bit c - 'a' for a letter,
// 26 + c - '0' for a digit), so that a text that begins otherwise is passed over at once.
struct NameTokens {
  std::vector<NameToken> tokens;
  unsigned long long firsts = 0;
};

// The names of a list that is searched again and again in the same order (a table read row by
// row): what MatchName works out for each is kept by its place in the list, so that the next
// search of the list reads it in order instead of looking each name up. A place whose name
// changed is worked out anew. Not for two threads at once.
class NameList {
 public:
  // MatchName(name, text) for the name at index (from 0) of the list.
  NameMatch Match(std::size_t index, std::string_view name, const SearchText& text);

 private:
  struct Entry {
    std::string name;
    bool made = false;  // tokens worked out
    NameTokens tokens;
  };
  std::vector<Entry> m_entries;
};

}  // namespace textfold
