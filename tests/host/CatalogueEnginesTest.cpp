// Import and export through the command on each record-store engine (PostgreSQL when the test
// script started a server).
#include <gtest/gtest.h>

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

VDV_INSTANTIATE_BACKENDS(CatalogueOnEngine);

}  // namespace
