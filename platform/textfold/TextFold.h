#pragma once
// Text as searches compare it, the platform's part: case folding, accents and pinyin. One
// implementation per platform (TextFold_icu.cpp: ICU, as Debian ships it); what is built on it, the
// search keys and their matching, is the same everywhere (TextSearch.h).
//
// Both take and give UTF-8; a byte that is not UTF-8 is read as U+FFFD. Both may be called from
// several threads at once, and each thread keeps what they worked out for a text, so that a name
// met again costs a look-up.

#include <string>
#include <string_view>
#include <vector>

namespace textfold {

// text with full Unicode case folding ("Straße" and "STRASSE" alike), combining marks removed
// ("Việt Nam" as "viet nam", "Αθήνα" as "αθηνα"), compatibility forms replaced by their plain
// ones (fullwidth letters and digits) and Latin letters without an ASCII decomposition written in
// ASCII ("Łódź" as "lodz", "Ø" as "o"). Han characters and other text stay as they are.
std::string FoldCase(std::string_view text);

// The text with its Han characters written in pinyin without tones, folded as FoldCase, the
// syllables separated by a blank ("北京" as "bei jing", "城市12" as "cheng shi 12"), the rest of
// the text folded as FoldCase: one spelling for each reading the platform knows, the common one
// first, without repeats ("长沙": "zhang sha", then "chang sha" as the character reads in names).
// None when the text holds no Han character.
std::vector<std::string> HanToLatin(std::string_view text);

}  // namespace textfold
