#include "host/TextEncoding.h"

#include <gtest/gtest.h>

#include "records/TextEncodingScan.h"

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

TEST(DecodeText, TellsUtf8FromGb18030AndSaysWhereNeitherFits) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    host::TextEncoding encoding;
    std::string utf8OrPlace;  // the text, or the start of the error
  };
  const Case cases[] = {
      {"utf-8", "中国,北京\n", true, host::TextEncoding::Utf8, "中国,北京\n"},
      {"utf-8 with byte-order mark", "\xEF\xBB\xBF" "City\n", true, host::TextEncoding::Utf8, "City\n"},
      // "北京,中国" in GBK, which GB18030 contains.
      {"gbk", "\xB1\xB1\xBE\xA9,\xD6\xD0\xB9\xFA", true, host::TextEncoding::Gb18030, "北京,中国"},
      // U+9FA6 and U+20000 are not in GBK: four bytes each in GB18030.
      {"gb18030 four-byte characters", "\x82\x35\x8F\x33,\x95\x32\x82\x36\n", true, host::TextEncoding::Gb18030,
       "\xE9\xBE\xA6,\xF0\xA0\x80\x80\n"},
      {"gb18030 lead byte cut off at the end", "a,b\n\xB1\xB1\xBE", false, host::TextEncoding::Utf8,
       "line 2, column 2: the byte 0xBE"},
      {"neither, on the second line", "City\nok\xFF\xFE\n", false, host::TextEncoding::Utf8,
       "line 2, column 3: the byte 0xFF is neither UTF-8 nor GB18030"},
  };
  for (const Case& c : cases) {
    host::DecodedText decoded;
    std::string error;
    EXPECT_EQ(host::DecodeText(c.bytes, decoded, error), c.ok) << c.name << ": " << error;
    if (c.ok) {
      EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
      EXPECT_EQ(decoded.utf8, c.utf8OrPlace) << c.name;
    } else {
      EXPECT_EQ(error.rfind(c.utf8OrPlace, 0), 0u) << c.name << ": " << error;
    }
  }
}

TEST(DecodeText, AFileThatIsUtf8ExceptSomeLinesIsRefusedAtTheFirstOfThem) {
  // Line 3 is "日本,东京" in GBK; the other lines are UTF-8 with Chinese text.
  const std::string mixed = "Country,City\n中国,北京\n\xC8\xD5\xB1\xBE,\xB6\xAB\xBE\xA9\n中国,上海\n\xC8\xD5\xB1\xBE,x\n";
  host::DecodedText decoded;
  std::string error;
  ASSERT_FALSE(host::DecodeText(mixed, decoded, error));
  EXPECT_EQ(error.rfind("line 3, column 1: the byte 0xC8 is not UTF-8, while line 2 is UTF-8 text", 0), 0u) << error;

  // The same with the UTF-8 line after the GBK one, and the bad byte inside the line.
  const std::string later = "Country,City\nab,\xC8\xD5\n中国,北京\n";
  ASSERT_FALSE(host::DecodeText(later, decoded, error));
  EXPECT_EQ(error.rfind("line 2, column 4: the byte 0xC8 is not UTF-8, while line 3 is UTF-8 text", 0), 0u) << error;

  // A file with no UTF-8 line beyond ASCII is GB18030, even where some line reads as UTF-8 only
  // by accident of its bytes: here none does, and the whole converts.
  const std::string gbkOnly = "Country,City\n\xC8\xD5\xB1\xBE,\xB6\xAB\xBE\xA9\nplain,ascii\n";
  ASSERT_TRUE(host::DecodeText(gbkOnly, decoded, error)) << error;
  EXPECT_EQ(decoded.encoding, host::TextEncoding::Gb18030);
  EXPECT_EQ(decoded.utf8, "Country,City\n日本,东京\nplain,ascii\n");
}

// The bytes within lines count too: text that is UTF-8 but for some bytes is UTF-8 with errors,
// refused at the first of them, while GB18030 text, which reads as a UTF-8 character only by
// accident here and there, still converts.
TEST(DecodeText, TextThatIsUtf8ButForSomeBytesIsRefusedAtTheFirstOfThem) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* place;  // the start of the error, or "" when it is GB18030
  };
  const Case cases[] = {
      {"a Latin-1 byte in a UTF-8 line", "City\n中国,北京,Caf\xE9s\n", "line 2, column 10: the byte 0xE9 is not UTF-8, "
                                                                        "while the rest of the text is (4 UTF-8 characters"},
      {"UTF-8 Chinese and a Latin-1 name on every line", "中国,M\xFCnchen\n中国,K\xF6ln\n",
       "line 1, column 5: the byte 0xFC is not UTF-8, while the rest"},
      // 中国 in GBK holds no UTF-8 character, 太原 (CC AB D4 AD) reads as two: bytes that are not
      // UTF-8 still outnumber them.
      {"gbk with characters that read as UTF-8", "\xD6\xD0\xB9\xFA,\xCC\xAB\xD4\xAD,\xB1\xB1\xBE\xA9\n", ""},
  };
  for (const Case& c : cases) {
    host::DecodedText decoded;
    std::string error;
    const bool ok = host::DecodeText(c.bytes, decoded, error);
    if (c.place[0] == 0) {
      EXPECT_TRUE(ok) << c.name << ": " << error;
      EXPECT_EQ(decoded.encoding, host::TextEncoding::Gb18030) << c.name;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(error.rfind(c.place, 0), 0u) << c.name << ": " << error;
    }
  }
}

TEST(DecodeText, ConvertsLongGb18030TextWhole) {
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

// The bytes of a file come in pieces that may cut a character or a line anywhere: the encoding,
// the refusal and its place, and the text are those of the whole file decoded at once.
TEST(TextEncodingScan, DecidesAndDecodesAsTheWholeTextWhateverPiecesTheBytesArriveIn) {
  const std::string texts[] = {
      "\xEF\xBB\xBF" "Country,City\r\n中国,北京\r\n",
      "Country,City\n\xC8\xD5\xB1\xBE,\xB6\xAB\xBE\xA9\nplain,ascii\n\x82\x35\x8F\x33",  // GB18030
      "Country,City\n中国,北京\n\xC8\xD5\xB1\xBE,x\n",        // UTF-8, then a GBK line
      "Country,City\nab,\xC8\xD5\n中国,北京\n",                 // the UTF-8 line after the GBK one
      "City\nok\xFF\xFE\n",                                      // neither
      "a,b\n\xB1\xB1\xBE",                                       // a GB18030 character cut off at the end
      "\xEF\xBB",                                                // the start of a mark only
      "City\n中国,北京,Caf\xE9s\nx,\xE9\n",                          // UTF-8 but for two bytes
  };
  for (const std::string& text : texts) {
    host::DecodedText whole;
    host::TextDecodeError wholeError;
    const bool wholeDecodes = host::DecodeText(text, whole, wholeError);
    for (std::size_t size : {1, 2, 3, 5}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << size << " bytes of " << ::testing::PrintToString(text));
      Quelmor::TextEncodingScan scan;
      for (std::size_t at = 0; at < text.size(); at += size) scan.Feed(std::string_view(text).substr(at, size));
      Quelmor::TextEncoding encoding = Quelmor::TextEncoding::Utf8;
      Quelmor::TextDecodeError error;
      ASSERT_EQ(scan.Finish(encoding, error), wholeDecodes);
      if (!wholeDecodes) {
        EXPECT_EQ(error.Text(), wholeError.Text());
        continue;
      }
      EXPECT_EQ(encoding, whole.encoding);
      Quelmor::TextDecoder decoder(encoding);
      std::string utf8;
      for (std::size_t at = 0; at < text.size(); at += size)
        EXPECT_TRUE(decoder.Decode(std::string_view(text).substr(at, size), utf8));
      EXPECT_TRUE(decoder.Finish(utf8));
      EXPECT_EQ(utf8, whole.utf8);
    }
  }
}

}  // namespace
