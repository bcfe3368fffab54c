/*
 * Tests a store of integers by key, kept in an SQLite file, with an eye to what goes wrong:
 * locked, damaged, foreign, read-only or missing files. A typical test prepares the files at path,
 * opens a store, checks its values, movedTo, StartupNotices and the log, then closes it and opens
 * it again to see what reached the disk. Closing matters: the store writes through a -wal file,
 * and when the last connection closes, SQLite moves its commits into the main file and deletes it.
 * Tests that need a save as a crash leaves it copy both files while the store is still open.
 */
#include "platform/save/SqlitePrefStore.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/base/Log.h"
#include "platform/save/WalLog.h"

namespace fs = std::filesystem;
using dm::SqlitePrefStore;

namespace {

class SqlitePrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, so the template must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/dm_prefs_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = (dir / "save.db").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static void WriteFile(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Builds a database by hand, the way another program (or a damaged disk) might have left it.
    static void MakeDb(const std::string& p, const char* sql) {
        sqlite3* db = nullptr;
        // Opening creates the file if there is none and otherwise adds to the database in it. A
        // failed ASSERT leaves this function only, and the calling test goes on.
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir;
    std::string path;
};

// A second connection that holds the write lock, so that every write of the store fails as busy.
struct WriteLock {
    sqlite3* db = nullptr;
    explicit WriteLock(const std::string& p) {
        sqlite3_open(p.c_str(), &db);
        // In WAL mode this shuts out other writers but not readers. The lock lasts until the
        // destructor rolls back, so the tests put it in a block of its own and go on after the
        // block.
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~WriteLock() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveReopenAndAbsentKeysReadZero) {
    {
        auto s = SqlitePrefStore::Open(path);
        ASSERT_TRUE(s->persistent());
        EXPECT_EQ(s->GetInt("Coin"), 0);
        s->SetInt("Coin", 120);
        s->SetInt("Cash", -7);
        s->SetInt("max", INT_MAX);
        s->SetInt("min", INT_MIN);
        s->SetInt("Coin", 125);
        EXPECT_EQ(s->GetInt("Coin"), 125);
    }
    auto s = SqlitePrefStore::Open(path);
    EXPECT_TRUE(s->movedTo().empty());
    EXPECT_EQ(s->GetInt("Coin"), 125);
    EXPECT_EQ(s->GetInt("Cash"), -7);
    EXPECT_EQ(s->GetInt("max"), INT_MAX);
    EXPECT_EQ(s->GetInt("min"), INT_MIN);
    EXPECT_EQ(s->GetInt("never written"), 0);

    // The journal mode is stored in the file, so a separate connection sees what the store chose.
    // WAL lets it read while s is still open.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
    sqlite3_finalize(q);
    sqlite3_close(db);
}

TEST_F(SqlitePrefStoreTest, KeysAreBoundNotSpliced) {
    // Pasted into a statement, this key would close the string literal and drop the table; bound
    // as a parameter it is just text.
    const std::string odd = "x'); DROP TABLE prefs; --";
    {
        auto s = SqlitePrefStore::Open(path);
        s->SetInt(odd, 3);
    }
    auto s = SqlitePrefStore::Open(path);
    EXPECT_TRUE(s->movedTo().empty());
    EXPECT_EQ(s->GetInt(odd), 3);
}

TEST_F(SqlitePrefStoreTest, GroupSavesAllOrNothing) {
    auto s = SqlitePrefStore::Open(path);
    s->SetInt("Coin", 100);
    EXPECT_TRUE(s->Group([&] {
        s->SetInt("Coin", 60);
        s->SetInt("gun_1", 1);
    }));
    dm::MemoryLogSink log;
    bool saved = true;
    {
        WriteLock lock(path);
        saved = s->Group([&] {
            s->SetInt("Coin", 10);
            s->SetInt("gun_2", 1);
            EXPECT_EQ(s->GetInt("Coin"), 10);  // visible inside the group
        });
    }
    EXPECT_FALSE(saved);
    // A failed group is undone in memory too: Coin goes from 10 back to the 60 of the last saved
    // group, and gun_2 is absent from values() instead of present as 0.
    EXPECT_EQ(s->GetInt("Coin"), 60);
    EXPECT_EQ(s->GetInt("gun_2"), 0);
    EXPECT_EQ(s->values().count("gun_2"), 0u);
    EXPECT_TRUE(log.Contains(path));
    s.reset();
    auto again = SqlitePrefStore::Open(path);
    EXPECT_EQ(again->GetInt("Coin"), 60);
    EXPECT_EQ(again->GetInt("gun_1"), 1);
    EXPECT_EQ(again->GetInt("gun_2"), 0);
}

TEST_F(SqlitePrefStoreTest, FailedWriteStaysInMemoryIsReportedOnceAndRetried) {
    auto s = SqlitePrefStore::Open(path);
    dm::MemoryLogSink log;
    {
        WriteLock lock(path);
        // Unlike a group, a single write that fails keeps its value: both are readable and counted
        // as unsaved, and the two failures give one log entry between them.
        s->SetInt("Coin", 5);
        s->SetInt("Cash", 6);
        EXPECT_EQ(s->GetInt("Coin"), 5);
        EXPECT_EQ(s->unsavedCount(), 2u);
    }
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, dm::LogLevel::Error);
    s->SetInt("Zombie", 1);  // the lock is gone: this write carries the earlier ones along
    EXPECT_EQ(s->unsavedCount(), 0u);
    s.reset();
    auto again = SqlitePrefStore::Open(path);
    EXPECT_EQ(again->GetInt("Coin"), 5);
    EXPECT_EQ(again->GetInt("Cash"), 6);
    EXPECT_EQ(again->GetInt("Zombie"), 1);
}

// Each bad save is moved aside byte for byte, the player hears of it, and a working save starts over.
TEST_F(SqlitePrefStoreTest, UnusableSaveIsMovedAsideAndAFreshOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // 400 keys of more than 21 bytes come to over 8400 bytes, so the table spans several 4096-byte
    // pages. The store closes on return, which leaves the data in the main file for the cases to
    // cut.
    auto goodSave = [](const std::string& p) {
        auto s = SqlitePrefStore::Open(p);
        for (int i = 0; i < 400; ++i)
            s->SetInt("key_with_some_length_" + std::to_string(i), i);
    };
    // The cases built on this share id and table and differ in the one row they insert. INTEGER is
    // no barrier to bad rows: SQLite stores 1.5 and 'lots' in such a column as they are.
    const std::string ours =
        "PRAGMA application_id=" + std::to_string(0x444D5257) +
        "; CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;";
    const Case cases[] = {
        {"garbage", [](const std::string& p) { WriteFile(p, "this is not a database at all, just text"); }},
        {"sqlite header then garbage",
         [](const std::string& p) {
             // The length is given because the 16-byte SQLite header ends in a zero byte, which a
             // plain C string would lose.
             WriteFile(p, std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
         }},
        {"truncated",
         [&](const std::string& p) {
             goodSave(p);
             fs::resize_file(p, fs::file_size(p) / 2 + 100);
         }},
        {"another program's database",
         [](const std::string& p) { MakeDb(p, "CREATE TABLE scores(n INT);"); }},
        {"wrong columns",
         [](const std::string& p) {
             MakeDb(p, ("PRAGMA application_id=" + std::to_string(0x444D5257) +
                        "; CREATE TABLE prefs(key TEXT, value TEXT);")
                           .c_str());
         }},
        {"value out of range",
         [&](const std::string& p) {
             // 4294967296 is 2 to the power 32: its low 32 bits are all zero, so cutting it to an
             // int would quietly load 0 coins.
             MakeDb(p, (ours + "INSERT INTO prefs VALUES('Coin', 4294967296);").c_str());
         }},
        {"value not a whole number",
         [&](const std::string& p) { MakeDb(p, (ours + "INSERT INTO prefs VALUES('Coin', 1.5);").c_str()); }},
        {"value is text",
         [&](const std::string& p) {
             MakeDb(p, (ours + "INSERT INTO prefs VALUES('Coin', 'lots');").c_str());
         }},
        // A page cut short reads as zeros; its keys would load with their values lost.
        {"last bytes missing",
         [&](const std::string& p) {
             goodSave(p);
             fs::resize_file(p, fs::file_size(p) - 16);
         }},
        {"one byte", [](const std::string& p) { WriteFile(p, "x"); }},
        // Lookups by key miss here, so a write would leave the old value to be read back.
        {"keys out of order",
         [](const std::string& p) { fs::copy_file(DUNMARROW_TEST_DATA "/saves/keys_out_of_order.db", p); }},
        // SQLite answers "out of memory" for this one, which is no reason to leave it in the way.
        {"a record that claims gigabytes",
         [](const std::string& p) {
             fs::copy_file(DUNMARROW_TEST_DATA "/saves/record_beyond_memory.db", p);
         }},
        {"a key that writes to the terminal",
         [&](const std::string& p) {
             // The key holds an escape sequence that clears the screen, then U+009B, a control
             // character that starts such sequences by itself. The value is out of range too, so
             // the row is bad whatever its key.
             MakeDb(p,
                    (ours + "INSERT INTO prefs VALUES(char(27) || '[2J' || char(155), 4294967296);").c_str());
         }},
        {"a column this version cannot fill",
         [](const std::string& p) {
             // An insert that gives just key and value fails here, as owner is NOT NULL and has no
             // default. A column that may be null is accepted, as WhatALaterVersionAddedIsKept
             // shows.
             MakeDb(p, ("PRAGMA application_id=" + std::to_string(0x444D5257) +
                        "; CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL, "
                        "owner TEXT NOT NULL) WITHOUT ROWID;")
                           .c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the case before would change the .corrupt name that is picked, so the
        // folder starts empty.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(path);
        const std::string before = ReadFile(path);

        dm::MemoryLogSink log;
        // As in the game, errors of the log reach the player on stderr.
        dm::StderrLogSink toPlayer(dm::LogLevel::Warning);
        // Registered and captured before Open, since that is where the messages come from.
        // toPlayer is a local, so it must be removed before the loop body ends and destroys it.
        dm::Log::AddSink(&toPlayer);
        testing::internal::CaptureStderr();
        auto s = SqlitePrefStore::Open(path);
        const std::string err = testing::internal::GetCapturedStderr();
        dm::Log::RemoveSink(&toPlayer);

        const std::string aside = path + ".corrupt";
        EXPECT_EQ(s->movedTo(), aside);
        EXPECT_EQ(ReadFile(aside), before);
        EXPECT_NE(err.find(path), std::string::npos);
        EXPECT_NE(err.find(aside), std::string::npos);
        EXPECT_TRUE(log.Contains(aside));
        ASSERT_EQ(s->StartupNotices().size(), 1u);
        EXPECT_NE(s->StartupNotices()[0].find(aside), std::string::npos);
        // Whatever the save holds, nothing but plain text reaches the terminal.
        for (char ch : err)
            EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << static_cast<int>(ch);
        // In UTF-8 U+009B is the bytes C2 9B, both above 0x20, so the loop above lets them pass
        // and they are looked for here.
        EXPECT_EQ(err.find("\xc2\x9b"), std::string::npos);
        ASSERT_TRUE(s->persistent());
        EXPECT_EQ(s->GetInt("Coin"), 0);
        s->SetInt("Coin", 9);
        s.reset();
        auto again = SqlitePrefStore::Open(path);
        EXPECT_TRUE(again->movedTo().empty());
        EXPECT_EQ(again->GetInt("Coin"), 9);
    }
}

TEST_F(SqlitePrefStoreTest, EarlierCorruptCopiesAreNeverOverwritten) {
    WriteFile(path, "first bad save");
    WriteFile(path + "-wal", "its log");
    EXPECT_EQ(SqlitePrefStore::Open(path)->movedTo(), path + ".corrupt");
    EXPECT_EQ(ReadFile(path + ".corrupt-wal"), "its log");

    fs::remove(path);
    WriteFile(path, "second bad save");
    WriteFile(path + ".corrupt.1-shm", "in the way");  // a name taken by anything is skipped
    // The name .corrupt is taken by the first save and .corrupt.1 by the stray -shm file, so the
    // next free one is .corrupt.2.
    EXPECT_EQ(SqlitePrefStore::Open(path)->movedTo(), path + ".corrupt.2");
    EXPECT_EQ(ReadFile(path + ".corrupt"), "first bad save");
    EXPECT_EQ(ReadFile(path + ".corrupt.2"), "second bad save");
    EXPECT_EQ(ReadFile(path + ".corrupt.1-shm"), "in the way");
}

TEST_F(SqlitePrefStoreTest, LogsWithoutTheirSaveAreKept) {
    WriteFile(path + "-wal", "orphaned log");
    testing::internal::CaptureStderr();
    auto s = SqlitePrefStore::Open(path);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(s->persistent());
    // There is a log but no main file, so only the log is moved: .corrupt-wal appears and .corrupt
    // does not.
    EXPECT_EQ(ReadFile(path + ".corrupt-wal"), "orphaned log");
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

// The files of a save as a crash leaves them, with its latest commits still in the -wal: copied while
// the store that wrote them is open.
void CopyLikeACrash(const std::string& from, const std::string& to) {
    // Call this with the writing store open; once it closes, the -wal is gone and the second copy
    // throws. The -shm is left out because SQLite rebuilds it from the log.
    fs::copy_file(from, to);
    fs::copy_file(from + "-wal", to + "-wal");
}

TEST_F(SqlitePrefStoreTest, ASaveLeftByACrashLoadsWithEveryCommit) {
    const std::string crashed = (dir / "crashed.db").string();
    {
        auto s = SqlitePrefStore::Open(path);
        s->Group([&] {
            for (int i = 0; i < 400; ++i)
                s->SetInt("key_with_some_length_" + std::to_string(i), i);
        });
        CopyLikeACrash(path, crashed);
    }
    // The new pages are only in the log: the file alone is shorter than its database.
    ASSERT_FALSE(dm::ReadWalLog(crashed + "-wal").pages.empty());
    auto s = SqlitePrefStore::Open(crashed);
    EXPECT_TRUE(s->StartupNotices().empty());
    EXPECT_TRUE(s->movedTo().empty());
    EXPECT_EQ(s->values().size(), 400u);
    EXPECT_EQ(s->GetInt("key_with_some_length_399"), 399);
}

TEST_F(SqlitePrefStoreTest, APageMissingFromTheFileAndTheLogIsDamage) {
    const std::string crashed = (dir / "crashed.db").string();
    {
        auto s = SqlitePrefStore::Open(path);
        for (int i = 0; i < 400; ++i)
            s->SetInt("key_with_some_length_" + std::to_string(i), i);
    }
    {
        auto s = SqlitePrefStore::Open(path);
        s->SetInt("a", 1);  // the log holds the first leaf, not the last page
        CopyLikeACrash(path, crashed);
    }
    const uintmax_t size = fs::file_size(crashed);
    // Pages are 4096 bytes and numbered from 1, so size / 4096 is the last page: 20480 bytes give
    // page 5. Were it in the log, that copy would make up for the bytes cut from the file.
    ASSERT_FALSE(dm::ReadWalLog(crashed + "-wal").Holds(static_cast<uint32_t>(size / 4096)));
    fs::resize_file(crashed, size - 16);
    dm::MemoryLogSink log;
    auto s = SqlitePrefStore::Open(crashed);
    EXPECT_EQ(s->movedTo(), crashed + ".corrupt");
    EXPECT_TRUE(log.Contains("the file is cut short"));
    EXPECT_TRUE(fs::exists(crashed + ".corrupt-wal"));
}

// SQLite passes over a log whose header is damaged and would later write over it.
TEST_F(SqlitePrefStoreTest, ADamagedLogIsCopiedAsideAndThePlayerTold) {
    const std::string crashed = (dir / "crashed.db").string();
    // This store closes at the end of the statement, so 5 lands in the main file, while the 6
    // written below is still in the log when the files are copied.
    SqlitePrefStore::Open(path)->SetInt("Coin", 5);
    {
        auto s = SqlitePrefStore::Open(path);
        s->SetInt("Coin", 6);
        CopyLikeACrash(path, crashed);
    }
    std::string log = ReadFile(crashed + "-wal");
    log[12] ^= 0x40;  // the checkpoint sequence, which the header checksum covers
    WriteFile(crashed + "-wal", log);

    dm::MemoryLogSink told;
    auto s = SqlitePrefStore::Open(crashed);
    const std::string copy = crashed + "-wal.corrupt";
    EXPECT_EQ(ReadFile(copy), log);
    ASSERT_EQ(s->StartupNotices().size(), 1u);
    EXPECT_NE(s->StartupNotices()[0].find(copy), std::string::npos);
    EXPECT_TRUE(told.Contains(copy));
    EXPECT_EQ(s->GetInt("Coin"), 5);  // what the save held before the lost commit
    EXPECT_TRUE(s->movedTo().empty());
    s->SetInt("Coin", 7);
    s.reset();
    // Read again after a write and a close, when SQLite has used and dropped its own -wal: the
    // copy must not be touched by that.
    EXPECT_EQ(ReadFile(copy), log);
    EXPECT_EQ(SqlitePrefStore::Open(crashed)->GetInt("Coin"), 7);
}

// SQLite reads a file whose header asks for a newer format than it writes, and opens it read-only.
TEST_F(SqlitePrefStoreTest, ASaveThatCannotBeWrittenHereGoesOnInANewOne) {
    SqlitePrefStore::Open(path)->SetInt("Coin", 42);
    std::string bytes = ReadFile(path);
    // Offset 18 is the write version and 19 the read version; a value above 2 in the first makes
    // SQLite treat the file as read-only. The read version is unchanged, so the values can still
    // be loaded and carried over.
    bytes[18] = 3;  // the format version needed to write
    WriteFile(path, bytes);
    {
        auto s = SqlitePrefStore::Open(path);
        EXPECT_EQ(s->movedTo(), path + ".corrupt");
        ASSERT_EQ(s->StartupNotices().size(), 1u);
        EXPECT_NE(s->StartupNotices()[0].find("format this version cannot write"), std::string::npos);
        EXPECT_EQ(s->GetInt("Coin"), 42);
        s->SetInt("Cash", 1);
        EXPECT_EQ(s->unsavedCount(), 0u);
    }
    EXPECT_EQ(ReadFile(path + ".corrupt"), bytes);
    auto again = SqlitePrefStore::Open(path);
    EXPECT_TRUE(again->StartupNotices().empty());
    EXPECT_EQ(again->GetInt("Coin"), 42);
    EXPECT_EQ(again->GetInt("Cash"), 1);
}

// A later version may add tables, indexes, columns and keys; this one reads what it knows and keeps the rest.
TEST_F(SqlitePrefStoreTest, WhatALaterVersionAddedIsKept) {
    SqlitePrefStore::Open(path)->SetInt("Coin", 7);
    MakeDb(path,
           "CREATE TABLE trophies(id INTEGER PRIMARY KEY, won TEXT); INSERT INTO trophies VALUES(1, 'today');"
           "CREATE INDEX prefs_by_value ON prefs(value); ALTER TABLE prefs ADD COLUMN note TEXT;"
           "INSERT INTO prefs(key, value, note) VALUES('FutureKey', 3, 'kept');");
    {
        auto s = SqlitePrefStore::Open(path);
        EXPECT_TRUE(s->movedTo().empty());
        EXPECT_TRUE(s->StartupNotices().empty());
        EXPECT_EQ(s->GetInt("Coin"), 7);
        EXPECT_EQ(s->GetInt("FutureKey"), 3);
        s->SetInt("Coin", 8);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string seen;
    auto collect = [](void* out, int n, char** values, char**) {
        // SQLite passes NULL as a null pointer, which std::string cannot take. Returning 0 lets
        // the query go on; anything else would stop it with an error.
        for (int i = 0; i < n; ++i)
            *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "NULL") + ";";
        return 0;
    };
    ASSERT_EQ(
        sqlite3_exec(db,
                     "SELECT won FROM trophies; SELECT name FROM sqlite_schema WHERE type = 'index' AND "
                     "name = 'prefs_by_value'; SELECT value, note FROM prefs WHERE key IN ('Coin', "
                     "'FutureKey') ORDER BY key",
                     collect, &seen, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // Coin was updated to 8 with its empty note untouched. FutureKey keeps its note; a store that
    // rewrote the table from its keys and values alone would leave NULL there.
    EXPECT_EQ(seen, "today;prefs_by_value;8;NULL;3;kept;");
}

TEST_F(SqlitePrefStoreTest, EmptyFileIsANewSave) {
    // SQLite takes a file of zero bytes for an empty database, in contrast to the one-byte file
    // above, which is damage.
    WriteFile(path, "");
    auto s = SqlitePrefStore::Open(path);
    EXPECT_TRUE(s->movedTo().empty());
    EXPECT_TRUE(s->persistent());
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

// Where no save can be kept the game still runs, in memory, and says so.
TEST_F(SqlitePrefStoreTest, NoUsableLocationRunsInMemory) {
    const std::string cases[] = {(dir / "missing" / "save.db").string(), dir.string(), ""};
    for (const std::string& p : cases) {
        SCOPED_TRACE(p);
        dm::MemoryLogSink log;
        auto s = SqlitePrefStore::Open(p);
        EXPECT_FALSE(log.entries.empty());
        EXPECT_FALSE(s->persistent());
        s->SetInt("Coin", 4);
        EXPECT_EQ(s->GetInt("Coin"), 4);
        EXPECT_TRUE(s->Group([&] { s->SetInt("Cash", 1); }));
        EXPECT_EQ(s->GetInt("Cash"), 1);
    }
    // The folder given as a save is neither moved aside nor replaced, and a missing parent is not
    // created.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Runs fn as a user the file permissions apply to: root would write through them. True when fn did.
bool AsUnprivileged(const std::function<bool()>& fn) {
    if (geteuid() != 0) return fn();
    // The change of user cannot be undone, so it is made in a child and the test process stays
    // root. What fn does to memory, and any EXPECT inside it, stays in the child as well, so fn
    // must put its whole verdict in the returned bool.
    pid_t pid = fork();
    if (pid == 0) {
        // Groups go first and the user last, because after giving up root the process may no
        // longer change its groups.
        bool ok = setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 &&
                  setresuid(65534, 65534, 65534) == 0 && fn();
        // _exit skips exit handlers and the test framework's cleanup, which belong to the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SqlitePrefStoreTest, ReadOnlySaveLoadsAndKeepsChangesInMemory) {
    SqlitePrefStore::Open(path)->SetInt("Coin", 42);
    struct Case {
        const char* name;
        mode_t dirMode;
        bool persistent;  // the file is still opened for writing (which then fails)
        const char* why;  // what the player is told at start
    };
    const Case cases[] = {{"read-only file", 0777, true, "(the file is read-only)"},
                          {"read-only folder", 0555, false, "(its folder is read-only)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chmod(path.c_str(), 0444);
        // A folder from mkdtemp is private to its owner, so other modes are needed to let the
        // unprivileged user in. At 0777 just the file refuses writes; at 0555 the -wal and -shm
        // files cannot be created either.
        chmod(dir.c_str(), c.dirMode);
        const std::string p = path;
        EXPECT_TRUE(AsUnprivileged([&] {
            dm::MemoryLogSink log;
            testing::internal::CaptureStderr();
            auto s = SqlitePrefStore::Open(p);
            testing::internal::GetCapturedStderr();
            bool ok = s->GetInt("Coin") == 42 && s->movedTo().empty() && s->persistent() == c.persistent;
            s->SetInt("Coin", 43);
            s->SetInt("Cash", 1);
            ok = ok && s->GetInt("Coin") == 43 && s->GetInt("Cash") == 1 && log.entries.size() == 1;
            auto notices = s->StartupNotices();
            return ok && notices.size() == 1 && notices[0].find(c.why) != std::string::npos &&
                   notices[0].find("will not be saved") != std::string::npos;
        }));
        chmod(dir.c_str(), 0755);
        chmod(path.c_str(), 0644);
        // Back with full rights: 43 and Cash were in memory alone, so the file still says 42.
        auto s = SqlitePrefStore::Open(path);
        EXPECT_EQ(s->GetInt("Coin"), 42);
        EXPECT_TRUE(s->movedTo().empty());
    }
}

// Permissions are no damage: the save stays where it is, byte for byte, for when they are mended.
TEST_F(SqlitePrefStoreTest, AnUnreadableSaveIsLeftWhereItIs) {
    SqlitePrefStore::Open(path)->SetInt("Coin", 42);
    const std::string before = ReadFile(path);
    chmod(path.c_str(), 0);
    // Opened up so that the user gets through the folder and is stopped by the file's own mode 0.
    chmod(dir.c_str(), 0777);
    const std::string p = path;
    EXPECT_TRUE(AsUnprivileged([&] {
        dm::MemoryLogSink log;
        auto s = SqlitePrefStore::Open(p);
        auto notices = s->StartupNotices();
        return !s->persistent() && s->movedTo().empty() && notices.size() == 1 &&
               notices[0].find("cannot be read (permission denied)") != std::string::npos &&
               log.Contains("will not be saved");
    }));
    chmod(dir.c_str(), 0700);
    chmod(path.c_str(), 0644);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(SqlitePrefStore::Open(path)->GetInt("Coin"), 42);
}

TEST_F(SqlitePrefStoreTest, DefaultPathIsInTheUserDataFolder) {
    const char* old = getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned. Later, old just tells
    // set from unset.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    const std::string p = dm::DefaultSavePath();
    // Restored before the checks, so that later tests do not see the temporary folder.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(p.rfind(dir.string(), 0), 0u) << p;
    EXPECT_EQ(fs::path(p).filename(), "save.db");
    EXPECT_TRUE(fs::is_directory(fs::path(p).parent_path()));
}

}  // namespace
