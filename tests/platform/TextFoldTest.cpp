// Text as searches compare it: folding, pinyin, and how a name matches what was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "textfold/TextFold.h"
#include "textfold/TextSearch.h"

namespace {

using textfold::NameMatch;

TEST(TextFold, FoldsCaseAndAccentsBeyondLatinOne) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"BEIJING", "beijing"},
      {"ΑΘΗΝΑ", "αθηνα"},
      {"Αθήνα", "αθηνα"},
      {"Việt Nam", "viet nam"},
      {"Côte d'Ivoire", "cote d'ivoire"},
      {"Straße", "strasse"},
      {"Łódź", "lodz"},
      {"İstanbul", "istanbul"},
      {"ＢＥＩＪＩＮＧ１２", "beijing12"},  // fullwidth forms
      {"北京", "北京"},
      {"城市1234", "城市1234"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(textfold::FoldCase(c.text), c.folded) << c.text;
  // A byte that is not UTF-8 is not lost silently into another letter.
  EXPECT_EQ(textfold::FoldCase("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(TextFold, EachHanCharacterHasItsReadingsOnce) {
  EXPECT_EQ(textfold::HanReadings(U'北'), std::vector<std::string>{"bei"});
  // 长 is zhang in the common reading, chang in names; 重 zhong and chong.
  EXPECT_EQ(textfold::HanReadings(U'长'), (std::vector<std::string>{"zhang", "chang"}));
  EXPECT_EQ(textfold::HanReadings(U'重'), (std::vector<std::string>{"zhong", "chong"}));
  EXPECT_EQ(&textfold::HanReadings(U'北'), &textfold::HanReadings(U'北')) << "kept where they are";
  EXPECT_TRUE(textfold::HanReadings(U'a').empty());
  EXPECT_TRUE(textfold::HanReadings(U'（').empty());
  EXPECT_TRUE(textfold::IsHan(U'北'));
  EXPECT_FALSE(textfold::IsHan(U'ü'));
}

TEST(TextSearch, NamesMatchWhatPeopleType) {
  struct Case {
    const char* name;
    const char* typed;
    NameMatch match;
  };
  const Case cases[] = {
      {"北京", "北京", NameMatch::Whole},
      {"北京西", "北京", NameMatch::Start},
      {"东北京", "北京", NameMatch::Part},
      // Pinyin, whole, from a syllable, with blanks and in any case, and the initials.
      {"北京", "beijing", NameMatch::Whole},
      {"北京", "BEIJING", NameMatch::Whole},
      {"北京", "Bei Jing", NameMatch::Whole},
      {"北京", "beij", NameMatch::Start},
      {"北京", "jing", NameMatch::Part},
      {"北京", "bj", NameMatch::Whole},
      {"北京", "eijing", NameMatch::None},  // not from the start of a syllable
      {"长沙（马坡岭）", "changsha", NameMatch::Start},
      {"长沙（马坡岭）", "mapoling", NameMatch::Part},
      {"重庆", "chongqing", NameMatch::Whole},
      {"城市1234", "cs1234", NameMatch::Whole},
      {"西安", "xi'an", NameMatch::Whole},
      {"城市1234", "chengshi12", NameMatch::Start},
      {"Ürümqi 乌鲁木齐", "wulumuqi", NameMatch::Part},
      {"Ürümqi 乌鲁木齐", "urumqiwulu", NameMatch::Start},
      {"长春", "changchun", NameMatch::Whole},
      {"长春", "cc", NameMatch::Whole},
      {"长春", "zc", NameMatch::Whole},
      // Case and accents beyond ASCII.
      {"ΑΘΗΝΑ", "αθηνα", NameMatch::Whole},
      {"Việt Nam", "viet", NameMatch::Start},
      {"Côte d'Ivoire", "COTE", NameMatch::Start},
      {"Abidjan", "DJA", NameMatch::Part},
      // Pinyin is only for Han names and Latin text.
      {"Abidjan", "bj", NameMatch::None},
      {"北京", "北j", NameMatch::None},
      {"北京", "", NameMatch::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textfold::MatchName(c.name, textfold::SearchText(c.typed)), c.match) << c.name << " / " << c.typed;
  }
}

TEST(TextSearch, TheLatinFormIsLettersAndDigitsWithoutBlanks) {
  EXPECT_EQ(textfold::SearchText("Bei Jing").Latin(), "beijing");
  EXPECT_EQ(textfold::SearchText("cs 12").Latin(), "cs12");
  EXPECT_EQ(textfold::SearchText("1234").Latin(), "");  // no letter
  EXPECT_EQ(textfold::SearchText("xi'an").Latin(), "xian");
  EXPECT_EQ(textfold::SearchText("Bei-Jing").Latin(), "beijing");
  EXPECT_EQ(textfold::SearchText("-x").Latin(), "");
  EXPECT_EQ(textfold::SearchText("xi' ").Latin(), "");
  EXPECT_EQ(textfold::SearchText("d.iv").Latin(), "");
  EXPECT_EQ(textfold::SearchText("北京").Latin(), "");
  EXPECT_TRUE(textfold::SearchText("\xCC\x81").Empty());  // a combining mark alone folds to nothing
}

// A list keeps what it worked out by place: a place that holds another name since is worked out
// anew, not answered for the name it held.
TEST(TextSearch, AListNoticesAPlaceWhoseNameChanged) {
  textfold::NameList list;
  const textfold::SearchText bj("bj");
  EXPECT_EQ(list.Match(0, "北京", bj), NameMatch::Whole);
  EXPECT_EQ(list.Match(1, "南京", bj), NameMatch::None);
  EXPECT_EQ(list.Match(0, "南京", bj), NameMatch::None);
  EXPECT_EQ(list.Match(1, "北京", bj), NameMatch::Whole);
  EXPECT_EQ(list.Match(7, "重庆", textfold::SearchText("cq")), NameMatch::Whole);
  EXPECT_EQ(list.Match(7, "Abidjan", textfold::SearchText("ABI")), NameMatch::Start);
}

// A name of more parts than a name usually has (24 Han characters and words between) is matched
// by its pinyin as a short one is.
TEST(TextSearch, ANameOfManyPartsMatchesByItsPinyin) {
  std::string longName;
  for (int k = 0; k < 12; ++k) longName += "北京" + std::string(k % 3 == 0 ? " x7 " : "");
  EXPECT_EQ(textfold::MatchName(longName, textfold::SearchText("bjx7bjbjbj")), NameMatch::Start);
  EXPECT_EQ(textfold::MatchName(longName, textfold::SearchText("jingbeijingx7")), NameMatch::Part);
  EXPECT_EQ(textfold::MatchName(longName, textfold::SearchText("bjx8")), NameMatch::None);
  textfold::NameList list;
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(list.Match(0, longName, textfold::SearchText("beijingx7beijing")), NameMatch::Start) << "pass " << pass;
}

// A list answers as MatchName does in its first pass (which keeps nothing), in the passes that
// read what it kept, and after its places took other names pass after pass, so that what it had
// kept for the old names is thrown away and its blocks written anew.
TEST(TextSearch, AListAnswersAsMatchNameWhateverItKept) {
  std::vector<std::string> names = {"北京", "长沙（马坡岭）", "城市1234", "ＣＨＥＮＧ市１２", "Ürümqi 乌鲁木齐",
                                    "Abidjan", "重庆", "西安", "〇城", "东北京", "BEI京x2Y", "ab12cd 北-7"};
  std::string longName;  // more parts than a name usually has
  for (int k = 0; k < 12; ++k) longName += "北京" + std::string(k % 3 == 0 ? " x7 " : "");
  names.push_back(longName);
  const char* const typed[] = {"bj", "beijing", "jing", "cs1234", "chengshi12", "cheng", "mapoling", "wulumuqi",
                               "cq", "xian", "abi", "城", "bjx7bjbjbj", "jingbeijingx7", "beijingx2y", "jx2", "abcdb7", "cdbei"};
  textfold::NameList list;
  for (int pass = 0; pass < 60; ++pass) {
    for (const char* text : typed) {
      const textfold::SearchText searched(text);
      textfold::NameList firstPass;
      for (std::size_t i = 0; i < names.size(); ++i) {
        const NameMatch expected = textfold::MatchName(names[i], searched);
        ASSERT_EQ(firstPass.Match(i, names[i], searched), expected) << "first pass: " << names[i] << " / " << text;
        ASSERT_EQ(list.Match(i, names[i], searched), expected)
            << "pass " << pass << ", place " << i << ": " << names[i] << " / " << text;
      }
    }
    // Every place holds another name in the next pass, now and then a longer one.
    std::rotate(names.begin(), names.begin() + 1, names.end());
    if (pass % 10 == 9) names.back() += "北";
  }
}

}  // namespace
