#pragma once
// Shared by the hardening tests: seed files of the project and small text helpers.

#include <cstddef>
#include <string>
#include <vector>

namespace hardening {

// The bytes of a file of the source tree (path relative to it); empty when it cannot be read.
std::string SourceFile(const std::string& relativePath);

// Lines of text as a reader counts them: the lines ended by LF, and a last one without.
std::size_t LineCount(const std::string& text);

// UTF-8 text in the GBK code page (iconv); empty when it has no GBK form.
std::string ToGbk(const std::string& utf8);

// True when text holds a byte below 0x20 other than the tab, or DEL.
bool HasControlBytes(const std::string& text);

}  // namespace hardening
