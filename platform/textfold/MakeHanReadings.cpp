// Writes the pinyin readings of the unified Han characters (U+3400 to U+4DBF, U+4E00 to U+9FFF)
// as ICU gives them to textfold::HanReadings, as C++ source for the textfold library: a process
// that searches by pinyin then looks them up instead of opening ICU's Han-Latin transliterations,
// which take some 70 ms to open in each new process. Run by the build: MakeHanReadings FILE.

#include <cstdio>
#include <string>

#include "textfold/TextFold.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeHanReadings FILE\n");
    return 2;
  }
  std::string text =
      "// Written by the build (platform/textfold/MakeHanReadings.cpp) from ICU's transliterations: the\n"
      "// pinyin readings of the unified Han characters, a space between two readings of one character.\n\n"
      "#include \"textfold/HanReadingTable.h\"\n\n"
      "namespace textfold::detail {\n\n"
      "const HanReadingEntry kHanReadingTable[] = {\n";
  std::size_t entries = 0;
  for (const auto& [first, last] : {std::pair<char32_t, char32_t>{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}}) {
    for (char32_t character = first; character <= last; ++character) {
      const std::vector<std::string>& readings = textfold::HanReadings(character);
      if (readings.empty()) continue;
      std::string joined;
      for (const std::string& reading : readings) joined += (joined.empty() ? "" : " ") + reading;
      char line[128];
      std::snprintf(line, sizeof line, "    {0x%04X, \"%s\"},\n", static_cast<unsigned>(character), joined.c_str());
      text += line;
      ++entries;
    }
  }
  text += "};\n\nconst std::size_t kHanReadingCount = " + std::to_string(entries) + ";\n\n}  // namespace textfold::detail\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "MakeHanReadings: cannot write %s\n", argv[1]);
    return 1;
  }
  return entries > 0 ? 0 : 1;  // no readings at all: ICU's data is missing
}
