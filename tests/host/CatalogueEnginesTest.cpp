// Import and export through the command on each record-store engine (PostgreSQL when the test
// script started a server).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "host/RunCommand.h"
#include "support/BackendTest.h"

namespace {

using hosttest::CommandResult;

class CatalogueOnEngine : public vdv_test::BackendTest {
 protected:
  static CommandResult Run(const std::string& uri, std::vector<std::string> args) {
    args.insert(args.begin(), {"--db", uri});
    return hosttest::RunVodiduvor(args);
  }
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = Db().Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_P(CatalogueOnEngine, RoundTripAndRollbackOfABadFile) {
  const std::string uri = Db().Uri();
  const CommandResult init = Run(uri, {"init", "--sample"});
  ASSERT_EQ(init.exitStatus, 0) << init.err;
  const CommandResult first = Run(uri, {"export"});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  ASSERT_EQ(hosttest::LineCount(first.out), 14);

  const std::string bad = File("bad.csv", "Country,Province,City,XjDqy\n中国,新疆,乌鲁木齐,906.7\n中国,北京,北京,x\n");
  const CommandResult refused = Run(uri, {"import", bad});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_EQ(refused.err, bad + ":3:10: XjDqy: \"x\" is not a number\n");
  EXPECT_EQ(Run(uri, {"export"}).out, first.out);

  // Into an empty database of the same engine, through the handbook table this time.
  const std::string exported = File("export.csv", first.out);
  vdv_test::TempDatabase copy(GetParam());
  ASSERT_TRUE(copy.IsReady());
  const CommandResult import = Run(copy.Uri(), {"import", "--source", "1", exported});
  ASSERT_EQ(import.exitStatus, 0) << import.err;
  EXPECT_EQ(Run(copy.Uri(), {"export", "--source", "1"}).out, first.out);
  EXPECT_EQ(hosttest::LineCount(Run(copy.Uri(), {"export", "--source", "0"}).out), 1);
}

// A scheme in capitals (URIs allow any case) names the same database, from --db and from
// $VODIDUVOR_DB, on each engine.
TEST_P(CatalogueOnEngine, ASchemeInCapitalsNamesTheSameDatabase) {
  const std::string uri = Db().Uri();
  ASSERT_EQ(Run(uri, {"init", "--sample"}).exitStatus, 0);
  const CommandResult expected = Run(uri, {"list", "中国"});
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  const std::size_t schemeEnd = uri.find(':');
  ASSERT_NE(schemeEnd, std::string::npos);
  std::string capitals = uri;
  for (std::size_t k = 0; k < schemeEnd; ++k) capitals[k] = static_cast<char>(std::toupper(capitals[k]));
  std::string mixed = uri;
  mixed[0] = static_cast<char>(std::toupper(mixed[0]));
  for (const std::string& written : {capitals, mixed}) {
    SCOPED_TRACE(written);
    const CommandResult fromOption = Run(written, {"list", "中国"});
    EXPECT_EQ(fromOption.exitStatus, 0) << fromOption.err;
    EXPECT_EQ(fromOption.out, expected.out);
    const CommandResult fromEnvironment = hosttest::RunVodiduvor({"list", "中国"}, {{"VODIDUVOR_DB", written}});
    EXPECT_EQ(fromEnvironment.exitStatus, 0) << fromEnvironment.err;
    EXPECT_EQ(fromEnvironment.out, expected.out);
  }
}

// A province deleted in the manager (a scenario script drives it) is listed by restore and comes
// back whole: the export is the same as before the deletion.
TEST_P(CatalogueOnEngine, RestoreBringsBackAProvinceDeletedInTheManager) {
  const std::string uri = Db().Uri();
  ASSERT_EQ(Run(uri, {"init", "--sample"}).exitStatus, 0);
  ASSERT_EQ(Run(uri, {"restore"}).out, "");
  const CommandResult before = Run(uri, {"export"});
  const std::string script = File("delete.txt",
                                  "call ShowWeatherDlgById 1\n"
                                  "select /中国/广东\n"
                                  "answer OK\n"
                                  "click 5016\n"
                                  "click 2\n");
  const CommandResult deleted = Run(uri, {"run", script});
  ASSERT_EQ(deleted.exitStatus, 0) << deleted.out << deleted.err;
  ASSERT_NE(deleted.out.find("\"删除成功！\""), std::string::npos) << deleted.out;
  EXPECT_EQ(hosttest::LineCount(Run(uri, {"export"}).out), hosttest::LineCount(before.out) - 2);

  const CommandResult listed = Run(uri, {"restore"});
  ASSERT_EQ(listed.exitStatus, 0) << listed.err;
  ASSERT_EQ(hosttest::LineCount(listed.out), 1) << listed.out;
  const std::string id = listed.out.substr(0, listed.out.find('\t'));
  EXPECT_NE(listed.out.find("\tprovince\t中国/广东\t2 cities\n"), std::string::npos) << listed.out;
  const CommandResult json = Run(uri, {"restore", "--json"});
  EXPECT_EQ(json.out.rfind("[{\"ID\":" + id + ",\"DeletedAt\":\"", 0), 0u) << json.out;

  const CommandResult restored = Run(uri, {"restore", id});
  ASSERT_EQ(restored.exitStatus, 0) << restored.err;
  EXPECT_EQ(restored.out.rfind("restored the province 中国/广东 with 2 cities (deleted ", 0), 0u) << restored.out;
  EXPECT_EQ(Run(uri, {"export"}).out, before.out);
  EXPECT_EQ(Run(uri, {"restore"}).out, "");

  const CommandResult again = Run(uri, {"restore", id});
  EXPECT_EQ(again.exitStatus, 2);
  EXPECT_EQ(again.err, "vodiduvor: no deletion has the id " + id + " (vodiduvor restore lists those that can be restored)\n");
}

// show hands on where the row comes from and the station's details; a user's change is marked,
// and revert gives the station its code values back.
TEST_P(CatalogueOnEngine, ShowSaysWhereTheValuesComeFromAndRevertRestoresTheCodes) {
  const std::string uri = Db().Uri();
  const std::string national = std::string(VDV_BINARY_DIR) + "/share/vodiduvor/design-code-stations.csv";
  ASSERT_EQ(Run(uri, {"init", "--catalogue", national}).exitStatus, 0);
  auto show = [&] {
    const CommandResult shown = Run(uri, {"show", "--names", "中国", "河北", "廊坊（霸州）"});
    EXPECT_EQ(shown.exitStatus, 0) << shown.err;
    return shown.out;
  };
  const std::string before = show();
  for (const char* field : {"\"SourceTitle\":\"民用建筑供暖通风与空气调节设计规范\"", "\"SourceEdition\":\"GB 50736-2012\"",
                            "\"StatisticsPeriod\":\"1971-2000\"", "\"StationId\":54518", "\"StationName\":\"霸州\"",
                            "\"UserChanged\":false", "\"UserChangedAt\":null", "\"StationElevationM\":9.0",
                            "\"StationExtremeMinC\":-21.5", "\"StationMaxFrostDepthCm\":67.0",
                            "\"StationWinterSunshinePct\":57.0"})
    EXPECT_NE(before.find(field), std::string::npos) << field << " in " << before;

  const std::string changed = File("changed.csv", "Country,Province,City,XjKtSwGqWd\n中国,河北,廊坊（霸州）,35.5\n");
  ASSERT_EQ(Run(uri, {"import", changed}).exitStatus, 0);
  const std::string after = show();
  EXPECT_NE(after.find("\"XjKtSwGqWd\":35.5"), std::string::npos) << after;
  EXPECT_NE(after.find("\"UserChanged\":true,\"UserChangedAt\":\"20"), std::string::npos) << after;

  const CommandResult reverted = Run(uri, {"revert", "--names", "中国", "河北", "廊坊（霸州）"});
  ASSERT_EQ(reverted.exitStatus, 0) << reverted.err;
  EXPECT_EQ(reverted.out, "中国/河北/廊坊（霸州）: the design-code row holds the values of GB 50736-2012 again (station 54518 霸州, 1971-2000)\n");
  EXPECT_EQ(show(), before);

  ASSERT_EQ(Run(uri, {"import", File("abroad.csv", "Country,Province,City,DjDqy\n德国,巴伐利亚,慕尼黑,955\n")}).exitStatus, 0);
  const CommandResult abroad = Run(uri, {"revert", "--names", "德国", "巴伐利亚", "慕尼黑"});
  EXPECT_EQ(abroad.exitStatus, 2);
  EXPECT_EQ(abroad.err, "vodiduvor: 德国/巴伐利亚/慕尼黑 is not a station of the national design code GB 50736-2012: there are no code values to restore\n");
}

VDV_INSTANTIATE_BACKENDS(CatalogueOnEngine);

#ifdef _WIN32
// On Windows the engine is installed with the module and loads the libpq.dll a user provides;
// where there is none, a PostgreSQL database is refused with what to provide, and SQLite works on.
TEST(PostgreSQLOnWindows, WithoutLibpqTheDatabaseIsRefusedNamingTheLibraryToProvide) {
  const CommandResult refused = hosttest::RunVodiduvor({"list", "--db", "postgresql://127.0.0.1:1/weather", "中国"});
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.err.find("the PostgreSQL engine vodiduvor-ostrelpq.dll cannot be loaded"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("libpq.dll"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.err.find("install the package"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}
#endif

}  // namespace
