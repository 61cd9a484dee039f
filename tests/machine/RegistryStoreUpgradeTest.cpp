// A registry store made before text values recorded whether they were set with a terminator
// opens as before: its strings keep coming back with one.
#include "machine/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

using machine::RegistryRoot;
using machine::RegistryStore;

TEST(RegistryStoreUpgrade, AStoreWithoutTheTerminatorFlagKeepsItsStringsTerminated)
{
    // The process id in the folder name keeps test runs going at the same time from sharing a
    // database file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantrel-upgrade-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "registry.db";
    const machine::KeyId user = RegistryStore::rootKey(RegistryRoot::CurrentUser);
    {
        auto store = RegistryStore::create(file);
        ASSERT_TRUE(store) << store.error().describe();
        ASSERT_TRUE((*store)->setValue(user, "Old", machine::regtype::String, "text"));
    }
    // The store as an earlier version left it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Dropping the column leaves the file in the layout of a store that never recorded the flag.
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE vals DROP COLUMN terminated", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    // The store is opened twice: strings from before must read as terminated each time, and a
    // value set without a terminator must keep that flag once the store is opened again.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "first opening" : "opened again");
        auto store = RegistryStore::open(file);
        ASSERT_TRUE(store) << store.error().describe();
        auto old = (*store)->queryValue(user, "Old");
        ASSERT_TRUE(old);
        EXPECT_EQ(old->data, "text");
        EXPECT_TRUE(old->terminated);
        if (opening == 0) {
            // The last argument false sets the string without a terminator.
            ASSERT_TRUE((*store)->setValue(user, "New", machine::regtype::String, "bare", false));
        } else {
            auto fresh = (*store)->queryValue(user, "New");
            ASSERT_TRUE(fresh);
            EXPECT_FALSE(fresh->terminated);
        }
    }
    // The folder is outside the test machine, so the test removes it itself.
    std::filesystem::remove_all(folder);
}

} // namespace
