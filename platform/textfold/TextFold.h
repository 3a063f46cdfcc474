#pragma once
// Text as searches compare it, the platform's part: case folding, accents and pinyin. One
// implementation per platform (TextFold_icu.cpp: ICU, as Debian ships it); what is built on it, the
// search keys and their matching, is the same everywhere (TextSearch.h).
//
// Texts are UTF-8; a byte that is not UTF-8 is read as U+FFFD. The functions may be called from
// several threads at once, and each thread keeps what they worked out, so that a name or a
// character met again costs a look-up.

#include <string>
#include <string_view>
#include <vector>

namespace textfold {

// text with full Unicode case folding ("Straße" and "STRASSE" alike), combining marks removed
// ("Việt Nam" as "viet nam", "Αθήνα" as "αθηνα"), compatibility forms replaced by their plain
// ones (fullwidth letters and digits) and Latin letters without an ASCII decomposition written in
// ASCII ("Łódź" as "lodz", "Ø" as "o"). Han characters and other text stay as they are.
std::string FoldCase(std::string_view text);

// Whether a character is a Han character (of the Han script: the CJK ideographs).
bool IsHan(char32_t character);

// The readings of a Han character in pinyin without tones, folded as FoldCase ("长": "zhang", then
// "chang" as it reads in names), the common one first, without repeats: each reading the
// platform's transliteration knows. None for a character that is not Han, or that it cannot read.
// The list stays where it is for the thread's life, so a caller may keep a pointer to it.
const std::vector<std::string>& HanReadings(char32_t character);

}  // namespace textfold
