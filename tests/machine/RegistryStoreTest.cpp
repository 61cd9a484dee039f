// The registry store: whole transactions, sharing between processes, and .reg files.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "machine/CodePage.h"
#include "machine/RegFile.h"
#include "machine/RegistryStore.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <pthread.h>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

using machine::RegistryRoot;
using machine::RegistryStore;

// Forty keys with 400 subkeys each gives 16,000 subkeys, each holding one value, so every one of
// the 40 deletes in the helper has 400 keys and 400 values to remove.
constexpr int kBigKeys = 40;
constexpr int kSubkeysPerKey = 400;

// Helper: deletes the big keys one by one with SHDeleteKeyA, as fast as it can.
int deleteBigKeys(const std::vector<std::string>&)
{
    // The line is flushed before any delete starts so the parent's readLine returns at once; left
    // in the stdout buffer it would not reach the parent until the process exits.
    std::printf("ready\n");
    std::fflush(stdout);
    // Keys go in order K0, K1, ..., and the parent watches K0, so once K0 is gone the delete of K1
    // has been started.
    for (int i = 0; i < kBigKeys; ++i) {
        SHDeleteKeyA(HKEY_CURRENT_USER, ("Software\\Big\\K" + std::to_string(i)).c_str());
    }
    return 0;
}
// The name given here must match the one passed to ChildProcess::helper, which runs this function
// in a separate process.
const HelperRegistration g_deleteBigKeys("delete-big-keys", deleteBigKeys);

// Every path in these tests is given relative to this key, the root of HKEY_CURRENT_USER.
machine::KeyId hkcu()
{
    return RegistryStore::rootKey(RegistryRoot::CurrentUser);
}

// Returns the first column of the first row as an integer, or -1 when the query yields no row; a
// failed prepare is reported as a test failure tagged with the SQL text.
std::int64_t scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::int64_t value = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return value;
}

TEST(RegistryStore, AProcessKilledInTheMiddleOfADeleteLeavesTheStoreWhole)
{
    // The store is filled straight through RegistryStore, not through the child, so all 16,000
    // keys exist before any process can touch them.
    TestMachine machine(TestMachine::Options{{}, false});
    RegistryStore& store = machine.machine().registry();
    // Every create and set runs in one transaction, and the lambda returns the first error it
    // meets, so a failure leaves none of the big keys behind.
    ASSERT_TRUE(store.transaction([&]() -> machine::Status {
        for (int i = 0; i < kBigKeys; ++i) {
            std::string key = "Software\\Big\\K" + std::to_string(i);
            for (int j = 0; j < kSubkeysPerKey; ++j) {
                auto sub = store.createKey(hkcu(), key + "\\S" + std::to_string(j));
                if (!sub) {
                    return sub.error();
                }
                if (auto rc = store.setValue(sub->key, "v", machine::regtype::String, "data"); !rc) {
                    return rc;
                }
            }
        }
        return machine::success();
    }));

    // The helper is started only after the transaction has returned, and waiting for "ready" means
    // its deletes are about to run.
    ChildProcess child = ChildProcess::helper("delete-big-keys");
    ASSERT_EQ(child.readLine(), "ready");
    // Kill as soon as the first key is gone: the next delete is then under way.
    while (store.openKey(hkcu(), "Software\\Big\\K0")) {
        std::this_thread::yield();
    }
    // SIGKILL cannot be caught, so the child gets no chance to finish or undo the delete it is in;
    // the test expects wait to report death by a signal as 128 plus the signal number, 137 here.
    child.kill(SIGKILL);
    EXPECT_EQ(child.wait(), 128 + SIGKILL);

    sqlite3* db = nullptr;
    // The file is opened with plain SQLite, beside the store's own connection, so what is checked
    // is what is on disk after the kill.
    ASSERT_EQ(sqlite3_open((machine.machine().root() / "registry.db").c_str(), &db), SQLITE_OK);
    // A lock left over from the killed connection makes SQLite wait up to ten seconds here instead
    // of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* check = nullptr;
    // integrity_check returns a single row reading "ok" when the database file has no structural
    // damage.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    // Counts keys whose parent row no longer exists; parent 0 is left out of the check. A delete
    // that removed a parent but not its children would leave a non-zero count.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM keys k WHERE parent != 0 AND NOT EXISTS (SELECT 1 FROM keys p WHERE p.id = k.parent)"), 0);
    // Counts values whose key row is gone, which a delete that removed keys before their values
    // would leave.
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM vals v WHERE NOT EXISTS (SELECT 1 FROM keys k WHERE k.id = v.key)"), 0);
    sqlite3_close(db);

    // Each big key that survived must be whole: all 400 subkeys listed, and the last one still
    // holding its value, so a half-deleted key fails here.
    int remaining = 0;
    for (int i = 0; i < kBigKeys; ++i) {
        SCOPED_TRACE(i);
        auto key = store.openKey(hkcu(), "Software\\Big\\K" + std::to_string(i));
        if (!key) {
            continue;
        }
        ++remaining;
        auto subkeys = store.subkeys(*key);
        ASSERT_TRUE(subkeys);
        EXPECT_EQ(subkeys->size(), static_cast<size_t>(kSubkeysPerKey));
        auto last = store.openKey(*key, "S" + std::to_string(kSubkeysPerKey - 1));
        ASSERT_TRUE(last);
        EXPECT_TRUE(store.queryValue(*last, "v"));
    }
    // K0 was already gone before the kill, so at least one key is missing and the count must be
    // below 40.
    EXPECT_LT(remaining, kBigKeys);
    // The number of survivors is written to the test report, since it varies with how far the
    // child got.
    RecordProperty("keysLeftAfterKill", remaining);
}

TEST(RegistryStore, TwoConnectionsSeeEachOthersChanges)
{
    TestMachine machine;
    // A second store is opened on the same database file as the machine's own, giving two separate
    // connections.
    auto second = RegistryStore::open(machine.machine().root() / "registry.db");
    ASSERT_TRUE(second);
    auto created = (*second)->createKey(hkcu(), "Software\\Shared");
    ASSERT_TRUE(created);
    ASSERT_TRUE((*second)->setValue(created->key, "Name", machine::regtype::String, "from the other"));
    // The path is looked up in a different case from the one it was created with, so lookups must
    // ignore case; the name checked below keeps the case it was set with.
    auto seen = machine.machine().registry().openKey(hkcu(), "software\\shared");
    ASSERT_TRUE(seen);
    auto value = machine.machine().registry().queryValue(*seen, "NAME");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "from the other");
    EXPECT_EQ(value->name, "Name");
}

TEST(RegistryStore, AFailedTransactionLeavesNothingBehind)
{
    TestMachine machine;
    RegistryStore& store = machine.machine().registry();
    // The lambda creates a key and a value and then returns an error, so everything it wrote must
    // be rolled back.
    auto rc = store.transaction([&]() -> machine::Status {
        auto key = store.createKey(hkcu(), "Software\\Half");
        if (!key) {
            return key.error();
        }
        (void)store.setValue(key->key, "a", machine::regtype::String, "1");
        return machine::Error(EINVAL, "stop half way");
    });
    EXPECT_FALSE(rc);
    EXPECT_FALSE(store.openKey(hkcu(), "Software\\Half"));
    // Beyond the missing key, the whole database must still pass the integrity check after the
    // rollback.
    auto integrity = store.integrityCheck();
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, "ok");
}

// ---- .reg files ----

void fillSample(RegistryStore& store)
{
    // ASSERT_TRUE in a function returning void returns from this helper only, so a failed step
    // leaves the caller to go on with a partly filled store.
    auto key = store.createKey(hkcu(), "Software\\Sample\\Nested Key");
    ASSERT_TRUE(key);
    // The four bytes are 42 in little-endian order, as a REG_DWORD holds it.
    const std::string dword("\x2a\0\0\0", 4);
    // The empty name is the key's default value.
    ASSERT_TRUE(store.setValue(key->key, "", machine::regtype::String, "default value"));
    // Both the name and the data hold double quotes and backslashes, and the data ends in a
    // backslash, so an export has to escape them for the text to parse back.
    ASSERT_TRUE(store.setValue(key->key, "Quote\"And\\Slash", machine::regtype::String, "C:\\Path \"quoted\"\\"));
    ASSERT_TRUE(store.setValue(key->key, "Count", machine::regtype::Dword, dword));
    // One hundred bytes of 0xfe give a binary value far longer than one short line of hex.
    ASSERT_TRUE(store.setValue(key->key, "Blob", machine::regtype::Binary, std::string(100, '\xfe')));
    // The data is UTF-8 and ends in a character outside ASCII.
    ASSERT_TRUE(store.setValue(key->key, "Expand", machine::regtype::ExpandString, "%ProgramFiles%\\Caf\xc3\xa9"));
    // Each of the two entries carries its own terminating zero, and both zeros must survive the
    // round trip.
    ASSERT_TRUE(store.setValue(key->key, "Multi", machine::regtype::MultiString, std::string("one\0two\0", 8)));
    ASSERT_TRUE(store.setValue(key->key, "Lines", machine::regtype::String, "first\nsecond"));
    ASSERT_TRUE(store.setValue(key->key, "Big", machine::regtype::Qword, std::string("\1\2\3\4\5\6\7\x08", 8)));
    // A key with no values must still show up in an export.
    ASSERT_TRUE(store.createKey(hkcu(), "Software\\Sample\\Empty Key"));
    // A key under HKEY_LOCAL_MACHINE makes the export cover a second root.
    auto local = store.createKey(RegistryStore::rootKey(RegistryRoot::LocalMachine), "Software\\Sample");
    ASSERT_TRUE(local);
    ASSERT_TRUE(store.setValue(local->key, "Installed", machine::regtype::String, "yes"));
}

TEST(RegFile, ExportThenImportGivesTheSameRegistry)
{
    // The same sample is sent through both formats, each in a fresh pair of machines.
    for (machine::RegFormat format : {machine::RegFormat::Version5, machine::RegFormat::Regedit4}) {
        SCOPED_TRACE(format == machine::RegFormat::Version5 ? "version 5" : "REGEDIT4");
        std::string exported;
        {
            // The source machine lives only inside this block, so it is gone before the target
            // machine is made.
            TestMachine source;
            fillSample(source.machine().registry());
            // An empty list of keys is passed to both exports, so the two texts are produced the
            // same way and can be compared line for line.
            auto text = machine::RegFile::exportKeys(source.machine().registry(), {}, format, 1252);
            ASSERT_TRUE(text);
            exported = *text;
        }
        TestMachine target;
        ASSERT_TRUE(machine::RegFile::import(target.machine().registry(), exported, 1252));
        auto again = machine::RegFile::exportKeys(target.machine().registry(), {}, format, 1252);
        ASSERT_TRUE(again);
        // The re-export equals the first export only if the import kept every key, name, type and
        // byte.
        EXPECT_EQ(*again, exported);
        auto key = target.machine().registry().openKey(hkcu(), "Software\\Sample\\Nested Key");
        ASSERT_TRUE(key);
        // The lower-case lookup finds "Multi"; its data is then compared byte for byte, because
        // the embedded zeros would not show in a text comparison.
        auto multi = target.machine().registry().queryValue(*key, "multi");
        ASSERT_TRUE(multi);
        EXPECT_EQ(multi->data, std::string("one\0two\0", 8));
    }
}

TEST(RegFile, TheEditorsOwnUtf16FilesImport)
{
    TestMachine machine;
    // The text has the version 5 header, CRLF line ends, a UTF-8 character in a string, and a hex
    // value whose line ends in a backslash and carries on onto the next line.
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wide]\r\n\"Name\"=\"Caf\xc3\xa9\"\r\n"
                       "\"Hex\"=hex:01,\\\r\n  02,03\r\n";
    // The bytes FF FE are the UTF-16 little-endian byte order mark, put before the text converted
    // to UTF-16.
    std::string bytes = "\xff\xfe" + machine::utf8ToUtf16(text);
    ASSERT_TRUE(machine::RegFile::import(machine.machine().registry(), bytes, 1252));
    auto key = machine.machine().registry().openKey(hkcu(), "Software\\Wide");
    ASSERT_TRUE(key);
    // The UTF-16 text comes back out of the store as UTF-8.
    EXPECT_EQ(machine.machine().registry().queryValue(*key, "Name")->data, "Caf\xc3\xa9");
    // The continued hex line is joined to the first, so the three bytes 01, 02 and 03 form one
    // value.
    EXPECT_EQ(machine.machine().registry().queryValue(*key, "Hex")->data, "\x01\x02\x03");
}

TEST(RegFile, DeletionLinesRemoveKeysAndValues)
{
    TestMachine machine;
    fillSample(machine.machine().registry());
    // A key header starting with a minus deletes that key, and "name"=- deletes that value; the
    // file also deletes a value and a key that do not exist.
    std::string text = "REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Sample\\Empty Key]\n"
                       "[HKEY_CURRENT_USER\\Software\\Sample\\Nested Key]\n\"Count\"=-\n\"Absent\"=-\n"
                       "[-HKEY_CURRENT_USER\\Software\\Never There]\n";
    // Deleting the absent value and the absent key does not make the import fail.
    ASSERT_TRUE(machine::RegFile::import(machine.machine().registry(), text, 1252));
    RegistryStore& store = machine.machine().registry();
    EXPECT_FALSE(store.openKey(hkcu(), "Software\\Sample\\Empty Key"));
    auto key = store.openKey(hkcu(), "Software\\Sample\\Nested Key");
    ASSERT_TRUE(key);
    EXPECT_FALSE(store.queryValue(*key, "Count"));
    // Values not named in the file keep their data.
    EXPECT_TRUE(store.queryValue(*key, "Blob"));
}

// Software\L\L\... with `levels` levels below the root.
std::string NestedPath(std::size_t levels)
{
    // The count includes "Software" itself: NestedPath(3) gives "Software\L\L", with three levels
    // below the root.
    std::string path = "Software";
    for (std::size_t i = 1; i < levels; ++i) {
        path += "\\L";
    }
    return path;
}

// With 20,000 levels the key header is far deeper than the store accepts; it sits on the third
// line of the file.
const std::string kTooDeepFile = "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + NestedPath(20000) + "]\n\"v\"=\"x\"\n";

TEST(RegFile, ABadFileChangesNothingAndNamesItsLine)
{
    struct Row {
        const char* label;
        const char* text;
        const char* line;
    };
    const Row rows[] = {
        {"not a registry file", "hello\n", "line 1"},
        {"unknown root", "REGEDIT4\n\n[HKEY_NOWHERE\\X]\n", "line 3"},
        {"a root that refuses changes", "REGEDIT4\n[HKEY_DYN_DATA\\X]\n", "line 2"},
        {"value outside a key", "REGEDIT4\n\"a\"=\"b\"\n", "line 2"},
        {"bad dword", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Bad]\n\"d\"=dword:xyz\n", "line 3"},
        {"bad hex in the last line", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Bad]\n\"ok\"=\"1\"\n\"h\"=hex:0g\n", "line 4"},
        {"unterminated string", "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Bad]\n\"s\"=\"open\n", "line 3"},
        {"deleting a root", "REGEDIT4\n[-HKEY_CURRENT_USER]\n", "line 2"},
        {"a key deeper than the platform allows", kTooDeepFile.c_str(), "line 3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row gets a fresh machine, so one row's import cannot affect the next.
        TestMachine machine;
        auto before = machine::RegFile::exportKeys(machine.machine().registry(), {}, machine::RegFormat::Version5, 1252);
        auto rc = machine::RegFile::import(machine.machine().registry(), row.text, 1252);
        ASSERT_FALSE(rc);
        // The error text must contain the expected "line N", which tells a user where the file
        // went wrong.
        EXPECT_NE(rc.error().describe().find(row.line), std::string::npos) << rc.error().describe();
        auto after = machine::RegFile::exportKeys(machine.machine().registry(), {}, machine::RegFormat::Version5, 1252);
        // The registry exported after the failed import must equal the one exported before it, so
        // a file that fails part way changes nothing.
        EXPECT_EQ(*after, *before);
    }
}

// Keys nest at most 512 levels below their root, whichever way they are made.
TEST(RegistryStore, KeysNestAtMost512LevelsBelowTheirRoot)
{
    TestMachine machine;
    RegistryStore& store = machine.machine().registry();
    // A key exactly kMaxKeyDepth levels deep is accepted, and one level more is refused with
    // EINVAL.
    ASSERT_TRUE(store.createKey(hkcu(), NestedPath(machine::kMaxKeyDepth)));
    auto deeper = store.createKey(hkcu(), NestedPath(machine::kMaxKeyDepth + 1));
    ASSERT_FALSE(deeper);
    EXPECT_EQ(deeper.error().code(), EINVAL);
    // One level at a time from the deepest key, through the Windows surface.
    HKEY hDeepest = nullptr;
    // The deepest allowed key is opened through the Win32 surface, and a child is then created
    // relative to it instead of by a full path.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, NestedPath(machine::kMaxKeyDepth).c_str(), 0, KEY_ALL_ACCESS, &hDeepest),
              ERROR_SUCCESS);
    HKEY hChild = nullptr;
    // Creating the child through RegCreateKeyExA is refused with ERROR_INVALID_PARAMETER, the
    // Win32 form of the same limit.
    EXPECT_EQ(RegCreateKeyExA(hDeepest, "One More", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hChild, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(hDeepest);
    // The refusal leaves no key behind.
    EXPECT_FALSE(store.openKey(hkcu(), NestedPath(machine::kMaxKeyDepth) + "\\One More"));
}

// Runs `body` on a thread whose stack is `bytes` long.
void RunOnStackOf(std::size_t bytes, const std::function<void()>& body)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The stack size is set on the attributes before the thread is created; changing it later
    // would have no effect on that thread.
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    // A lambda that captures nothing converts to the plain function pointer pthread_create needs,
    // and gets body back through its void pointer.
    auto call = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    // The const is cast away only to fit pthread's void pointer; the function is called, never
    // changed.
    ASSERT_EQ(pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&body)), 0);
    // Joining before returning keeps body, which lives in the caller, alive for as long as the
    // thread uses it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// A store written before the limit may hold deeper keys; the export walks them all without
// using the call stack for depth: 4,000 levels on a 256 KiB stack (a walk that recursed would
// need several times that; on the default stack it crashed at 20,000 levels).
TEST(RegFile, ExportWalksAnyDepth)
{
    TestMachine machine;
    constexpr int kLevels = 4000;
    {
        sqlite3* db = nullptr;
        // The keys are written with plain SQLite, past the store, because createKey refuses keys
        // this deep.
        ASSERT_EQ(sqlite3_open((machine.machine().root() / "registry.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 30000);
        // A recursive query counts n from 1 to 4,000 and inserts key 1000000 + n with parent
        // 999999 + n, the key made one step before; n = 1 hangs off HKCU instead. For example n =
        // 2 gives key 1000002 with parent 1000001. BEGIN and COMMIT make the chain one
        // transaction.
        std::string sql = "BEGIN; WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < " +
                          std::to_string(kLevels) +
                          ") INSERT INTO keys(id, parent, name, folded) SELECT 1000000 + n, CASE n WHEN 1 THEN " +
                          std::to_string(hkcu()) + " ELSE 999999 + n END, 'D', 'D' FROM chain; COMMIT;";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The optional stays empty if the body never ran, which tells a thread that did nothing apart
    // from an export that failed.
    std::optional<machine::Result<std::string>> text;
    // The export runs on a 262,144-byte stack, so a walk that recursed once per level would
    // overflow it.
    RunOnStackOf(256 * 1024, [&] {
        // Only the chain below HKCU\D is exported.
        text = machine::RegFile::exportKeys(machine.machine().registry(), {"HKEY_CURRENT_USER\\D"},
                                            machine::RegFormat::Version5, 1252);
    });
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(*text) << text->error().describe();
    std::string deepest = "HKEY_CURRENT_USER";
    for (int i = 0; i < kLevels; ++i) {
        deepest += "\\D";
    }
    // The deepest key's header must appear as a whole line of its own, CRLF on each side, with all
    // 4,000 levels of "\D" in the path.
    EXPECT_NE((*text)->find("\r\n[" + deepest + "]\r\n"), std::string::npos);
}

// Awkward names and data: every export reads back as exactly what was exported, or is refused
// with a message that names the key and the value.
struct RoundTripCase {
    // The label names the case in test output.
    const char* label;
    std::string key;  // below HKCU\Software\Awkward
    std::string name;
    // The type is a raw number, so types with no named constant can be tested too.
    std::uint32_t type;
    std::string data;
    bool version5;  // round-trips in a version 5 file (else refused)
    bool regedit4;  // round-trips in a REGEDIT4 file on code page 1252 (else refused)
};

// The two flags say which formats must keep a case exactly; names outside code page 1252, for
// example, round-trip in a version 5 file but must be refused in a REGEDIT4 file written on 1252.
const RoundTripCase kRoundTripCases[] = {
    {"line break in a value name", "K", "two\nlines", machine::regtype::String, "x", false, false},
    {"line break in a key name", "two\nlines", "v", machine::regtype::String, "x", false, false},
    {"carriage return inside a value name", "K", "a\rb", machine::regtype::String, "x", true, true},
    {"text with a zero inside", "K", "v", machine::regtype::String, std::string("before\0after", 12), true, true},
    {"text ending in a zero", "K", "v", machine::regtype::String, std::string("abc\0", 4), true, true},
    {"expandable text with a zero inside", "K", "v", machine::regtype::ExpandString, std::string("%A%\0%B%", 7), true,
     true},
    {"multi-string ending in an empty entry", "K", "v", machine::regtype::MultiString, std::string("a\0\0", 3), true,
     true},
    {"empty multi-string", "K", "v", machine::regtype::MultiString, "", true, true},
    {"name holding =hex and text ending in a backslash", "K", "n\"=hex:", machine::regtype::String, "C:\\dir\\", true,
     true},
    {"default value holding a zero", "K", "", machine::regtype::String, std::string("\0", 1), true, true},
    {"a value named @", "K", "@", machine::regtype::String, "at", true, true},
    {"characters of code page 1252", "Caf\xc3\xa9", "na\xc3\xafve", machine::regtype::String, "\xe2\x82\xac", true,
     true},
    {"key name outside code page 1252", "\xe6\x97\xa5", "v", machine::regtype::String, "x", true, false},
    {"value name outside code page 1252", "K", "\xe6\x9c\xac", machine::regtype::String, "x", true, false},
    {"text outside code page 1252", "K", "v", machine::regtype::String, "\xe6\x97\xa5\xe6\x9c\xac", true, false},
    {"expandable text outside code page 1252", "K", "v", machine::regtype::ExpandString, "\xe6\x97\xa5", true, false},
    {"text that is not UTF-8 with a control character", "K", "v", machine::regtype::String, "\xff\x01", false, false},
    {"dword of three bytes", "K", "v", machine::regtype::Dword, std::string("\1\2\3", 3), true, true},
    {"a type of no name", "K", "v", 0x20000, std::string("\0\xff", 2), true, true},
};

// Google Test finds this function by argument-dependent lookup and uses it to print the parameter,
// so failures show the label and not raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.label;
}

class RegFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RegFileRoundTrip, ReadsBackExactlyOrIsRefusedNamingKeyAndValue)
{
    const RoundTripCase& c = GetParam();
    for (machine::RegFormat format : {machine::RegFormat::Version5, machine::RegFormat::Regedit4}) {
        // The flag for the format under test decides whether the export must succeed or be
        // refused.
        const bool bRoundTrips = format == machine::RegFormat::Version5 ? c.version5 : c.regedit4;
        SCOPED_TRACE(format == machine::RegFormat::Version5 ? "version 5" : "REGEDIT4");
        const std::vector<std::string> keys = {"HKEY_CURRENT_USER\\Software\\Awkward"};
        // Each format gets its own fresh source machine.
        TestMachine source;
        RegistryStore& sourceStore = source.machine().registry();
        auto key = sourceStore.createKey(hkcu(), "Software\\Awkward\\" + c.key);
        ASSERT_TRUE(key);
        ASSERT_TRUE(sourceStore.setValue(key->key, c.name, c.type, c.data));

        auto exported = machine::RegFile::exportKeys(sourceStore, keys, format, 1252);
        if (!bRoundTrips) {
            ASSERT_FALSE(exported);
            const std::string message = exported.error().describe();
            // A refusal must name the full path of the key.
            EXPECT_NE(message.find("HKEY_CURRENT_USER\\Software\\Awkward\\" + c.key), std::string::npos) << message;
            // Only when the key is the plain "K", so that the trouble lies in the value, must the
            // message also name the value in double quotes.
            if (c.key == "K") {
                EXPECT_NE(message.find("\"" + c.name + "\""), std::string::npos) << message;
            }
            // A refused export has nothing to import, so the rest is skipped for this format.
            continue;
        }
        ASSERT_TRUE(exported) << exported.error().describe();
        TestMachine target;
        RegistryStore& targetStore = target.machine().registry();
        auto imported = machine::RegFile::import(targetStore, *exported, 1252);
        ASSERT_TRUE(imported) << imported.error().describe();
        auto again = machine::RegFile::exportKeys(targetStore, keys, format, 1252);
        ASSERT_TRUE(again);
        // Exporting the imported registry must give back the same text.
        EXPECT_EQ(*again, *exported);
        // Identical files could still both have lost the same thing: the value itself is compared.
        auto copied = targetStore.openKey(hkcu(), "Software\\Awkward\\" + c.key);
        ASSERT_TRUE(copied);
        // Exactly one subkey, with exactly the source's name, catches a key name changed on the
        // way through.
        auto names = targetStore.subkeys(*targetStore.openKey(hkcu(), "Software\\Awkward"));
        ASSERT_TRUE(names);
        EXPECT_EQ(*names, std::vector<std::string>{c.key});
        auto values = targetStore.values(*copied);
        ASSERT_TRUE(values);
        // Exactly one value must exist, so a name split into two values or a lost value both fail.
        ASSERT_EQ(values->size(), 1u);
        EXPECT_EQ((*values)[0].name, c.name);
        EXPECT_EQ((*values)[0].type, c.type);
        // Name, type and data are compared byte for byte, which catches embedded and trailing
        // zeros that both exports could have dropped alike.
        EXPECT_EQ((*values)[0].data, c.data);
    }
}

// One test instance is made for each row of kRoundTripCases.
INSTANTIATE_TEST_SUITE_P(AwkwardNamesAndData, RegFileRoundTrip, ::testing::ValuesIn(kRoundTripCases));

} // namespace
