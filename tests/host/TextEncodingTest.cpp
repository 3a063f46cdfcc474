#include "host/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Validation, AcceptsWellFormedAndRefusesMalformedSequences) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"ascii", "abc,123", true},
      {"chinese", "中国,北京", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"empty", "", true},
      {"lone continuation", "\x80", false},
      {"truncated three-byte", "\xE4\xB8", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"gbk bytes", "\xB1\xB1\xBE\xA9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(DecodeText, TellsUtf8FromGbkAndRefusesNeither) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    host::TextEncoding encoding;
    std::string utf8;
  };
  const Case cases[] = {
      {"utf-8", "中国,北京\n", true, host::TextEncoding::Utf8, "中国,北京\n"},
      {"utf-8 with byte-order mark", "\xEF\xBB\xBF" "City\n", true, host::TextEncoding::Utf8, "City\n"},
      // "北京,中国" in GBK.
      {"gbk", "\xB1\xB1\xBE\xA9,\xD6\xD0\xB9\xFA", true, host::TextEncoding::Gbk, "北京,中国"},
      {"gbk lead byte cut off at the end", "\xB1\xB1\xBE", false, host::TextEncoding::Utf8, ""},
      {"neither", "ok\xFF\xFE", false, host::TextEncoding::Utf8, ""},
  };
  for (const Case& c : cases) {
    host::DecodedText decoded;
    std::string error;
    EXPECT_EQ(host::DecodeText(c.bytes, decoded, error), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
      EXPECT_EQ(decoded.utf8, c.utf8) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

TEST(DecodeText, ConvertsLongGbkTextWhole) {
  std::string gbk, expected;
  for (int k = 0; k < 5000; ++k) {
    gbk += "\xD6\xD0\xB9\xFA,";
    expected += "中国,";
  }
  host::DecodedText decoded;
  std::string error;
  ASSERT_TRUE(host::DecodeText(gbk, decoded, error)) << error;
  EXPECT_EQ(decoded.utf8, expected);
}

}  // namespace
