// The registry store: whole transactions, sharing between processes, and .reg files.
#include "support/ChildProcess.h"
#include "support/TestMachine.h"
#include "machine/CodePage.h"
#include "machine/RegFile.h"
#include "machine/RegistryStore.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <string>
#include <thread>

namespace {

using machine::RegistryRoot;
using machine::RegistryStore;

constexpr int kBigKeys = 40;
constexpr int kSubkeysPerKey = 400;

// Helper: deletes the big keys one by one with SHDeleteKeyA, as fast as it can.
int deleteBigKeys(const std::vector<std::string>&)
{
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0; i < kBigKeys; ++i) {
        SHDeleteKeyA(HKEY_CURRENT_USER, ("Software\\Big\\K" + std::to_string(i)).c_str());
    }
    return 0;
}
const HelperRegistration g_deleteBigKeys("delete-big-keys", deleteBigKeys);

machine::KeyId hkcu()
{
    return RegistryStore::rootKey(RegistryRoot::CurrentUser);
}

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
    TestMachine machine(TestMachine::Options{{}, false});
    RegistryStore& store = machine.machine().registry();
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

    ChildProcess child = ChildProcess::helper("delete-big-keys");
    ASSERT_EQ(child.readLine(), "ready");
    // Kill as soon as the first key is gone: the next delete is then under way.
    while (store.openKey(hkcu(), "Software\\Big\\K0")) {
        std::this_thread::yield();
    }
    child.kill(SIGKILL);
    EXPECT_EQ(child.wait(), 128 + SIGKILL);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((machine.machine().root() / "registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM keys k WHERE parent != 0 AND NOT EXISTS (SELECT 1 FROM keys p WHERE p.id = k.parent)"), 0);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM vals v WHERE NOT EXISTS (SELECT 1 FROM keys k WHERE k.id = v.key)"), 0);
    sqlite3_close(db);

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
    EXPECT_LT(remaining, kBigKeys);
    RecordProperty("keysLeftAfterKill", remaining);
}

TEST(RegistryStore, TwoConnectionsSeeEachOthersChanges)
{
    TestMachine machine;
    auto second = RegistryStore::open(machine.machine().root() / "registry.db");
    ASSERT_TRUE(second);
    auto created = (*second)->createKey(hkcu(), "Software\\Shared");
    ASSERT_TRUE(created);
    ASSERT_TRUE((*second)->setValue(created->key, "Name", machine::regtype::String, "from the other"));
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
    auto integrity = store.integrityCheck();
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, "ok");
}

// ---- .reg files ----

void fillSample(RegistryStore& store)
{
    auto key = store.createKey(hkcu(), "Software\\Sample\\Nested Key");
    ASSERT_TRUE(key);
    const std::string dword("\x2a\0\0\0", 4);
    ASSERT_TRUE(store.setValue(key->key, "", machine::regtype::String, "default value"));
    ASSERT_TRUE(store.setValue(key->key, "Quote\"And\\Slash", machine::regtype::String, "C:\\Path \"quoted\"\\"));
    ASSERT_TRUE(store.setValue(key->key, "Count", machine::regtype::Dword, dword));
    ASSERT_TRUE(store.setValue(key->key, "Blob", machine::regtype::Binary, std::string(100, '\xfe')));
    ASSERT_TRUE(store.setValue(key->key, "Expand", machine::regtype::ExpandString, "%ProgramFiles%\\Caf\xc3\xa9"));
    ASSERT_TRUE(store.setValue(key->key, "Multi", machine::regtype::MultiString, std::string("one\0two\0", 8)));
    ASSERT_TRUE(store.setValue(key->key, "Lines", machine::regtype::String, "first\nsecond"));
    ASSERT_TRUE(store.setValue(key->key, "Big", machine::regtype::Qword, std::string("\1\2\3\4\5\6\7\x08", 8)));
    ASSERT_TRUE(store.createKey(hkcu(), "Software\\Sample\\Empty Key"));
    auto local = store.createKey(RegistryStore::rootKey(RegistryRoot::LocalMachine), "Software\\Sample");
    ASSERT_TRUE(local);
    ASSERT_TRUE(store.setValue(local->key, "Installed", machine::regtype::String, "yes"));
}

TEST(RegFile, ExportThenImportGivesTheSameRegistry)
{
    for (machine::RegFormat format : {machine::RegFormat::Version5, machine::RegFormat::Regedit4}) {
        SCOPED_TRACE(format == machine::RegFormat::Version5 ? "version 5" : "REGEDIT4");
        std::string exported;
        {
            TestMachine source;
            fillSample(source.machine().registry());
            auto text = machine::RegFile::exportKeys(source.machine().registry(), {}, format, 1252);
            ASSERT_TRUE(text);
            exported = *text;
        }
        TestMachine target;
        ASSERT_TRUE(machine::RegFile::import(target.machine().registry(), exported, 1252));
        auto again = machine::RegFile::exportKeys(target.machine().registry(), {}, format, 1252);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, exported);
        auto key = target.machine().registry().openKey(hkcu(), "Software\\Sample\\Nested Key");
        ASSERT_TRUE(key);
        auto multi = target.machine().registry().queryValue(*key, "multi");
        ASSERT_TRUE(multi);
        EXPECT_EQ(multi->data, std::string("one\0two\0", 8));
    }
}

TEST(RegFile, TheEditorsOwnUtf16FilesImport)
{
    TestMachine machine;
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wide]\r\n\"Name\"=\"Caf\xc3\xa9\"\r\n"
                       "\"Hex\"=hex:01,\\\r\n  02,03\r\n";
    std::string bytes = "\xff\xfe" + machine::utf8ToUtf16(text);
    ASSERT_TRUE(machine::RegFile::import(machine.machine().registry(), bytes, 1252));
    auto key = machine.machine().registry().openKey(hkcu(), "Software\\Wide");
    ASSERT_TRUE(key);
    EXPECT_EQ(machine.machine().registry().queryValue(*key, "Name")->data, "Caf\xc3\xa9");
    EXPECT_EQ(machine.machine().registry().queryValue(*key, "Hex")->data, "\x01\x02\x03");
}

TEST(RegFile, DeletionLinesRemoveKeysAndValues)
{
    TestMachine machine;
    fillSample(machine.machine().registry());
    std::string text = "REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software\\Sample\\Empty Key]\n"
                       "[HKEY_CURRENT_USER\\Software\\Sample\\Nested Key]\n\"Count\"=-\n\"Absent\"=-\n"
                       "[-HKEY_CURRENT_USER\\Software\\Never There]\n";
    ASSERT_TRUE(machine::RegFile::import(machine.machine().registry(), text, 1252));
    RegistryStore& store = machine.machine().registry();
    EXPECT_FALSE(store.openKey(hkcu(), "Software\\Sample\\Empty Key"));
    auto key = store.openKey(hkcu(), "Software\\Sample\\Nested Key");
    ASSERT_TRUE(key);
    EXPECT_FALSE(store.queryValue(*key, "Count"));
    EXPECT_TRUE(store.queryValue(*key, "Blob"));
}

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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        TestMachine machine;
        auto before = machine::RegFile::exportKeys(machine.machine().registry(), {}, machine::RegFormat::Version5, 1252);
        auto rc = machine::RegFile::import(machine.machine().registry(), row.text, 1252);
        ASSERT_FALSE(rc);
        EXPECT_NE(rc.error().describe().find(row.line), std::string::npos) << rc.error().describe();
        auto after = machine::RegFile::exportKeys(machine.machine().registry(), {}, machine::RegFormat::Version5, 1252);
        EXPECT_EQ(*after, *before);
    }
}

} // namespace
