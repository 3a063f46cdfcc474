#pragma once
// textfold::detail: the pinyin readings of the unified Han characters, written by the build from
// ICU (MakeHanReadings.cpp), so that a new process reads them without opening ICU's
// transliterations. Internal to the textfold library.

#include <cstddef>

namespace textfold::detail {

struct HanReadingEntry {
  char32_t character;
  const char* readings;  // lower-case ASCII letters, a space between two readings
};

// Ascending by character; only characters with a reading.
extern const HanReadingEntry kHanReadingTable[];
extern const std::size_t kHanReadingCount;

}  // namespace textfold::detail
