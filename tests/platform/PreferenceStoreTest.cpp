/*
 * Exercises a key-value store that keeps writes pending until Save, first over memory and SQLite
 * alike, then on the SQLite file itself. The usual path is to write through one store, save, and
 * reopen the file with another to see what is really on disk. A raw second connection and child
 * processes that get killed bring about failures the store cannot cause itself: refused rows, a
 * held lock, a save cut short. Throughout, a batch must land whole or not at all, and a failed one
 * must stay pending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PreferenceStore.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

namespace pomora {
namespace {

using Entries = std::map<std::string, PreferenceValue, std::less<>>;
using ::testing::HasSubstr;

// A second connection to a store's file, to set up what the store itself cannot: a foreign
// table, a trigger that refuses a key, a lock held by someone else.
class RawConnection {
public:
    // Opening creates the file when it is absent, which one damaged-file case relies on to build a
    // table before any store exists.
    explicit RawConnection(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(_db));
        }
    }
    ~RawConnection() { sqlite3_close(_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs one or several statements separated by semicolons, and throws with the SQL and SQLite's
    // message at the first that fails.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error != nullptr ? error : "?";
            // The message belongs to SQLite and is copied into `message` before it is freed here.
            sqlite3_free(error);
            throw std::runtime_error(sql + ": " + message);
        }
    }

    // Returns "ok" for a sound database, otherwise the first problem found or the connection's
    // error text.
    std::string IntegrityCheck() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &statement, nullptr);
        std::string result = sqlite3_step(statement) == SQLITE_ROW
                                 ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                                 : sqlite3_errmsg(_db);
        // Finalizing invalidates the column text, so `result` has to hold its own copy by now.
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* _db = nullptr;
};

// Makes every Save that writes the key "blocked" fail in the middle of its transaction.
void BlockKey(const std::filesystem::path& path) {
    // The trigger is stored in the file, so it also acts on the connections of stores opened on
    // it, and it stays after this temporary connection closes. ABORT undoes only the refused
    // insert; undoing the earlier writes of the batch is left to the store.
    RawConnection(path).Exec(
        "CREATE TRIGGER refuse_blocked BEFORE INSERT ON preferences "
        "WHEN NEW.key = 'blocked' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
}

// A temporary from here opens the file, is read, and closes again at the end of the statement,
// which is how the tests see what is on disk.
std::unique_ptr<PreferenceStore> OpenStore(const std::filesystem::path& path) {
    return std::make_unique<PreferenceStore>(OpenSqlitePreferences(path.string()));
}

// ---- The front's behaviour, the same over memory and over SQLite ----

class PreferenceStoreFront : public ::testing::TestWithParam<bool> {
protected:
    bool OnSqlite() const { return GetParam(); }
    std::unique_ptr<PreferenceStore> Open() const {
        // The default constructor has no file behind it.
        return OnSqlite() ? OpenStore(_file) : std::make_unique<PreferenceStore>();
    }
    // What a fresh run would see must be what the saved store shows.
    void ExpectDurable(const PreferenceStore& store) const {
        // The second store opens the file while the first is still open, so it sees only what was
        // committed. Over memory there is nothing to reopen, and only the pending flag is checked.
        EXPECT_FALSE(store.HasPendingChanges());
        if (OnSqlite()) {
            EXPECT_EQ(OpenStore(_file)->Entries(), store.Entries());
        }
    }

private:
    test::TempDir _dir;
    // Built from `_dir`, so it must stay declared after it.
    std::filesystem::path _file = _dir / "prefs.db";
};

// A key holds one value of one kind. Writing text to "switched" replaces its number, and asking
// for the other kind behaves as if the key were absent: the fallback, or nothing when none is
// given.
TEST_P(PreferenceStoreFront, KindsAreSeparate) {
    auto store = Open();
    store->SetInt("n", 7);
    store->SetString("s", "seven");
    store->SetInt("switched", 1);
    store->SetString("switched", "now text");

    EXPECT_EQ(store->GetInt("n"), 7);
    EXPECT_EQ(store->GetString("n"), std::nullopt);
    EXPECT_EQ(store->GetString("n", "fallback"), "fallback");
    EXPECT_EQ(store->GetString("s"), "seven");
    EXPECT_EQ(store->GetInt("s", -3), -3);
    EXPECT_EQ(store->GetInt("switched", 5), 5);
    EXPECT_EQ(store->GetString("switched"), "now text");
    EXPECT_EQ(store->GetInt("absent", 42), 42);
    EXPECT_EQ(store->GetString("absent"), std::nullopt);
    EXPECT_TRUE(store->HasKey("s"));
    EXPECT_FALSE(store->HasKey("absent"));

    store->Save();
    ExpectDurable(*store);
}

// Covers a key already saved, one that was only pending, and one that never existed; deleting the
// last must do no harm.
TEST_P(PreferenceStoreFront, DeleteKeyRemovesSavedAndPendingValues) {
    auto store = Open();
    store->SetInt("saved", 1);
    store->SetString("kept", "x");
    store->Save();

    store->DeleteKey("saved");
    store->SetInt("pending", 3);
    store->DeleteKey("pending");
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("saved"));
    EXPECT_EQ(store->GetInt("saved", 9), 9);

    store->Save();
    EXPECT_EQ(store->Entries(), (Entries{{"kept", "x"}}));
    ExpectDurable(*store);
}

// The erase and the later writes travel in one Save, so the erase has to be applied first. In the
// other order "_COIN" would be lost with the old values.
TEST_P(PreferenceStoreFront, DeleteAllThenSetThenSaveKeepsOnlyTheNewValues) {
    auto store = Open();
    store->SetInt("_COIN", 100);
    store->SetString("_weChatOpenId", "o-123");
    store->Save();

    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    store->SetInt("_COIN", 2000);
    store->SetInt("_INIT", 1);

    store->Save();
    EXPECT_EQ(store->Entries(), (Entries{{"_COIN", 2000}, {"_INIT", 1}}));
    ExpectDurable(*store);
}

// Equality includes the kind: 7 over 7 is no change, while "7" over 7 is one and has to be saved.
TEST_P(PreferenceStoreFront, WritingWhatAKeyHoldsLeavesNothingToSaveButAnotherKindDoes) {
    auto store = Open();
    store->SetInt("n", 7);
    store->SetString("s", "seven");
    store->Save();

    store->SetInt("n", 7);
    store->SetString("s", "seven");
    EXPECT_FALSE(store->HasPendingChanges());

    store->SetString("n", "7");  // the same text, but no longer a number
    store->SetInt("s", 0);
    EXPECT_TRUE(store->HasPendingChanges());
    store->Save();
    EXPECT_EQ(store->Entries(), (Entries{{"n", "7"}, {"s", 0}}));
    ExpectDurable(*store);
}

// Runs each test with false for memory and true for SQLite, and the names show which one failed.
INSTANTIATE_TEST_SUITE_P(MemoryAndSqlite, PreferenceStoreFront, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Sqlite" : "Memory"; });

// ---- The SQLite file ----

class SqlitePreferences : public ::testing::Test {
protected:
    test::TempDir _dir;
    std::filesystem::path _file = _dir / "prefs.db";
};

TEST_F(SqlitePreferences, ValuesSurviveReopenExactly) {
    // Keys and values that would break SQL built from text, or text handled as C strings.
    const Entries values{
        {"min", INT32_MIN},
        {"max", INT32_MAX},
        {"zero", 0},
        {"", "empty key"},
        {"empty", ""},
        {"chinese", "元宝 红包"},
        {"'); DROP TABLE preferences; --", "x' OR '1'='1"},
        {"nul", std::string("a\0b", 3)},
        {"not utf-8", "\xff\xfe"},
        {"long", std::string(100000, 'z')},
    };
    {
        auto store = OpenStore(_file);
        // The setter is chosen by the kind each variant holds, so numbers and text both pass
        // through the public calls.
        for (const auto& [key, value] : values) {
            if (const auto* number = std::get_if<int32_t>(&value)) {
                store->SetInt(key, *number);
            } else {
                store->SetString(key, std::get<std::string>(value));
            }
        }
        store->Save();
    }
    EXPECT_EQ(OpenStore(_file)->Entries(), values);

    // A later batch rewrites existing rows, kind included, and leaves the others alone.
    {
        auto store = OpenStore(_file);
        store->SetString("zero", "now text");
        store->SetInt("empty", 5);
        store->Save();
    }
    // The expected result starts from the full first batch, so a row that the second batch lost or
    // altered by mistake would show up.
    Entries changed = values;
    changed["zero"] = "now text";
    changed["empty"] = 5;
    EXPECT_EQ(OpenStore(_file)->Entries(), changed);
}

// Even DeleteAll is only pending until Save, so the reopened file still holds the 1 from the one
// batch that was saved.
TEST_F(SqlitePreferences, WritesWithoutSaveAreLostOnReopen) {
    {
        auto store = OpenStore(_file);
        store->SetInt("_COIN", 1);
        store->Save();
        store->SetInt("_COIN", 2);
        store->SetString("unsaved", "x");
        store->DeleteAll();
    }
    EXPECT_EQ(OpenStore(_file)->Entries(), (Entries{{"_COIN", 1}}));
}

// Two levels are missing here, "data" and "pomora" below it; opening the store must make both.
TEST_F(SqlitePreferences, CreatesMissingParentFolders) {
    std::filesystem::path nested = _dir / "data" / "pomora" / "prefs.db";
    {
        auto store = OpenStore(nested);
        store->SetInt("a", 1);
        store->Save();
    }
    EXPECT_EQ(OpenStore(nested)->GetInt("a"), 1);
}

// The files beside `file` that a damaged save was moved to.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        std::string name = entry.path().filename().string();
        // Searching backwards from position 0 is a test for a prefix. The log and index files
        // moved along with a save are left out, so one damaged save counts once.
        if (name.rfind(file.filename().string() + ".damaged-", 0) == 0 &&
            name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            aside.push_back(entry.path());
    }
    return aside;
}

std::string Contents(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are, since the test compares whole files before and
    // after a move.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SqlitePreferences, AFileThatIsNoStoreIsMovedAsideAndAFreshStoreKeepsWhatStillReads) {
    // A store of many pages, so that a cut leaves some whole and loses others.
    Entries many;
    // About 80,000 bytes of values in all. The letter depends on the number, so "key27" holds 200
    // times 'b', and a value that ended up under a neighbouring key would be noticed.
    for (int i = 0; i < 400; ++i)
        many["key" + std::to_string(i)] = std::string(200, static_cast<char>('a' + i % 26));
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        bool keepsSome;  // some of `many` survive
    };
    const Case cases[] = {
        {"garbage",
         [](const auto& path) {
             std::ofstream(path) << std::string(8192, '#') << "not a database";
         },
         false},
        {"its last page cut off",
         [&](const auto& path) {
             {
                 auto store = OpenStore(path);
                 for (const auto& [key, value] : many)
                     store->SetString(key, std::get<std::string>(value));
                 store->Save();
             }  // closing the last connection moves the log into the file
             // Takes 4096 bytes off a file many times that size, so the damage is at the end and
             // earlier pages can still be read.
             std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4096);
         },
         true},
        {"other table shape",
         [](const auto& path) {
             // Same table name but no column for the kind, so its row cannot be taken over even
             // though SQLite reads the file without trouble.
             RawConnection(path).Exec(
                 "CREATE TABLE preferences (key TEXT PRIMARY KEY, value TEXT);"
                 "INSERT INTO preferences VALUES ('k', 'v')");
         },
         false},
        {"a row of a kind it never writes",
         [&](const auto& path) {
             {
                 auto store = OpenStore(path);
                 store->SetString("key1", std::get<std::string>(many.at("key1")));
                 store->Save();
             }
             RawConnection raw(path);
             // Lifts the table's own check for this connection only, so that a row of kind 'float'
             // can get in. Reopening must keep "key1" and leave "odd" out.
             raw.Exec("PRAGMA ignore_check_constraints = ON");
             raw.Exec("INSERT INTO preferences VALUES ('odd', 'float', 1.5)");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that files moved aside in an earlier one are not counted.
        test::TempDir dir;
        std::filesystem::path path = dir / "prefs.sqlite3";
        c.make(path);
        // Taken before the store opens the file, to show afterwards that the moved file has the
        // same bytes.
        std::string before = Contents(path);

        std::vector<std::string> notices;
        auto store = std::make_unique<PreferenceStore>(OpenSqlitePreferences(
            path.string(), [&](const std::string& line) { notices.push_back(line); }));
        auto aside = MovedAside(path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Contents(aside[0]), before) << "moved, not changed";
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], HasSubstr("could not be read"));
        EXPECT_THAT(notices[0], HasSubstr(aside[0].filename().string()));

        // Whatever was kept is exactly what had been saved.
        for (const auto& [key, value] : store->Entries()) {
            // How many rows survive a cut is not fixed, but each survivor must be a known key with
            // its full value. The "odd" row would fail here because it is not in `many`.
            ASSERT_TRUE(many.count(key)) << key;
            EXPECT_EQ(value, many.at(key)) << key;
        }
        EXPECT_EQ(!store->Entries().empty(), c.keepsSome) << store->Entries().size();
        if (c.keepsSome) {
            EXPECT_THAT(notices[0], HasSubstr("values that still read"));
        }

        // The fresh store is a store: it saves, and the next start says nothing.
        store->SetInt("after", 1);
        store->Save();
        store.reset();
        notices.clear();
        auto again = std::make_unique<PreferenceStore>(OpenSqlitePreferences(
            path.string(), [&](const std::string& line) { notices.push_back(line); }));
        EXPECT_EQ(again->GetInt("after"), 1);
        EXPECT_TRUE(notices.empty());
        // Still one: reopening the fresh store must not move it aside in turn.
        EXPECT_EQ(MovedAside(path).size(), 1u);
    }
}

// A folder stands where the file should be. That is not a damaged save, so nothing may be moved,
// and the error has to name the path.
TEST_F(SqlitePreferences, WhatCannotBeOpenedAtAllIsAnErrorAndLeftAlone) {
    std::filesystem::path path = _dir / "a folder";
    std::filesystem::create_directory(path);
    try {
        OpenStore(path);
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(path.string()));
    }
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(MovedAside(path).empty());
}

TEST_F(SqlitePreferences, AnExistingFolderIsMadeThePlayersAlone) {
    std::filesystem::path folder = _dir / "shared";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    // Opening is enough to tighten the rights from 0755 to 0700; nothing is saved here.
    OpenStore(folder / "prefs.sqlite3");
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms(0700));
}

// A data folder the game cannot write does not stop it: what the save holds is read without
// writing, said once, and saved whole when the folder can be written again.
TEST_F(SqlitePreferences, AReadOnlyDataFolderIsReadSaidOnceAndSavedWhenItCanBe) {
    struct Case {
        const char* name;
        bool saved;         // a save is there
        bool killed;        // its game was killed, leaving its log and index beside it
        bool folderExists;  // else the read-only folder is the one above it
    };
    for (const Case& c :
         {Case{"a saved game", true, false, true}, Case{"a killed game's save", true, true, true},
          Case{"an empty folder", false, false, true},
          Case{"a folder not made yet", false, false, false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::path parent = _dir / c.name;
        std::filesystem::path folder = parent / "data";
        std::filesystem::path file = folder / "prefs.sqlite3";
        std::filesystem::create_directories(c.folderExists ? folder : parent);
        // In the killed case the process leaves before `store` is destroyed. The connection is
        // never closed, so the log is not folded into the file and stays beside it.
        auto save = [&] {
            auto store = OpenStore(file);
            store->SetInt("a", 1);
            store->SetString("s", "kept");
            store->Save();
            if (c.killed) _exit(0);
        };
        if (c.killed) {
            pid_t child = fork();
            // The child never gets past this call, because `save` ends in _exit when `killed` is
            // set. Otherwise it would go on running the test as a second copy.
            if (child == 0) save();
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // Makes sure the case is what it claims: without a log left behind it would only
            // repeat the first one.
            ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
        } else if (c.saved) {
            save();
        }
        const Entries before = c.saved ? Entries{{"a", 1}, {"s", "kept"}} : Entries{};
        // The folder is locked only now, after the save has been put in it. Where that cannot be
        // done the whole test is skipped, remaining cases included.
        test::ReadOnlyFolder readOnly(c.folderExists ? folder : parent);
        if (!readOnly.Why().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.Why();

        std::vector<std::string> notices;
        auto store = std::make_unique<PreferenceStore>(OpenSqlitePreferences(
            file.string(), [&](const std::string& line) { notices.push_back(line); }));
        EXPECT_EQ(store->Entries(), before);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_THAT(notices[0], HasSubstr("cannot be written"));
        EXPECT_THAT(notices[0], HasSubstr("in memory"));
        EXPECT_TRUE(store->SavesToldUnwritable());

        store->SetInt("a", 2);
        store->SetInt("b", 3);
        // Failing twice shows that the first failure neither dropped the changes nor led to a
        // second notice. The values stay readable from memory meanwhile.
        EXPECT_THROW(store->Save(), std::runtime_error);
        EXPECT_THROW(store->Save(), std::runtime_error) << "still read-only";
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetInt("a"), 2);
        EXPECT_EQ(notices.size(), 1u) << "said once";

        readOnly.MakeWritable();
        // The same store object recovers without being reopened: this Save writes all that was
        // held back, and the next one works as usual.
        store->Save();
        EXPECT_FALSE(store->SavesToldUnwritable());
        store->SetInt("c", 4);
        store->Save();
        store.reset();
        // For the saved game this makes a = 2, b = 3, c = 4 and the untouched s = "kept"; without
        // a save, only the first three.
        Entries after = before;
        after["a"] = 2;
        after["b"] = 3;
        after["c"] = 4;
        EXPECT_EQ(OpenStore(file)->Entries(), after);
        EXPECT_EQ(notices.size(), 1u);
    }
}

TEST_F(SqlitePreferences, FailedSaveKeepsChangesPendingForARetry) {
    auto store = OpenStore(_file);
    store->SetInt("a", 1);
    store->Save();
    // Set up after the first Save, so the file already holds a = 1 when the next batch is refused.
    BlockKey(_file);

    store->SetInt("a", 2);
    store->SetString("blocked", "x");
    try {
        store->Save();
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(_file.string()));
        EXPECT_THAT(error.what(), HasSubstr("refused by the test"));
    }
    // Both changes must stay pending, not just the refused one: "a" could have been written by
    // itself, but its batch was undone.
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetInt("a"), 2);

    RawConnection(_file).Exec("DROP TRIGGER refuse_blocked");
    // No value is set again; the retry works from what the failed Save left pending.
    store->Save();
    EXPECT_EQ(OpenStore(_file)->Entries(), (Entries{{"a", 2}, {"blocked", "x"}}));
}

TEST_F(SqlitePreferences, BatchThatFailsHalfWayLeavesTheFileAsBefore) {
    const Entries saved{{"a", 1}, {"m", "old"}, {"z", 3}};
    // The second round puts DeleteAll at the head of the batch, so that undoing must also bring
    // back rows that were erased, not only those overwritten.
    for (bool eraseAll : {false, true}) {
        SCOPED_TRACE(eraseAll ? "after DeleteAll" : "plain batch");
        std::filesystem::path path = _dir / (eraseAll ? "erase.db" : "plain.db");
        {
            auto store = OpenStore(path);
            store->SetInt("a", 1);
            store->SetString("m", "old");
            store->SetInt("z", 3);
            store->Save();
        }
        BlockKey(path);

        // Keys are written in order: the erase and "a" are done when "blocked" fails.
        auto store = OpenStore(path);
        if (eraseAll) {
            store->DeleteAll();
        }
        store->SetInt("a", 10);
        store->SetString("blocked", "x");
        store->DeleteKey("z");
        store->SetInt("zz", 5);
        EXPECT_THROW(store->Save(), std::runtime_error);

        // "z" and "zz" sort after "blocked" and were never reached. "a" had already become 10 and
        // must read 1 again, and "m" must be back in the round that erased everything.
        EXPECT_EQ(OpenStore(path)->Entries(), saved);
    }
}

TEST_F(SqlitePreferences, SaveWhileAnotherWriterHoldsTheFileFailsCleanly) {
    auto store = OpenStore(_file);
    store->SetInt("a", 1);
    store->Save();

    RawConnection other(_file);
    // BEGIN IMMEDIATE takes the write lock at once and keeps it until COMMIT, so the store's Save
    // finds the file held by another writer.
    other.Exec("BEGIN IMMEDIATE; INSERT INTO preferences VALUES ('other', 'int', 7)");
    store->SetInt("a", 2);
    EXPECT_THROW(store->Save(), std::runtime_error);
    EXPECT_TRUE(store->HasPendingChanges());

    other.Exec("COMMIT");
    store->Save();
    // The store writes only its own changes, so the row the other connection added in the meantime
    // survives the retry.
    EXPECT_EQ(OpenStore(_file)->Entries(), (Entries{{"a", 2}, {"other", 7}}));
    EXPECT_EQ(other.IntegrityCheck(), "ok");
}

// ---- A process killed in the middle of its work ----

// Runs `work` in a child process that reports progress as ints on a pipe, and kills it with
// SIGKILL once `enough` says so. Returns the last progress value read.
int RunAndKill(const std::function<void(int reportFd)>& work,
               const std::function<bool(int progress)>& enough) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork");
    }
    if (child == 0) {
        // Each side closes the end of the pipe it does not use.
        close(fds[0]);
        // An exception must not leave the child's copy of the test, or that copy would carry on
        // with the rest of the run. Status 3 tells the parent what happened.
        try {
            work(fds[1]);
        } catch (...) {
            _exit(3);
        }
        // Holds the child until the signal comes, since returning would run the caller's code a
        // second time.
        for (;;) {
            pause();
        }
    }
    // Needed for the loop below to end if the child dies early: while any writing end is open,
    // `read` keeps waiting instead of reporting the end.
    close(fds[1]);
    // Stays -1 when the child reported nothing at all.
    int progress = -1;
    int value = 0;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        progress = value;
        if (enough(progress)) {
            break;
        }
    }
    // SIGKILL cannot be caught, so the child gets no chance to save or clean up.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so the caller opens the file with no other process
    // still writing to it.
    waitpid(child, &status, 0);
    close(fds[0]);
    // Fails if the child exited by itself, for example with 3 after an exception or 4 after a
    // failed report.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended on its own, status " << status;
    return progress;
}

void Report(int fd, int value) {
    // Runs in the child, so a failed write ends that process rather than throwing.
    if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        _exit(4);
    }
}

TEST_F(SqlitePreferences, KilledProcessKeepsExactlyWhatItSaved) {
    RunAndKill(
        [&](int fd) {
            auto store = OpenStore(_file);
            store->SetInt("_COIN", 500);
            store->SetString("_weChatOpenId", "o-1");
            store->SetInt("gone", 1);
            store->Save();
            // This deletion is saved, unlike the writes after the second Save, so "gone" must be
            // missing and "_COIN" must be 500 rather than 999.
            store->DeleteKey("gone");
            store->Save();
            store->SetInt("_COIN", 999);
            store->SetString("unsaved", "x");
            store->DeleteAll();
            // Sent only after the unsaved writes are in place, so the kill cannot come before
            // them.
            Report(fd, 1);
        },
        [](int progress) { return progress == 1; });

    EXPECT_EQ(OpenStore(_file)->Entries(), (Entries{{"_COIN", 500}, {"_weChatOpenId", "o-1"}}));
    EXPECT_EQ(RawConnection(_file).IntegrityCheck(), "ok");
}

TEST_F(SqlitePreferences, ProcessKilledWhileSavingLeavesAWholeBatch) {
    constexpr int Keys = 20;
    int reported = RunAndKill(
        [&](int fd) {
            auto store = OpenStore(_file);
            // Each round writes its number under "round" and all twenty slots in one batch, so a
            // file that mixes two rounds gives away a save that was applied in part.
            for (int round = 1;; ++round) {
                store->SetInt("round", round);
                for (int k = 0; k < Keys; ++k) {
                    store->SetString("slot" + std::to_string(k), std::to_string(round));
                }
                store->Save();
                // Reported after Save returns, so any round the parent reads about must already be
                // in the file.
                Report(fd, round);
            }
        },
        [](int progress) { return progress >= 200; });
    ASSERT_GE(reported, 200);

    auto store = OpenStore(_file);
    int round = store->GetInt("round");
    // The child keeps saving until the signal lands, so the file may be ahead of the last report.
    // If 200 was reported and the file says 203, then every slot must say "203".
    EXPECT_GE(round, reported);
    for (int k = 0; k < Keys; ++k) {
        EXPECT_EQ(store->GetString("slot" + std::to_string(k)), std::to_string(round)) << k;
    }
    EXPECT_EQ(RawConnection(_file).IntegrityCheck(), "ok");
    // The file must also accept a new save after the kill, not only be readable.
    store->SetInt("round", 0);
    store->Save();
}

}  // namespace
}  // namespace pomora
