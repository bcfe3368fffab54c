#include "platform/save/SqlitePrefStore.h"

#include <SDL.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Printable.h"
#include "platform/save/WalLog.h"

namespace dm {

namespace {

namespace fs = std::filesystem;

// "DMRW" in the header marks a file as this game's save.
constexpr int kApplicationId = 0x444D5257;
constexpr int kBusyTimeoutMs = 250;
// SQLite writes whole pages, the smallest of 512 bytes: anything shorter (but not empty) is damage.
constexpr uintmax_t kMinSaveBytes = 512;
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL) STRICT, WITHOUT ROWID";

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql, int* rc) { *rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Why an existing file is not a usable save; problem stays empty when it is.
struct Check {
    std::string problem;
    bool inUse = false;    // another program holds the file: leave it alone
    int code = SQLITE_OK;  // the SQLite error behind the problem, if any
};

std::string SqlReason(sqlite3* db, int rc) {
    std::string msg = sqlite3_errstr(rc);
    const char* detail = db ? sqlite3_errmsg(db) : nullptr;
    if (detail && msg != detail) msg += std::string(": ") + detail;
    return msg;
}

// The file may be sound and only its folder or permissions in the way.
bool IsAccessProblem(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
           primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

// Out of memory is no sign of another program: a damaged record that claims gigabytes gives it too.
bool IsInUse(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Every page of the database has to be in the file or in the log: SQLite reads a page past the end of
// the file as zeros, and the keys on it would come back with their values lost.
std::string CheckLength(sqlite3_int64 pageSize, sqlite3_int64 pageCount, uintmax_t bytes, const WalLog& wal) {
    if (pageSize <= 0) return {};
    auto whole = static_cast<sqlite3_int64>(bytes / static_cast<uintmax_t>(pageSize));
    if (pageCount <= whole) return {};
    // A few pages past the end may live in the log; more than it holds cannot.
    bool held = static_cast<uint64_t>(pageCount - whole) <= wal.pages.size();
    for (sqlite3_int64 p = whole + 1; held && p <= pageCount; ++p)
        held = wal.Holds(static_cast<uint32_t>(p));
    if (held) return {};
    return "the file is cut short: it ends after " + std::to_string(bytes) + " bytes, but its database has " +
           std::to_string(pageCount) + " pages of " + std::to_string(pageSize) + " bytes";
}

Check Validate(sqlite3* db, const std::string& path, const WalLog& wal,
               std::map<std::string, int, std::less<>>& values) {
    Check c;
    auto fail = [&](int rc) {
        c.inUse = IsInUse(rc);
        c.code = rc;
        c.problem = SqlReason(db, rc);
        return c;
    };
    int rc = SQLITE_OK;
    // One read transaction, so that the file's length is judged against the snapshot the checks read.
    if (!Exec(db, "BEGIN")) return fail(sqlite3_extended_errcode(db));
    struct EndRead {
        sqlite3* db;
        ~EndRead() { Exec(db, "COMMIT"); }
    } endRead{db};
    auto pragma = [&](const char* sql, sqlite3_int64& out) {
        Stmt q(db, sql, &rc);
        if (rc != SQLITE_OK) return false;
        rc = sqlite3_step(q.s);
        if (rc != SQLITE_ROW) return false;
        out = sqlite3_column_int64(q.s, 0);
        return true;
    };
    {
        // Before the integrity check, which walks every page the header claims.
        sqlite3_int64 pageSize = 0, pageCount = 0;
        if (!pragma("PRAGMA page_size", pageSize) || !pragma("PRAGMA page_count", pageCount)) return fail(rc);
        std::error_code ec;
        uintmax_t bytes = fs::file_size(path, ec);
        if (!ec) c.problem = CheckLength(pageSize, pageCount, bytes, wal);
        if (!c.problem.empty()) return c;
    }
    {
        // The full check: the quick one misses keys out of order, where a write would add a second row for
        // a key instead of replacing it. A save is small enough for it.
        Stmt q(db, "PRAGMA integrity_check(1)", &rc);
        if (rc != SQLITE_OK) return fail(rc);
        rc = sqlite3_step(q.s);
        if (rc != SQLITE_ROW) return fail(rc);
        const unsigned char* text = sqlite3_column_text(q.s, 0);
        std::string result = text ? reinterpret_cast<const char*>(text) : "";
        if (result != "ok") {
            c.problem = "integrity check failed: " + result;
            return c;
        }
    }
    sqlite3_int64 appId = 0;
    if (!pragma("PRAGMA application_id", appId)) return fail(rc);
    int objects = 0;
    bool hasPrefs = false;
    {
        Stmt q(db, "SELECT type, name FROM sqlite_schema", &rc);
        if (rc != SQLITE_OK) return fail(rc);
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            ++objects;
            const unsigned char* type = sqlite3_column_text(q.s, 0);
            const unsigned char* name = sqlite3_column_text(q.s, 1);
            if (type && name && std::strcmp(reinterpret_cast<const char*>(type), "table") == 0 &&
                std::strcmp(reinterpret_cast<const char*>(name), "prefs") == 0)
                hasPrefs = true;
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    if (objects == 0 && (appId == 0 || appId == kApplicationId)) return c;  // nothing saved yet
    // A later version of the game may add tables and indexes of its own: they are kept as they are.
    if (appId != kApplicationId || !hasPrefs) {
        c.problem = "not a Dunmarrow save (unexpected tables)";
        return c;
    }
    {
        // The two columns this version reads; others are fine as long as a row can be written without them.
        bool key = false, value = false, others = true;
        Stmt q(db, "PRAGMA table_info(prefs)", &rc);
        if (rc != SQLITE_OK) return fail(rc);
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(q.s, 1);
            const unsigned char* type = sqlite3_column_text(q.s, 2);
            bool notNull = sqlite3_column_int(q.s, 3) != 0;
            bool hasDefault = sqlite3_column_type(q.s, 4) != SQLITE_NULL;
            int pk = sqlite3_column_int(q.s, 5);
            auto is = [](const unsigned char* text, const char* want) {
                return text && sqlite3_stricmp(reinterpret_cast<const char*>(text), want) == 0;
            };
            if (name && std::strcmp(reinterpret_cast<const char*>(name), "key") == 0)
                key = is(type, "TEXT") && notNull && pk == 1;
            else if (name && std::strcmp(reinterpret_cast<const char*>(name), "value") == 0)
                value = is(type, "INTEGER") && notNull && pk == 0;
            else
                others = others && pk == 0 && (!notNull || hasDefault);
        }
        if (rc != SQLITE_DONE) return fail(rc);
        if (!key || !value || !others) {
            c.problem = "not a Dunmarrow save (unexpected columns)";
            return c;
        }
    }
    {
        Stmt q(db, "SELECT key, value FROM prefs", &rc);
        if (rc != SQLITE_OK) return fail(rc);
        while ((rc = sqlite3_step(q.s)) == SQLITE_ROW) {
            if (sqlite3_column_type(q.s, 0) != SQLITE_TEXT) {
                c.problem = "a key is not text";
                return c;
            }
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(q.s, 0)));
            if (sqlite3_column_type(q.s, 1) != SQLITE_INTEGER) {
                c.problem = "the value of '" + key + "' is not a whole number";
                return c;
            }
            sqlite3_int64 v = sqlite3_column_int64(q.s, 1);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                c.problem = "the value of '" + key + "' is out of range";
                return c;
            }
            values[std::move(key)] = static_cast<int>(v);
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    return c;
}

bool Exists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Moves a file to a name that must not exist yet; never replaces anything.
bool MoveNoReplace(const std::string& from, const std::string& to, std::string& error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // The file system cannot rename without replacing; a hard link refuses to replace too.
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0) return true;
            err = errno;
            unlink(to.c_str());
        } else {
            err = errno;
        }
    }
    error = std::strerror(err);
    return false;
}

// The n-th name beside path for a damaged file: path.corrupt, then path.corrupt.1, .2, ...
std::string AsideName(const std::string& path, int n) {
    std::string name = path + ".corrupt";
    if (n > 0) (name += '.') += std::to_string(n);
    return name;
}

// Moves path and its -wal/-shm/-journal files to the first free path.corrupt[.N]; returns the new name or
// empty.
// Without withMain only the side files move (their save is gone, but they are never thrown away).
std::string MoveAside(const std::string& path, std::string& error, bool withMain = true) {
    for (int n = 0; n < 10000; ++n) {
        const std::string target = AsideName(path, n);
        if (Exists(target) || Exists(target + "-wal") || Exists(target + "-shm") ||
            Exists(target + "-journal"))
            continue;
        if (withMain && !MoveNoReplace(path, target, error)) {
            if (Exists(target)) continue;  // taken meanwhile
            return {};
        }
        for (const char* side : {"-wal", "-shm", "-journal"}) {
            if (!Exists(path + side)) continue;
            std::string sideError;
            if (!MoveNoReplace(path + side, target + side, sideError)) {
                // A stale log left behind would be replayed into the fresh save.
                error = "could not move its " + std::string(side) + " file: " + sideError;
                return {};
            }
        }
        return target;
    }
    error = "no free name for the moved save";
    return {};
}

// Copies a file to the first free name FROM.corrupt[.N], never replacing anything; returns the name or empty.
std::string CopyAside(const std::string& from, std::string& error) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return {};
    }
    std::string target;
    int out = -1;
    for (int n = 0; n < 10000 && out < 0; ++n) {
        target = AsideName(from, n);
        out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST) break;
    }
    bool ok = out >= 0;
    if (!ok) error = errno == EEXIST ? "no free name for the copy" : std::strerror(errno);
    char buf[1 << 16];
    while (ok) {
        ssize_t got = read(in, buf, sizeof buf);
        if (got == 0) break;
        ok = got > 0 && write(out, buf, static_cast<size_t>(got)) == got;
        if (!ok) error = std::strerror(errno);
    }
    if (ok && fsync(out) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    close(in);
    if (out >= 0) {
        close(out);
        if (!ok) unlink(target.c_str());
    }
    return ok ? target : std::string();
}

// Permissions are probed by name (no descriptor is opened and closed: that would drop the locks SQLite
// holds on the same file), with the rights the process runs with.
bool Allowed(const std::string& p, int mode, int& err) {
    if (faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0) return true;
    err = errno;
    return err == ENOENT;
}

// Why the save or a file beside it may not be read; empty when they may.
std::string Unreadable(const std::string& path) {
    for (const char* side : {"", "-wal", "-shm"}) {
        int err = 0;
        if (!Allowed(path + side, R_OK, err) && (err == EACCES || err == EPERM))
            return *side ? "its " + std::string(side) + " file: permission denied" : "permission denied";
    }
    return {};
}

// Why progress could not be written to the save; empty when nothing stands in the way.
std::string ReadOnlyReason(const std::string& path) {
    auto reason = [](int err, const std::string& what) {
        return err == EROFS ? std::string("the disk is read-only") : what + " is read-only";
    };
    auto refused = [](int err) { return err == EACCES || err == EPERM || err == EROFS; };
    // SQLite makes its -wal and -shm files beside the save.
    fs::path dir = fs::path(path).parent_path();
    int err = 0;
    if (!Allowed(dir.empty() ? "." : dir.string(), W_OK | X_OK, err) && refused(err))
        return reason(err, "its folder");
    for (const char* side : {"", "-wal", "-shm"})
        if (!Allowed(path + side, W_OK, err) && refused(err))
            return reason(err, *side ? "its " + std::string(side) + " file" : std::string("the file"));
    return {};
}

sqlite3* OpenDb(const std::string& path, bool create, int* rc) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    *rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (db) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Closing must not fold a log into a file that may yet be moved aside untouched.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // A save may carry tables, triggers and views of a later version: nothing in them may do more
        // than plain SQL on the save itself.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    return db;
}

// Reads a save without writing anything beside it (no -wal or -shm), for a folder we may not write in.
// Only sound when no -wal file holds newer commits.
bool ReadUntouched(const std::string& path, std::map<std::string, int, std::less<>>& values) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#') {
            static const char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(ch) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(ch) & 0xf];
        } else {
            uri += ch;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        ok = Validate(db, path, WalLog{}, values).problem.empty();
    }
    sqlite3_close(db);
    if (!ok) values.clear();
    return ok;
}

}  // namespace

void SqlitePrefStore::Tell(const std::string& message) {
    // The game prints errors of the log on stderr, so this reaches the player there too.
    std::string shown = PrintableText(message);
    Log::Error(shown);
    notices_.push_back(std::move(shown));
}

bool SqlitePrefStore::OpenExisting() {
    std::error_code ec;
    int rc = SQLITE_OK;
    // Permissions are no damage: such a save stays where it is.
    if (std::string why = Unreadable(path_); !why.empty()) {
        Tell("the save '" + path_ + "' cannot be read (" + why +
             "); it was left where it is and progress will not be saved this session");
        return false;
    }
    const std::string readOnly = ReadOnlyReason(path_);
    const WalLog wal = ReadWalLog(path_ + "-wal");
    if (wal.damaged) {
        // SQLite would pass over this log and later overwrite it, commits and all.
        std::string error;
        std::string copy = CopyAside(path_ + "-wal", error);
        if (copy.empty()) {
            Tell("the log of the save '" + path_ +
                 "' (its -wal file) is damaged and no copy of it could be kept (" + error +
                 "); the save was left alone and progress will not be saved this session");
            return false;
        }
        Tell("the log of the save '" + path_ +
             "' (its -wal file) is damaged, so the latest progress in it cannot be read; a copy "
             "was kept as '" +
             copy + "'");
    }

    Check check;
    sqlite3* db = nullptr;
    uintmax_t bytes = fs::file_size(path_, ec);
    if (!ec && bytes > 0 && bytes < kMinSaveBytes) {
        check.problem = "the file is too short to be a save (" + std::to_string(bytes) +
                        (bytes == 1 ? " byte)" : " bytes)");
    } else {
        db = OpenDb(path_, false, &rc);
        if (rc != SQLITE_OK) {
            check.problem = SqlReason(db, rc);
            check.inUse = IsInUse(rc);
            check.code = rc;
        } else {
            check = Validate(db, path_, wal, values_);
        }
    }
    if (check.problem.empty() && readOnly.empty() && sqlite3_db_readonly(db, "main") == 1) {
        // The file may be written, but its header asks for a newer format than SQLite here can write
        // (or is damaged just there). What it holds goes on in a new save; the file is kept as it is.
        sqlite3_close(db);
        std::string error;
        std::string aside = MoveAside(path_, error);
        if (aside.empty()) {
            Tell("the save '" + path_ +
                 "' is in a format this version cannot write, and could not be moved aside (" + error +
                 "); it was loaded, but progress made this session will not be saved");
            return false;
        }
        movedTo_ = aside;
        Tell("the save '" + path_ + "' is in a format this version cannot write; it was moved to '" + aside +
             "' and what it held goes on in a new save at '" + path_ + "'");
        return true;
    }
    if (check.problem.empty()) {
        db_ = db;
        if (!readOnly.empty() || sqlite3_db_readonly(db, "main") == 1) {
            Tell("the save '" + path_ + "' cannot be written (" +
                 (readOnly.empty() ? std::string("it was opened read-only") : readOnly) +
                 "); it was loaded, but progress made this session will not be saved");
            toldNotKept_ = true;
        }
    } else {
        sqlite3_close(db);
        values_.clear();
        if (check.inUse) {
            Tell("the save '" + path_ + "' is in use by another program (" + check.problem +
                 "); it was left alone and progress will not be saved this session");
            return false;
        }
        if (IsAccessProblem(check.code)) {
            std::string why = readOnly.empty() ? check.problem : readOnly;
            if (!Exists(path_ + "-wal") && ReadUntouched(path_, values_)) {
                Tell("the save '" + path_ + "' cannot be written (" + why +
                     "); it was loaded, but progress made this session will not be saved");
                return false;
            }
            if (!readOnly.empty()) {
                Tell("the save '" + path_ + "' cannot be opened (" + why +
                     "); it was left where it is and progress will not be saved this session");
                return false;
            }
        }
        std::string error;
        std::string aside = MoveAside(path_, error);
        if (aside.empty()) {
            Tell("the save '" + path_ + "' could not be read (" + check.problem +
                 ") and could not be moved aside to '" + path_ + ".corrupt' (" + error +
                 "); it was left alone and progress will not be saved this session");
            return false;
        }
        movedTo_ = aside;
        Tell("the save '" + path_ + "' could not be read (" + check.problem + "); it was moved to '" + aside +
             "' and a new save was started at '" + path_ + "'");
    }
    return true;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const std::string& path) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(path));
    if (path.empty()) {
        store->Tell("no save file given; progress will not be saved this session");
        return store;
    }
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    bool exists = !ec && st.type() != fs::file_type::not_found;
    if (exists && st.type() != fs::file_type::regular) {
        store->Tell("the save '" + path +
                    "' is not a regular file; it was left alone and progress will not "
                    "be saved this session");
        return store;
    }

    if (exists && !store->OpenExisting()) return store;

    bool orphans = !exists && (Exists(path + "-wal") || Exists(path + "-shm") || Exists(path + "-journal"));
    if (orphans) {
        // Logs with no save beside them would be replayed into, or wiped by, the new save.
        std::string error;
        std::string aside = MoveAside(path, error, false);
        if (aside.empty()) {
            store->Tell("the save '" + path +
                        "' is missing but its log files are there and could not be moved "
                        "aside (" +
                        error + "); they were left alone and progress will not be saved this session");
            return store;
        }
        store->movedTo_ = aside;
        store->Tell("the save '" + path + "' is missing but its log files were there; they were moved to '" +
                    aside + "-wal' (and -shm) and a new save was started at '" + path + "'");
    }

    int rc = SQLITE_OK;
    if (!store->db_) {
        sqlite3* db = OpenDb(path, true, &rc);
        if (rc != SQLITE_OK) {
            store->Tell("could not create the save '" + path + "' (" + SqlReason(db, rc) +
                        "); progress will not be saved this session");
            sqlite3_close(db);
            return store;
        }
        store->db_ = db;
    }

    sqlite3* db = store->db_;
    // WAL with a full sync: a committed write survives a power cut, and a torn one is rolled back.
    {
        Stmt q(db, "PRAGMA journal_mode=WAL", &rc);
        const unsigned char* mode = nullptr;
        if (rc == SQLITE_OK && sqlite3_step(q.s) == SQLITE_ROW) mode = sqlite3_column_text(q.s, 0);
        if (!mode || sqlite3_stricmp(reinterpret_cast<const char*>(mode), "wal") != 0)
            Log::Warning("the save '" + path + "' stays in its old journal mode: " + sqlite3_errmsg(db));
    }
    Exec(db, "PRAGMA synchronous=FULL");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // A file with nothing in it yet gets the table; an existing save already has it.
    Stmt hasTable(db, "SELECT 1 FROM sqlite_schema WHERE name = 'prefs'", &rc);
    bool fresh = rc == SQLITE_OK && sqlite3_step(hasTable.s) == SQLITE_DONE;
    if (fresh) {
        bool made = Exec(db, "BEGIN IMMEDIATE") && Exec(db, kCreateSchema) &&
                    Exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
                    Exec(db, "COMMIT");
        if (!made) {
            store->ReportWriteFailure(sqlite3_extended_errcode(db), "prepare");
            if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        }
    }
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
    if (rc != SQLITE_OK) store->upsert_ = nullptr;  // prepared again at the next write
    // A new file gets what the store holds already (a save carried over from one it could not write).
    if (fresh && !store->values_.empty()) {
        std::set<std::string, std::less<>> keys;
        for (const auto& [key, value] : store->values_)
            keys.insert(key);
        if (!store->Commit(keys)) store->unsaved_ = std::move(keys);
    }
    return store;
}

SqlitePrefStore::~SqlitePrefStore() {
    sqlite3_finalize(upsert_);
    if (db_) sqlite3_close(db_);
}

void SqlitePrefStore::ReportWriteFailure(int code, const char* what) {
    if (toldNotKept_ || !reportedFailures_.insert(code & 0xff).second) return;
    Log::Error(PrintableText(
        "could not " + std::string(what) + " the save '" + path_ + "' (" + SqlReason(db_, code) +
        "); progress is kept for this session and saving is retried with the next change"));
}

bool SqlitePrefStore::Commit(const std::set<std::string, std::less<>>& keys) {
    if (!db_) return true;
    if (!upsert_ && sqlite3_prepare_v3(db_,
                                       "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                       -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
        upsert_ = nullptr;
        ReportWriteFailure(sqlite3_extended_errcode(db_), "write to");
        return false;
    }
    auto writeOne = [&](const std::string& key) {
        auto it = values_.find(key);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_, 2, it == values_.end() ? 0 : it->second);
        int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        return rc == SQLITE_DONE;
    };
    bool ok = Exec(db_, "BEGIN IMMEDIATE");
    for (const std::string& k : keys)
        if (ok) ok = writeOne(k);
    for (const std::string& k : unsaved_)
        if (ok && !keys.contains(k)) ok = writeOne(k);
    if (ok) ok = Exec(db_, "COMMIT");
    if (!ok) {
        ReportWriteFailure(sqlite3_extended_errcode(db_), "write to");
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        return false;
    }
    unsaved_.clear();
    return true;
}

void SqlitePrefStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (groupDepth_ > 0) {
        if (!undo_.contains(key))
            undo_.emplace(std::string(key),
                          it == values_.end() ? std::nullopt : std::optional<int>(it->second));
    } else if (it != values_.end() && it->second == value && !unsaved_.contains(key)) {
        return;  // already on disk
    }
    MemoryPrefStore::SetInt(key, value);
    if (groupDepth_ > 0) return;
    std::set<std::string, std::less<>> keys{std::string(key)};
    // A failed write stays in memory and goes out with the next one that works.
    if (!Commit(keys)) unsaved_.insert(std::string(key));
}

bool SqlitePrefStore::Group(const std::function<void()>& fn) {
    if (!fn) return true;
    if (groupDepth_ > 0) {
        fn();
        return true;
    }
    auto rollBack = [&] {
        for (auto& [k, old] : undo_) {
            if (old)
                values_[k] = *old;
            else
                values_.erase(k);
        }
        undo_.clear();
    };
    ++groupDepth_;
    try {
        fn();
    } catch (...) {
        // A group cut short saves nothing and leaves the store usable.
        --groupDepth_;
        rollBack();
        throw;
    }
    --groupDepth_;
    std::set<std::string, std::less<>> keys;
    for (auto& [k, old] : undo_)
        keys.insert(k);
    bool ok = Commit(keys);
    if (!ok) rollBack();
    undo_.clear();
    return ok;
}

std::string DefaultSavePath() {
    if (char* pref = SDL_GetPrefPath("Dunmarrow", "Dunmarrow")) {
        std::string dir = pref;
        SDL_free(pref);
        return dir + "save.db";
    }
    std::vector<fs::path> candidates;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        candidates.emplace_back(fs::path(xdg) / "dunmarrow");
    if (const char* home = std::getenv("HOME"); home && *home)
        candidates.emplace_back(fs::path(home) / ".local" / "share" / "dunmarrow");
    for (const fs::path& dir : candidates) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!ec && fs::is_directory(dir, ec)) return (dir / "save.db").string();
    }
    Log::Warning("no user data folder found; the save goes in the current directory");
    return "save.db";
}

}  // namespace dm
