#include "os/Gb18030.h"

#include <iconv.h>

#include <cerrno>

namespace VdvOs {
namespace {

// One converter per thread, made on first use and reset before each text: opening one costs
// more than converting a line.
iconv_t Converter() {
  thread_local struct Holder {
    iconv_t converter = iconv_open("UTF-8", "GB18030");
    ~Holder() {
      if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    }
  } holder;
  return holder.converter;
}

}  // namespace

bool HasGb18030() { return Converter() != reinterpret_cast<iconv_t>(-1); }

bool AppendGb18030AsUtf8(std::string_view gb18030, std::string& utf8, std::size_t& failedAt) {
  iconv_t converter = Converter();
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    failedAt = 0;
    return false;
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(gb18030.data());  // iconv does not write its input
  std::size_t inLeft = gb18030.size();
  const std::size_t before = utf8.size();
  // A GB18030 character of one, two or four bytes becomes at most four bytes of UTF-8.
  utf8.resize(before + gb18030.size() * 2 + 4);
  char* out = utf8.data() + before;
  std::size_t outLeft = utf8.size() - before;
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      const std::size_t used = static_cast<std::size_t>(out - utf8.data());
      utf8.resize(utf8.size() * 2);
      out = utf8.data() + used;
      outLeft = utf8.size() - used;
      continue;
    }
    failedAt = static_cast<std::size_t>(in - gb18030.data());
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
    return false;
  }
  utf8.resize(static_cast<std::size_t>(out - utf8.data()));
  return true;
}

bool Utf8AsGb18030(std::string_view utf8, std::string& gb18030) {
  iconv_t converter = iconv_open("GB18030", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(utf8.data());  // iconv does not write its input
  std::size_t inLeft = utf8.size();
  gb18030.assign(utf8.size() * 2 + 4, '\0');  // a UTF-8 character of n bytes has at most 2n here
  char* out = gb18030.data();
  std::size_t outLeft = gb18030.size();
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  gb18030.resize(gb18030.size() - outLeft);
  return converted && inLeft == 0;
}

}  // namespace VdvOs
