// Reading a station's annual design days: the .ddy syntax and the days it marks, the .epw header
// and that the hourly lines are never read, and one message naming the line for each bad file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "records/DesignDayFile.h"
#include "records/WeatherFileHeader.h"
#include "records/DesignDayText.h"

namespace {

using Quelmor::DesignDay;
using Quelmor::DesignDayFile;
using Quelmor::DesignDayFileError;
using Quelmor::DesignDayFileKind;
using Quelmor::DesignDayKind;
using ddytest::Day;
using ddytest::DayText;
using ddytest::Fixture;

const DesignDay* FindDay(const DesignDayFile& file, DesignDayKind kind, double percentile) {
  for (const DesignDay& day : file.days)
    if (day.kind == kind && day.percentile == percentile) return &day;
  return nullptr;
}

const std::string kLocation = ddytest::Location();

TEST(DesignDayFile, ReadsTheLocationAndTheAnnualDaysOfADesignDayFile) {
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ReadDesignDayFile(Fixture("chicago-ohare.ddy"), file, error)) << error.Text();
  EXPECT_EQ(file.kind, DesignDayFileKind::DesignDays);
  EXPECT_EQ(file.location.name, "Chicago Ohare Intl Ap_IL_USA Design_Conditions");
  EXPECT_EQ(file.location.country, "USA");
  EXPECT_EQ(file.location.province, "IL");
  EXPECT_EQ(file.location.city, "Chicago Ohare Intl Ap");
  EXPECT_DOUBLE_EQ(file.location.latitude, 41.98);
  EXPECT_DOUBLE_EQ(file.location.longitude, -87.92);
  ASSERT_TRUE(file.location.elevation);
  EXPECT_DOUBLE_EQ(*file.location.elevation, 201.0);
  // Two heating, three dry-bulb and three wet-bulb days; humidification, wind and monthly days are
  // not read.
  ASSERT_EQ(file.days.size(), 8u);

  const DesignDay* heating = FindDay(file, DesignDayKind::HeatingDryBulb, 99.6);
  ASSERT_NE(heating, nullptr);
  EXPECT_EQ(heating->name, "Chicago Ohare Intl Ap Ann Htg 99.6% Condns DB");
  EXPECT_EQ(heating->line, 15u);
  EXPECT_DOUBLE_EQ(*heating->dryBulb.value, -20.0);
  EXPECT_EQ(heating->dryBulb.line, 18u);  // the field's own line, past the comment lines
  EXPECT_DOUBLE_EQ(*heating->pressure.value, 98934.0);  // "98934." as the files write it
  EXPECT_DOUBLE_EQ(*heating->windSpeed.value, 4.9);

  const DesignDay* cooling = FindDay(file, DesignDayKind::CoolingDryBulb, 0.4);  // ".4%"
  ASSERT_NE(cooling, nullptr);
  EXPECT_DOUBLE_EQ(*cooling->dryBulb.value, 33.3);
  EXPECT_DOUBLE_EQ(*cooling->dryBulbRange.value, 10.5);
  EXPECT_DOUBLE_EQ(*cooling->wetBulb.value, 23.7);

  const DesignDay* wet = FindDay(file, DesignDayKind::CoolingWetBulb, 1.0);
  ASSERT_NE(wet, nullptr);
  EXPECT_DOUBLE_EQ(*wet->wetBulb.value, 24.0);
  EXPECT_DOUBLE_EQ(*wet->dryBulb.value, 29.6);
  EXPECT_NE(FindDay(file, DesignDayKind::CoolingWetBulb, 2.0), nullptr);
}

TEST(DesignDayFile, ReadsFilesWithCrLfUpperCaseClassesAndASouthernStation) {
  DesignDayFile sydney, reykjavik;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ReadDesignDayFile(Fixture("sydney-airport.ddy"), sydney, error)) << error.Text();
  EXPECT_DOUBLE_EQ(sydney.location.latitude, -33.95);
  EXPECT_DOUBLE_EQ(sydney.location.longitude, 151.17);
  EXPECT_EQ(sydney.location.city, "Sydney Intl Airport");
  EXPECT_EQ(sydney.location.province, "NSW");
  EXPECT_EQ(sydney.days.size(), 8u);

  ASSERT_TRUE(Quelmor::ReadDesignDayFile(Fixture("reykjavik.ddy"), reykjavik, error)) << error.Text();
  EXPECT_EQ(reykjavik.location.country, "ISL");
  EXPECT_EQ(reykjavik.location.province, "");  // the name gives no province
  EXPECT_EQ(reykjavik.location.city, "Reykjavik");
  EXPECT_EQ(reykjavik.days.size(), 5u);
  EXPECT_EQ(FindDay(reykjavik, DesignDayKind::CoolingWetBulb, 0.4), nullptr);
}

TEST(DesignDayFile, CommentsLineBreaksAndNamesThatHoldTheMarkerWords) {
  // A comment may hold ',' and ';'; a BOM and blanks around fields are nothing; "Ann" in a
  // station's name ("Ann Arbor") is not the annual marker.
  const std::string text = "\xEF\xBB\xBF! a comment, with; separators\n" + kLocation +
                           "SizingPeriod:DesignDay, ! the name follows; it is on the next line\n"
                           "  Ann Arbor Municipal Ap Ann Htg 99% Condns DB,\n"
                           "  1, 21, WinterDesignDay, -18.8, 0.0, DefaultMultipliers, , Wetbulb, -18.8, , , , ,\n"
                           "  98900., 4.5, 270, No, No, No, ASHRAEClearSky, , , , , 0.00;\n";
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ParseDesignDays(text, file, error)) << error.Text();
  ASSERT_EQ(file.days.size(), 1u);
  EXPECT_EQ(file.days[0].kind, DesignDayKind::HeatingDryBulb);
  EXPECT_EQ(file.days[0].percentile, 99.0);
  EXPECT_EQ(file.days[0].name, "Ann Arbor Municipal Ap Ann Htg 99% Condns DB");
  EXPECT_EQ(file.days[0].line, 5u);
  EXPECT_DOUBLE_EQ(*file.days[0].dryBulb.value, -18.8);
  EXPECT_EQ(file.location.city, "Chicago Ohare Intl Ap");
}

TEST(DesignDayFile, SplitsTheLocationNameFromTheRight) {
  struct Case {
    const char* name;
    const char* country;
    const char* province;
    const char* city;
  };
  const Case cases[] = {
      {"Chicago Ohare Intl Ap_IL_USA Design_Conditions", "USA", "IL", "Chicago Ohare Intl Ap"},
      {"Chicago Ohare Intl Ap_IL_USA", "USA", "IL", "Chicago Ohare Intl Ap"},
      {"Sao_Paulo_SP_BRA", "BRA", "SP", "Sao_Paulo"},  // an '_' of the city stays in the city
      {"Reykjavik_ISL design_conditions", "ISL", "", "Reykjavik"},
      {"Somewhere", "", "", "Somewhere"},
      // Each part trimmed as the city editor trims a typed name: every blank CString::Trim drops.
      {"Xian \f_ Shaanxi\v_CHN\f", "CHN", "Shaanxi", "Xian"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("Site:Location, ") + c.name + ", 1, 2, 0, 10;\n" +
                             Day("X Ann Clg .4% Condns DB=>MWB");
    DesignDayFile file;
    DesignDayFileError error;
    ASSERT_TRUE(Quelmor::ParseDesignDays(text, file, error)) << c.name << ": " << error.Text();
    EXPECT_EQ(file.location.country, c.country) << c.name;
    EXPECT_EQ(file.location.province, c.province) << c.name;
    EXPECT_EQ(file.location.city, c.city) << c.name;
  }
}

TEST(DesignDayFile, ABadDesignDayFileGetsOneMessageNamingItsLine) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    const char* says;
  };
  const Case cases[] = {
      {"no location", Day("X Ann Clg .4% Condns DB=>MWB"), 0, "the file has no location (Site:Location)"},
      {"no design day", kLocation, 0, "the file has no design days (SizingPeriod:DesignDay)"},
      {"no annual day", kLocation + Day("X Jul .4% Condns DB=>MCWB"), 0, "none of its 1 design days is an annual"},
      {"no ';'", kLocation + "SizingPeriod:DesignDay,\n  X Ann Clg 1% Condns DB=>MWB,\n  7, 21\n", 4,
       "\"SizingPeriod:DesignDay\": the object does not end with ';'"},
      {"a number that does not read", kLocation + DayText{"X Ann Clg 1% Condns DB=>MWB", "3x.3"}.Text(), 7,
       "design day \"X Ann Clg 1% Condns DB=>MWB\": Maximum Dry-Bulb Temperature \"3x.3\" is not a number"},
      {"a pressure that does not read", kLocation + DayText{"X Ann Clg 1% Condns DB=>MWB", "31.6", "10.5", "Wetbulb", "23.0", "98934 Pa"}.Text(), 9,
       "Barometric Pressure \"98934 Pa\" is not a number"},
      {"an unknown percentile", kLocation + "\n" + Day("X Ann Clg 5% Condns DB=>MWB"), 6,
       "the percentile 5 % is none of the design tables' cooling percentiles (0.4 %, 1 %, 2 %)"},
      {"an unknown heating percentile", kLocation + Day("X Ann Htg 97.5% Condns DB"), 5, "heating percentiles (99.6 %, 99 %)"},
      {"a percentile that does not read", kLocation + Day("X Ann Clg hot% Condns DB=>MWB"), 5, "\"hot%\" is not a percentile"},
      {"two days of one kind", kLocation + Day("X Ann Clg 1% Condns DB=>MWB") + Day("Y Ann Clg 1% Condns DB=>MWB"), 11,
       "a second 1 % cooling dry-bulb design day; the first is at line 4"},
      {"two locations", kLocation + kLocation, 4, "a second location; the first is at line 1"},
      {"a location without latitude", "Site:Location, Here_P_C, , -87.92, -6, 201;\n", 1, "the location has no Latitude"},
      {"a NUL byte", kLocation + std::string("! \0\n", 4), 4, "NUL byte"},
      {"an older layout", kLocation + "SizingPeriod:DesignDay, X Ann Clg 1% Condns DB=>MWB, 31.6, 10.5, 23.0, 98934, 5.2, 230;\n", 4,
       "field 4 is \"23.0\", not a Day Type: the fields are not where a design day has them"},
      {"a decimal comma", kLocation + DayText{"X Ann Clg 1% Condns DB=>MWB", "33,3"}.Text(), 7,
       "field 7 is \"10.5\", not a Dry-Bulb Temperature Range Modifier Type"},
  };
  for (const Case& c : cases) {
    DesignDayFile file;
    DesignDayFileError error;
    EXPECT_FALSE(Quelmor::ParseDesignDays(c.text, file, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.Text();
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << c.what << ": " << error.Text();
    EXPECT_EQ(error.Text().find('\n'), std::string::npos) << c.what;
  }
}

TEST(DesignDayFile, ReadsTheHeaderOfAWeatherFile) {
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ReadDesignDayFile(Fixture("chicago-ohare.epw"), file, error)) << error.Text();
  EXPECT_EQ(file.kind, DesignDayFileKind::WeatherFileHeader);
  EXPECT_EQ(file.location.city, "Chicago Ohare Intl Ap");
  EXPECT_EQ(file.location.province, "IL");
  EXPECT_EQ(file.location.country, "USA");
  EXPECT_DOUBLE_EQ(file.location.latitude, 41.98);
  EXPECT_DOUBLE_EQ(file.location.longitude, -87.92);
  EXPECT_DOUBLE_EQ(*file.location.elevation, 201.0);
  ASSERT_EQ(file.days.size(), 8u);

  const DesignDay* heating99 = FindDay(file, DesignDayKind::HeatingDryBulb, 99.0);
  ASSERT_NE(heating99, nullptr);
  EXPECT_DOUBLE_EQ(*heating99->dryBulb.value, -16.6);
  EXPECT_DOUBLE_EQ(*heating99->windSpeed.value, 4.9);  // coincident with the 99.6 % dry bulb
  EXPECT_FALSE(heating99->pressure.value);
  const DesignDay* dry2 = FindDay(file, DesignDayKind::CoolingDryBulb, 2.0);
  ASSERT_NE(dry2, nullptr);
  EXPECT_DOUBLE_EQ(*dry2->dryBulb.value, 30.0);
  EXPECT_DOUBLE_EQ(*dry2->wetBulb.value, 22.1);
  EXPECT_DOUBLE_EQ(*dry2->dryBulbRange.value, 10.5);  // the hottest month's range
  EXPECT_DOUBLE_EQ(*dry2->windSpeed.value, 5.2);
  const DesignDay* wet04 = FindDay(file, DesignDayKind::CoolingWetBulb, 0.4);
  ASSERT_NE(wet04, nullptr);
  EXPECT_DOUBLE_EQ(*wet04->wetBulb.value, 25.1);
  EXPECT_DOUBLE_EQ(*wet04->dryBulb.value, 31.2);
}

// Serves a weather file's header and then its 8,760 hourly lines, one line per refill, and counts
// the lines a reader took.
class WeatherFileStream : public std::streambuf {
 public:
  explicit WeatherFileStream(std::string header) {
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) m_header.push_back(line + "\n");
  }
  int LinesTaken() const { return m_taken; }
  int HeaderLines() const { return static_cast<int>(m_header.size()); }

 protected:
  int_type underflow() override {
    if (m_taken >= HeaderLines() + 8760) return traits_type::eof();
    m_line = m_taken < HeaderLines() ? m_header[static_cast<std::size_t>(m_taken)]
                                     : "1986,1,1," + std::to_string(m_taken % 24 + 1) + ",0,test,-6.1,-8.9,81,99300\n";
    ++m_taken;
    setg(m_line.data(), m_line.data(), m_line.data() + m_line.size());
    return traits_type::to_int_type(m_line[0]);
  }

 private:
  std::vector<std::string> m_header;
  std::string m_line;
  int m_taken = 0;
};

TEST(DesignDayFile, StopsAfterTheHeaderAndNeverReadsTheHourlyLines) {
  std::ifstream fixture(Fixture("chicago-ohare.epw"));
  std::string header, line;
  for (int k = 0; k < 8 && std::getline(fixture, line); ++k) header += line + "\n";
  ASSERT_EQ(line.rfind("DATA PERIODS,", 0), 0u);

  WeatherFileStream withDataPeriods(header);
  std::istream in(&withDataPeriods);
  DesignDayFile file;
  DesignDayFileError error;
  ASSERT_TRUE(Quelmor::ParseWeatherFileHeader(in, file, error)) << error.Text();
  EXPECT_EQ(withDataPeriods.LinesTaken(), 8);
  EXPECT_EQ(file.days.size(), 8u);

  // Without its DATA PERIODS line the first hourly line ends the header.
  WeatherFileStream withoutDataPeriods(header.substr(0, header.rfind("DATA PERIODS")));
  std::istream in2(&withoutDataPeriods);
  ASSERT_TRUE(Quelmor::ParseWeatherFileHeader(in2, file, error)) << error.Text();
  EXPECT_EQ(withoutDataPeriods.LinesTaken(), 8);
}

TEST(DesignDayFile, ABadWeatherFileHeaderGetsOneMessageNamingItsLine) {
  const std::string location = "LOCATION,Chicago Ohare Intl Ap,IL,USA,TMY3,725300,41.98,-87.92,-6.0,201.0\n";
  const std::string conditions =
      "DESIGN CONDITIONS,1,test,,Heating,1,-20,-16.6,-26.3,0.4,-19.9,-23.6,0.6,-16.3,11.6,-6.7,10.1,-5.5,4.9,270,"
      "Cooling,7,10.5,33.3,23.7,31.6,23,30,22.1,25.1,31.2,24,29.6,23,28.3,5.2,230\n";
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    const char* says;
  };
  const Case cases[] = {
      {"no location line", "DESIGN CONDITIONS,0\n", 1, "the file has no location: a weather file begins with its LOCATION line"},
      {"an empty file", "", 0, "the file is empty"},
      {"no design conditions", location + "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n", 0, "no DESIGN CONDITIONS line"},
      {"design conditions of none", location + "DESIGN CONDITIONS,0\n", 2, "DESIGN CONDITIONS: the line gives no design conditions"},
      {"a latitude that does not read", "LOCATION,Here,P,C,src,1,41.9.8,-87.92,-6,201\n", 1,
       "LOCATION: field 7 (latitude) \"41.9.8\" is not a number"},
      {"a design value that does not read",
       location + "DESIGN CONDITIONS,1,test,,Heating,1,-2O,-16.6,-26.3,0.4,-19.9,-23.6,0.6,-16.3,11.6,-6.7,10.1,-5.5,4.9,270\n", 2,
       "field 7 (heating 99.6 % dry bulb) \"-2O\" is not a number"},
      {"two design conditions lines", location + conditions + conditions, 3, "a second DESIGN CONDITIONS line"},
      {"a binary file", location + std::string(70000, 'x'), 2, "longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    DesignDayFile file;
    DesignDayFileError error;
    EXPECT_FALSE(Quelmor::ParseWeatherFileHeader(in, file, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.Text();
    EXPECT_NE(error.Text().find(c.says), std::string::npos) << c.what << ": " << error.Text();
  }
}

TEST(DesignDayFile, TellsAWeatherFileByItsFirstLineAndRefusesWhatIsNoFile) {
  char pattern[] = "/tmp/vodiduvor-ddy-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ifstream epw(Fixture("chicago-ohare.epw"), std::ios::binary);
  std::ofstream(folder + "/station.txt", std::ios::binary) << epw.rdbuf();

  DesignDayFile file;
  DesignDayFileError error;
  EXPECT_TRUE(Quelmor::ReadDesignDayFile(folder + "/station.txt", file, error)) << error.Text();
  EXPECT_EQ(file.kind, DesignDayFileKind::WeatherFileHeader);
  EXPECT_FALSE(Quelmor::ReadDesignDayFile(folder, file, error));
  EXPECT_EQ(error.message, "is a folder, not a file");
  EXPECT_FALSE(Quelmor::ReadDesignDayFile(folder + "/missing.ddy", file, error));
  EXPECT_EQ(error.message, "cannot open the file");
  std::filesystem::remove_all(folder);
}

}  // namespace
