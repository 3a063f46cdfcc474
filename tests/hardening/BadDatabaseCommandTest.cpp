// Bad databases through the real vodiduvor command: a folder, an empty, truncated or random file,
// a read-only file (permissions and ?mode=ro), a file another process is writing, a missing
// weather table, a column of the wrong type. Each command gives a clear one-line message and a
// status, never crashes or hangs, and loses nothing already stored: the rows are compared before
// and after through a connection of the test's own.

#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HardeningSupport.h"
#include "host/RunCommand.h"

namespace {

namespace fs = std::filesystem;
using hosttest::CommandResult;

constexpr uid_t kNobody = 65534;
constexpr int kHangSeconds = 60;  // a command still running then is a hang

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The command as the unprivileged user runs it. The build folder may lie where that user cannot
// go (a clone in /root, mode 700), so the super-user's tests run a copy of the command and of the
// libraries it loads, made once in a folder everyone may read and removed at exit; the copied
// libraries are found through LD_LIBRARY_PATH, ahead of the build folder's run path.
class UnprivilegedCommand {
 public:
  static const UnprivilegedCommand& Get() {
    static const UnprivilegedCommand command;
    return command;
  }
  ~UnprivilegedCommand() {
    std::error_code ec;
    if (!m_folder.empty()) fs::remove_all(m_folder, ec);
  }
  const std::string& Program() const { return m_program; }
  const std::string& LibraryFolder() const { return m_libraries; }  // empty: the build's run path
  const std::string& Error() const { return m_error; }  // why no copy could be made

 private:
  UnprivilegedCommand() {
    m_program = hosttest::VodiduvorPath();
    if (geteuid() != 0) return;  // no change of user: the build folder is the user's own
    char pattern[] = "/tmp/vodiduvor-unprivileged-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
      m_error = std::string("cannot make a folder for the copy: ") + std::strerror(errno);
      return;
    }
    m_folder = pattern;
    const fs::path built(VDV_BINARY_DIR);
    std::error_code ec;
    fs::create_directory(m_folder / "lib", ec);
    if (!ec) fs::copy_file(built / "bin" / "vodiduvor", m_folder / "vodiduvor", ec);
    for (fs::directory_iterator it(fs::path(VDV_LIBRARY_DIR), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().filename().string().find(".so") == std::string::npos) continue;
      fs::copy(it->path(), m_folder / "lib" / it->path().filename(), fs::copy_options::copy_symlinks, ec);
    }
    if (!ec) {
      const auto readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
      fs::permissions(m_folder, readable, ec);
      if (!ec) fs::permissions(m_folder / "lib", readable, ec);
    }
    if (ec) {
      m_error = "cannot copy the command from " + built.string() + " to " + m_folder.string() + ": " + ec.message();
      return;
    }
    m_program = (m_folder / "vodiduvor").string();
    m_libraries = (m_folder / "lib").string();
  }

  fs::path m_folder;
  std::string m_program;
  std::string m_libraries;
  std::string m_error;
};

// Starts vodiduvor as hosttest::StartVodiduvor does; as the unprivileged user when the test runs
// as the super-user, who may write any file. A child that cannot become that user exits 126; one
// that cannot run the command says why and exits 127.
hosttest::RunningCommand StartAsUnprivileged(const std::vector<std::string>& args) {
  const UnprivilegedCommand& command = UnprivilegedCommand::Get();
  if (!command.Error().empty()) {
    ADD_FAILURE() << command.Error();
    return {};
  }
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const std::string& program = command.Program();
  const pid_t child = fork();
  if (child == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    unsetenv("DISPLAY");
    unsetenv("VODIDUVOR_DB");
    setenv("XDG_DATA_HOME", "/proc/vodiduvor-test-data-home", 1);
    if (!command.LibraryFolder().empty()) setenv("LD_LIBRARY_PATH", command.LibraryFolder().c_str(), 1);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    dprintf(2, "cannot run %s as user %d: %s\n", program.c_str(), static_cast<int>(getuid()), std::strerror(errno));
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  return {child, outPipe[0], errPipe[0]};
}

// Every row of the five tables, read through a read-only connection of the test's own; a table
// that is missing or cannot be read says so.
std::string Rows(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_busy_timeout(db, 10000);
  for (const char* table : {"Country", "Province", "City", "Weather", "WeatherNew"}) {
    rows += std::string("[") + table + "]\n";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, (std::string("select * from ") + table + " order by 1").c_str(), -1, &statement,
                           nullptr) != SQLITE_OK) {
      rows += std::string("cannot read: ") + sqlite3_errmsg(db) + "\n";
      continue;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const unsigned char* text = sqlite3_column_text(statement, c);
        rows += text ? reinterpret_cast<const char*>(text) : "NULL";
        rows += '|';
      }
      rows += '\n';
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// One raw statement on the file, through a connection of the test's own.
void Exec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of the first row of a query on the file; empty when there is none.
std::string Text(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string text;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      if (value) text = reinterpret_cast<const char*>(value);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return text;
}

// Holds the write lock of a database file from a connection of its own, as another program would.
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const fs::path& file) {
    sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    m_locked = sqlite3_exec(m_db, "begin immediate; insert into Country (Name) values ('未提交')", nullptr, nullptr,
                            nullptr) == SQLITE_OK;
  }
  ~WriteLockHolder() {
    sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
  }
  bool IsLocked() const { return m_locked; }

 private:
  sqlite3* m_db = nullptr;
  bool m_locked = false;
};

// What a command gave, for failure output.
std::string Shown(const CommandResult& r) {
  return "status " + std::to_string(r.exitStatus) + "\nstderr: " + r.err + "\nstdout: " + r.out.substr(0, 600);
}

// A failure as the command reports it: status 2 and one line on standard error.
void ExpectOneLineFailure(const CommandResult& r, const std::string& says) {
  EXPECT_EQ(r.exitStatus, 2) << Shown(r);
  EXPECT_EQ(r.err.rfind("vodiduvor: ", 0), 0u) << Shown(r);
  EXPECT_EQ(hosttest::LineCount(r.err), 1) << Shown(r);
  EXPECT_NE(r.err.find(says), std::string::npos) << "expected \"" << says << "\"\n" << Shown(r);
}

class BadDatabaseCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vodiduvor-hardening-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    fs::permissions(m_folder, fs::perms::all);  // the unprivileged user works here too
    // The sample catalogue in both tables, its journal folded in when the command ends.
    WriteAll(m_folder / "copy.txt",
             "call ShowWeatherDlgById 1\nclick 5027\nexpect selected /中国/北京/北京\nclick 1\n");
    WriteAll(m_folder / "more.csv",
             "Country,Province,City,DjDqy\n中国,北京,北京,1000.5\n中国,新省,新城,999.0\n");
    const CommandResult init = Run(Uri("sample.db"), {"init", "--sample"});
    ASSERT_EQ(init.exitStatus, 0) << Shown(init);
    const CommandResult handbook = Run(Uri("sample.db"), {"import", "--source", "1", Sample()});
    ASSERT_EQ(handbook.exitStatus, 0) << Shown(handbook);
    ASSERT_FALSE(fs::exists(m_folder / "sample.db-wal"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  static std::string Sample() { return std::string(VDV_SOURCE_DIR) + "/data/sample-cities.csv"; }
  fs::path Path(const std::string& name) const { return m_folder / name; }
  std::string Uri(const std::string& name) const { return "sqlite:" + Path(name).string(); }
  // A copy of the sample database under that name.
  fs::path Copy(const std::string& name) const {
    fs::copy_file(Path("sample.db"), Path(name), fs::copy_options::overwrite_existing);
    return Path(name);
  }

  CommandResult Run(const std::string& uri, std::vector<std::string> args, bool unprivileged = false,
                    const std::map<std::string, std::string>& environment = {}) const {
    args.insert(args.begin(), {"--db", uri});
    return hosttest::FinishVodiduvor(
        unprivileged ? StartAsUnprivileged(args) : hosttest::StartVodiduvor(args, environment), kHangSeconds);
  }
  // Every command a user has, on that database.
  struct Commands {
    CommandResult show, exportRows, import, init, script;
  };
  Commands RunAll(const std::string& uri, bool unprivileged = false) const {
    return {Run(uri, {"show", "--city-id", "1"}, unprivileged), Run(uri, {"export"}, unprivileged),
            Run(uri, {"import", Path("more.csv").string()}, unprivileged), Run(uri, {"init"}, unprivileged),
            Run(uri, {"run", Path("copy.txt").string()}, unprivileged)};
  }

  fs::path m_folder;
};

TEST_F(BadDatabaseCommand, AFileThatIsNoDatabaseIsRefusedByEveryCommandAndLeftAsItWas) {
  struct Case {
    const char* label;
    void (*make)(const fs::path& file, const fs::path& sample);
    const char* says;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }, "it is a folder"},
      {"truncated", [](const fs::path& file, const fs::path& sample) {
         WriteAll(file, ReadAll(sample).substr(0, fs::file_size(sample) / 3));
       }, "malformed"},
      {"random bytes", [](const fs::path& file, const fs::path&) {
         std::string bytes(20000, '\0');
         unsigned state = 12345;
         for (char& b : bytes) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
         WriteAll(file, bytes);
       }, "not a database"},
      {"a text file", [](const fs::path& file, const fs::path&) { WriteAll(file, std::string(9000, 'x') + "\n"); },
       "not a database"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = Path("bad" + std::to_string(n++) + ".db");
    c.make(file, Path("sample.db"));
    const std::string before = fs::is_directory(file) ? "" : ReadAll(file);
    const Commands r = RunAll("sqlite:" + file.string());
    for (const CommandResult* each : {&r.show, &r.exportRows, &r.import, &r.init, &r.script})
      ExpectOneLineFailure(*each, c.says);
    EXPECT_EQ(fs::is_directory(file) ? "" : ReadAll(file), before) << "the file was changed";
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
}

TEST_F(BadDatabaseCommand, AMissingFileOrFolderIsNamedAsSuch) {
  ExpectOneLineFailure(Run(Uri("no/such/folder/w.db"), {"show", "--city-id", "1"}), "its folder does not exist");
  ExpectOneLineFailure(Run(Uri("absent.db") + "?mode=ro", {"show", "--city-id", "1"}), "the file does not exist");
  EXPECT_FALSE(fs::exists(Path("absent.db")));
}

// An empty file is a database without tables: a command that only reads refuses it and leaves it
// empty; a command that writes makes it a catalogue.
TEST_F(BadDatabaseCommand, AnEmptyFileBecomesANewCatalogueOnlyWhenWrittenTo) {
  WriteAll(Path("empty.db"), "");
  for (const std::vector<std::string>& reading : {std::vector<std::string>{"show", "--city-id", "1"},
                                                  std::vector<std::string>{"export"}}) {
    SCOPED_TRACE(reading.front());
    ExpectOneLineFailure(Run(Uri("empty.db"), reading), "it holds no weather catalogue");
    EXPECT_EQ(fs::file_size(Path("empty.db")), 0u) << "a reader wrote";
    EXPECT_FALSE(fs::exists(Path("empty.db-wal")));
  }
  const CommandResult imported = Run(Uri("empty.db"), {"import", Path("more.csv").string()});
  EXPECT_EQ(imported.exitStatus, 0) << Shown(imported);
  const CommandResult exported = Run(Uri("empty.db"), {"export"});
  EXPECT_EQ(exported.exitStatus, 0) << Shown(exported);
  EXPECT_EQ(hosttest::LineCount(exported.out), 3) << exported.out;
}

// A file the user may only read: the commands that read it read it; those that write refuse it when
// they open it, with the reason and the form that reads it. A read-only connection (?mode=ro)
// reads, and every write through it is refused. Nothing is lost either way.
TEST_F(BadDatabaseCommand, AReadOnlyDatabaseIsReadAndEveryWriteIsRefusedLosingNothing) {
  const fs::path byPermissions = Copy("permissions.db");
  ASSERT_EQ(chmod(byPermissions.c_str(), 0444), 0);
  const fs::path byUri = Copy("uri.db");
  struct Case {
    const char* label;
    fs::path file;
    std::string uri;
    bool unprivileged;
  };
  const Case cases[] = {
      {"file permissions", byPermissions, "sqlite:" + byPermissions.string(), true},
      {"?mode=ro", byUri, "sqlite:" + byUri.string() + "?mode=ro", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string rows = Rows(c.file);
    const std::string bytes = ReadAll(c.file);
    const Commands r = RunAll(c.uri, c.unprivileged);
    EXPECT_EQ(r.show.exitStatus, 0) << Shown(r.show);
    EXPECT_NE(r.show.out.find("\"CityName\":\"北京\""), std::string::npos) << Shown(r.show);
    EXPECT_EQ(r.exportRows.exitStatus, 0) << Shown(r.exportRows);
    EXPECT_EQ(hosttest::LineCount(r.exportRows.out), 14) << "the header and the 13 sample cities";
    if (c.unprivileged) {
      for (const CommandResult* writer : {&r.import, &r.init, &r.script})
        ExpectOneLineFailure(*writer, "the file is read-only for this user (sqlite:" + c.file.string() + "?mode=ro reads it)");
    } else {
      ExpectOneLineFailure(r.import, "readonly");
      EXPECT_NE(r.import.err.find("nothing was imported"), std::string::npos) << Shown(r.import);
      EXPECT_EQ(r.init.exitStatus, 0) << "the tables are there: " << Shown(r.init);
      EXPECT_EQ(r.script.exitStatus, 0) << Shown(r.script);
      EXPECT_NE(r.script.out.find("box error ok ok \"操作数据库失败！\\r\\n原因：数据库对当前用户是只读的（attempt to write a "
                                  "readonly database）\" -> OK"),
                std::string::npos)
          << Shown(r.script);
    }
    EXPECT_EQ(Rows(c.file), rows);
    EXPECT_EQ(ReadAll(c.file), bytes);
  }
}

// Another process holds the write lock: readers go on at once; a writer waits for the busy
// timeout (5 s), then fails saying that the database is locked, and nothing is lost. Both journal
// modes: WAL (the files this system makes) and a rollback journal (a file from elsewhere).
TEST_F(BadDatabaseCommand, AWriterWaitsForTheBusyTimeoutOfALockedDatabaseThenFailsClearly) {
  const fs::path wal = Copy("wal.db");
  const fs::path rollback = Copy("rollback.db");
  Exec(rollback, "pragma journal_mode=delete");
  struct Locked {
    fs::path file;
    std::string rows;
    std::unique_ptr<WriteLockHolder> holder;
    hosttest::RunningCommand import, script;
  };
  std::vector<Locked> files;
  for (const fs::path& file : {wal, rollback}) files.push_back({file, Rows(file), std::make_unique<WriteLockHolder>(file), {}, {}});
  // Both files at once: the writers wait side by side.
  const auto started = std::chrono::steady_clock::now();
  for (Locked& f : files) {
    ASSERT_TRUE(f.holder->IsLocked()) << f.file;
    const std::string uri = "sqlite:" + f.file.string();
    f.import = hosttest::StartVodiduvor({"--db", uri, "import", Path("more.csv").string()});
    f.script = hosttest::StartVodiduvor({"--db", uri, "run", Path("copy.txt").string()});
  }
  for (Locked& f : files) {
    SCOPED_TRACE(f.file.filename().string());
    const CommandResult show = Run("sqlite:" + f.file.string(), {"show", "--city-id", "1"});
    EXPECT_EQ(show.exitStatus, 0) << "a reader is not blocked: " << Shown(show);
    const CommandResult imported = hosttest::FinishVodiduvor(f.import, kHangSeconds);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const CommandResult copied = hosttest::FinishVodiduvor(f.script, kHangSeconds);

    // The lock's holder is this test's process, and the command says so.
    ExpectOneLineFailure(imported, "database is locked: process " + std::to_string(getpid()) + " (test_hardening) of the user ");
    EXPECT_NE(imported.err.find(" holds it (waited 5000 ms)"), std::string::npos) << Shown(imported);
    EXPECT_NE(imported.err.find("nothing was imported"), std::string::npos) << Shown(imported);
    EXPECT_GE(waited, 4.5) << "the writer gave up before the busy timeout";
    EXPECT_EQ(copied.exitStatus, 0) << Shown(copied);
    EXPECT_NE(copied.out.find("box error ok ok \"数据库正被其他程序写入，请稍后再试！\\r\\n原因：另一个连接持有数据库的写入锁"),
              std::string::npos)
        << Shown(copied);
  }
  for (Locked& f : files) {
    f.holder.reset();  // the other process rolls back
    EXPECT_EQ(Rows(f.file), f.rows) << f.file << ": nothing of ours was stored either";
  }
}

TEST_F(BadDatabaseCommand, AMissingWeatherTableIsMadeAgainOrNamedWhenTheFileIsReadOnly) {
  const fs::path file = Copy("missing.db");
  Exec(file, "drop table Weather");
  const std::string rows = Rows(file);

  // Read-only: nothing can be made; every command that needs the table says which is missing.
  const std::string readOnly = "sqlite:" + file.string() + "?mode=ro";
  ExpectOneLineFailure(Run(readOnly, {"show", "--city-id", "1"}), "no such table: Weather");
  ExpectOneLineFailure(Run(readOnly, {"export"}), "no such table: Weather");
  ExpectOneLineFailure(Run(readOnly, {"init"}), "cannot create the table Weather");
  ExpectOneLineFailure(Run(readOnly, {"import", Path("more.csv").string()}), "no such table: Weather");
  EXPECT_EQ(Rows(file), rows);

  // Writable: a reader still makes nothing; a writer makes the table again, empty, and the other
  // tables keep their rows. The city has no row there now, and show says so.
  ExpectOneLineFailure(Run("sqlite:" + file.string(), {"show", "--city-id", "1"}), "no such table: Weather");
  EXPECT_EQ(Rows(file), rows);
  const CommandResult init = Run("sqlite:" + file.string(), {"init"});
  EXPECT_EQ(init.exitStatus, 0) << Shown(init);
  const CommandResult show = Run("sqlite:" + file.string(), {"show", "--city-id", "1"});
  EXPECT_EQ(show.exitStatus, 3) << Shown(show);
  EXPECT_NE(show.out.find("\"XjDqy\":null,"), std::string::npos) << "no values: " << show.out;
  const std::string after = Rows(file);
  EXPECT_EQ(after.substr(0, after.find("[Weather]")), rows.substr(0, rows.find("[Weather]")));
  EXPECT_NE(after.find("[Weather]\n[WeatherNew]"), std::string::npos) << "an empty design-code table";
}

TEST_F(BadDatabaseCommand, AColumnOfTheWrongTypeIsReportedAndLosesNothing) {
  // A strict table whose DjDqy is an integer: a pressure of 1000.5 hPa cannot be stored.
  const fs::path strict = Copy("strict.db");
  std::string columns = "ID integer primary key autoincrement, CId integer, DistrictCode integer, WD real, JD real, "
                        "DjDqy integer, XjDqy real";
  Exec(strict, "alter table Weather rename to OldWeather; create table Weather (" + columns +
                   ") strict; insert into Weather select ID, CId, DistrictCode, WD, JD, cast(DjDqy as integer), XjDqy "
                   "from OldWeather; drop table OldWeather");
  const std::string rows = Rows(strict);
  const CommandResult imported = Run("sqlite:" + strict.string(), {"import", Path("more.csv").string()});
  ExpectOneLineFailure(imported, "cannot store REAL value in INTEGER column Weather.DjDqy");
  EXPECT_NE(imported.err.find("nothing was imported"), std::string::npos) << Shown(imported);
  EXPECT_EQ(Rows(strict), rows);
  EXPECT_EQ(Run("sqlite:" + strict.string(), {"show", "--city-id", "1"}).exitStatus, 0);

  // A text where a number belongs: show and export, which would hand on or write 0 for it, are
  // refused naming the row and the column; neither changes anything.
  const fs::path text = Copy("text.db");
  Exec(text, "update Weather set XjDqy = 'n/a' where CId = 1");
  const std::string textRows = Rows(text);
  const CommandResult show = Run("sqlite:" + text.string(), {"show", "--city-id", "1"});
  ExpectOneLineFailure(show, "cannot read the weather row of \"中国/北京/北京\" in Weather: the column XjDqy holds \"n/a\"");
  EXPECT_TRUE(show.out.empty()) << show.out;
  const CommandResult exported = Run("sqlite:" + text.string(), {"export"});
  ExpectOneLineFailure(exported, "cannot read the weather row of \"中国/北京/北京\" in Weather: the column XjDqy");
  EXPECT_TRUE(exported.out.empty()) << "no half export: " << exported.out;
  EXPECT_EQ(Rows(text), textRows);
}

// An export larger than it holds in memory (it goes on in a temporary file) still writes nothing
// when its last row does not read, and all of it once the row reads again.
TEST_F(BadDatabaseCommand, AnExportTooLargeToHoldInMemoryWritesNothingWhenItsLastRowDoesNotRead) {
  constexpr int kCities = 30000;  // about 2.5 MB of CSV out
  std::string text = "Country,Province,City,JD,WD,XjDqy\n";
  for (int k = 0; k < kCities; ++k)
    text += "中国,省" + std::to_string(k / 1000) + ",城市" + std::to_string(k) + ",116.4,39.9,1000.5\n";
  WriteAll(Path("large.csv"), text);
  const fs::path large = Path("large.db");
  ASSERT_EQ(Run("sqlite:" + large.string(), {"import", Path("large.csv").string()}).exitStatus, 0);
  Exec(large, "update Weather set XjDqy = 'n/a' where CId = (select max(CId) from Weather)");
  const std::string rows = Rows(large);
  const CommandResult exported = Run("sqlite:" + large.string(), {"export"});
  ExpectOneLineFailure(exported, "cannot read the weather row of \"中国/省29/城市29999\" in Weather: the column XjDqy");
  EXPECT_TRUE(exported.out.empty()) << "no half export: " << exported.out.size() << " bytes";
  EXPECT_EQ(Rows(large), rows);

  Exec(large, "update Weather set XjDqy = 1000.5 where XjDqy = 'n/a'");
  const CommandResult whole = Run("sqlite:" + large.string(), {"export"});
  ASSERT_EQ(whole.exitStatus, 0) << Shown(whole);
  EXPECT_EQ(hosttest::LineCount(whole.out), 1 + kCities);
  EXPECT_NE(whole.out.find("\r\n中国,省29,城市29999,,116.4,39.9,1000.5,"), std::string::npos);
}

// A table that cannot be read is reported as such, never as a city that does not exist.
TEST_F(BadDatabaseCommand, AnUnreadableCityTableIsNotReportedAsAMissingCity) {
  const fs::path file = Copy("nocity.db");
  Exec(file, "drop table City");
  const std::string rows = Rows(file);
  const std::string readOnly = "sqlite:" + file.string() + "?mode=ro";
  ExpectOneLineFailure(Run(readOnly, {"show", "--city-id", "1"}), "cannot read the city 1: no such table: City");
  ExpectOneLineFailure(Run(readOnly, {"show", "--names", "中国", "北京", "北京"}),
                       "cannot look up the city \"北京\": no such table: City");
  EXPECT_EQ(Rows(file), rows);

  // A city table named by the environment with a key word: refused when the tables are made, and
  // every look-up says why.
  const fs::path sample = Copy("keyword.db");
  const std::string keywordRows = Rows(sample);
  const std::map<std::string, std::string> keyword = {{"VODIDUVOR_TABLE_CITY", "order"}};
  const std::string uri = "sqlite:" + sample.string();
  ExpectOneLineFailure(Run(uri, {"init"}, false, keyword), "cannot create the table order");
  ExpectOneLineFailure(Run(uri, {"show", "--city-id", "1"}, false, keyword), "cannot read the city 1: near \"order\"");
  EXPECT_EQ(Rows(sample), keywordRows);
}

// A server that does not answer: the command says so, and shows no password.
TEST_F(BadDatabaseCommand, AServerThatDoesNotAnswerIsNamedWithoutItsPassword) {
  const CommandResult r = Run("postgresql://vdv:S3cret-Pa55@127.0.0.1:1/vdv?connect_timeout=2", {"show", "--city-id", "1"});
  ExpectOneLineFailure(r, "cannot connect to the PostgreSQL database");
  EXPECT_NE(r.err.find("postgresql://vdv:***@127.0.0.1:1/vdv"), std::string::npos) << Shown(r);
  EXPECT_EQ(r.err.find("S3cret"), std::string::npos) << Shown(r);
}

// An older table without a column the file gives: the import is refused rather than dropping
// those values while saying they were stored; a file of the columns the table has goes in.
TEST_F(BadDatabaseCommand, AnImportIntoATableWithoutAColumnOfTheFileIsRefused) {
  const fs::path file = Copy("older.db");
  Exec(file, "alter table Weather drop column XjKtSwGqWd");
  const std::string rows = Rows(file);
  const CommandResult refused = Run("sqlite:" + file.string(), {"import", Sample()});
  ExpectOneLineFailure(refused, "line 2: the table Weather has no column XjKtSwGqWd; nothing was imported");
  EXPECT_EQ(Rows(file), rows);
  const CommandResult imported = Run("sqlite:" + file.string(), {"import", Path("more.csv").string()});
  EXPECT_EQ(imported.exitStatus, 0) << Shown(imported);
}

// A file that opens and reads but is damaged where a writer would go: an import, and the
// deletion of a province or a country, are refused before they write, and the file is left as
// it was. Reading it still works where the damage is not in the way.
TEST_F(BadDatabaseCommand, ADamagedFileIsNotWrittenIntoByAnImportOrADeletionOfMany) {
  const int pageSize = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Path("sample.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "pragma page_size", -1, &statement, nullptr);
    const int size = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return size;
  }();
  ASSERT_GT(pageSize, 0);
  const int cityRootPage = std::stoi(Text(Path("sample.db"), "select rootpage from sqlite_master where name='City'"));
  struct Case {
    const char* label;
    std::function<void(std::string&)> damage;
    const char* check;
    bool rowsReadable;  // the damage lies where no read goes
  };
  const Case cases[] = {
      {"a free-page list that starts on a page in use",
       [](std::string& bytes) {
         const char trunk[] = {0, 0, 0, 2, 0, 0, 0, 1};  // first free page 2 (the country table), 1 of them
         bytes.replace(32, 8, trunk, 8);
       },
       "freelist", true},
      {"the cities' rows out of order",
       [&](std::string& bytes) {
         const std::size_t pointers = static_cast<std::size_t>(cityRootPage - 1) * pageSize + 8;
         std::swap_ranges(bytes.begin() + static_cast<long>(pointers), bytes.begin() + static_cast<long>(pointers) + 2,
                          bytes.begin() + static_cast<long>(pointers) + 2);
       },
       "out of order", false},
  };
  WriteAll(Path("delete-province.txt"), "call ShowWeatherDlgById 1\nselect /中国/北京\nanswer OK\nclick 5016\nclick 1\n");
  WriteAll(Path("delete-country.txt"),
           "call ShowWeatherDlgById 1\nselect /空国\nanswer OK\nclick 5016\nclick 1\n");
  const fs::path base = Copy("base.db");
  Exec(base, "insert into Country (Name) values ('空国')");  // a country without provinces can be deleted
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = Path("damaged" + std::to_string(n++) + ".db");
    std::string bytes = ReadAll(base);
    c.damage(bytes);
    WriteAll(file, bytes);

    const CommandResult imported = Run("sqlite:" + file.string(), {"import", Path("more.csv").string()});
    ExpectOneLineFailure(imported, "the database file is damaged");
    EXPECT_NE(imported.err.find(c.check), std::string::npos) << Shown(imported);
    EXPECT_NE(imported.err.find("nothing was imported"), std::string::npos) << Shown(imported);
    EXPECT_TRUE(ReadAll(file) == bytes) << "the import wrote";

    for (const char* script : {"delete-province.txt", "delete-country.txt"}) {
      SCOPED_TRACE(script);
      const CommandResult deleted = Run("sqlite:" + file.string(), {"run", Path(script).string()});
      EXPECT_NE(deleted.out.find("box error ok ok \"数据库文件已损坏，未删除任何数据！\\r\\n原因：数据库文件已损坏（"), std::string::npos)
          << Shown(deleted);
      EXPECT_EQ(deleted.out.find("删除成功"), std::string::npos) << Shown(deleted);
      EXPECT_TRUE(ReadAll(file) == bytes) << "the deletion wrote";
    }
    if (c.rowsReadable) {
      const CommandResult shown = Run("sqlite:" + file.string(), {"show", "--city-id", "1"});
      EXPECT_EQ(shown.exitStatus, 0) << Shown(shown);
    }
  }
}

std::string JournalMode(const fs::path& file) { return Text(file, "pragma journal_mode"); }

// Another program's database: the commands that only read leave it exactly as it was (no tables
// added, its journal mode kept), the commands that write refuse it, and init takes it over.
TEST_F(BadDatabaseCommand, AnotherProgramsDatabaseIsLeftAloneUnlessInitIsAsked) {
  const fs::path file = Path("other.db");
  WriteAll(file, "");
  Exec(file, "create table Invoice (Id integer primary key, Total real); insert into Invoice (Total) values (12.5)");
  ASSERT_EQ(JournalMode(file), "delete");
  const std::string bytes = ReadAll(file);
  const std::string uri = "sqlite:" + file.string();
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"show", "--city-id", "1"}, std::vector<std::string>{"export"},
        std::vector<std::string>{"import", Path("more.csv").string()},
        std::vector<std::string>{"import-design-days", std::string(VDV_SOURCE_DIR) + "/docs/examples/chicago-ohare.ddy"},
        std::vector<std::string>{"run", Path("copy.txt").string()}}) {
    SCOPED_TRACE(command.front());
    ExpectOneLineFailure(Run(uri, command), "it holds other tables and none of the weather catalogue's");
    EXPECT_TRUE(ReadAll(file) == bytes) << "the file was changed";
    EXPECT_EQ(JournalMode(file), "delete");
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
  const CommandResult refused = Run(uri, {"export"});
  EXPECT_NE(refused.err.find("`vodiduvor init` adds them to it"), std::string::npos) << Shown(refused);

  const CommandResult init = Run(uri, {"init"});
  EXPECT_EQ(init.exitStatus, 0) << Shown(init);
  EXPECT_EQ(Text(file, "select Total from Invoice"), "12.5");
  const CommandResult imported = Run(uri, {"import", Path("more.csv").string()});
  EXPECT_EQ(imported.exitStatus, 0) << Shown(imported);
}

// A catalogue in another journal mode keeps it under readers; the first writer moves it to WAL.
TEST_F(BadDatabaseCommand, ReadingACatalogueChangesNeitherItsBytesNorItsJournalMode) {
  const fs::path file = Copy("rollback.db");
  Exec(file, "pragma journal_mode=delete");
  const std::string bytes = ReadAll(file);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"show", "--city-id", "1"}, std::vector<std::string>{"export"}}) {
    SCOPED_TRACE(command.front());
    const CommandResult r = Run("sqlite:" + file.string(), command);
    EXPECT_EQ(r.exitStatus, 0) << Shown(r);
    EXPECT_TRUE(ReadAll(file) == bytes) << "a reader changed the file";
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  }
  EXPECT_EQ(JournalMode(file), "delete");
  const CommandResult imported = Run("sqlite:" + file.string(), {"import", Path("more.csv").string()});
  EXPECT_EQ(imported.exitStatus, 0) << Shown(imported);
  EXPECT_EQ(JournalMode(file), "wal");
}

// A WAL catalogue in a folder nobody may write to: no -shm or -wal file can be made beside it,
// and it is still read with ?mode=ro; a writer is refused with a message.
TEST_F(BadDatabaseCommand, ACatalogueInAReadOnlyFolderIsReadWithModeRo) {
  const fs::path folder = Path("shelf");
  fs::create_directory(folder);
  const fs::path file = folder / "weather.db";
  // Read before the copy: a reading connection of the test's own would leave its -shm file.
  ASSERT_EQ(JournalMode(Path("sample.db")), "wal");
  const std::string rows = Rows(Path("sample.db"));
  const CommandResult reference = Run("sqlite:" + Path("sample.db").string(), {"export"});
  ASSERT_EQ(reference.exitStatus, 0) << Shown(reference);
  fs::copy_file(Path("sample.db"), file);
  ASSERT_FALSE(fs::exists(folder / "weather.db-wal"));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string readOnly = "sqlite:" + file.string() + "?mode=ro";
  const CommandResult shown = Run(readOnly, {"show", "--city-id", "1"}, /*unprivileged=*/true);
  EXPECT_EQ(shown.exitStatus, 0) << Shown(shown);
  EXPECT_NE(shown.out.find("\"CityName\":\"北京\""), std::string::npos) << Shown(shown);
  const CommandResult exported = Run(readOnly, {"export"}, /*unprivileged=*/true);
  EXPECT_EQ(exported.exitStatus, 0) << Shown(exported);
  EXPECT_EQ(exported.out, reference.out);
  const CommandResult imported = Run(readOnly, {"import", Path("more.csv").string()}, /*unprivileged=*/true);
  EXPECT_EQ(imported.exitStatus, 2) << Shown(imported);
  EXPECT_EQ(hosttest::LineCount(imported.err), 1) << Shown(imported);
  EXPECT_FALSE(fs::exists(folder / "weather.db-wal"));
  EXPECT_FALSE(fs::exists(folder / "weather.db-shm"));
  EXPECT_EQ(Rows(file), rows);
  fs::permissions(folder, fs::perms::owner_all);
}

}  // namespace
