// Hidden, system and archive survive in both stores: the extended attribute and the side
// table used where the file system refuses extended attributes.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/xattr.h>

namespace {

// GetParam is used inside the static options(), which is called when the fixture is constructed;
// the parameter is already set by then, so each test gets a fresh machine that uses the chosen
// store.
class AttributeStore : public ::testing::TestWithParam<const char*> {
protected:
    static TestMachine::Options options()
    {
        TestMachine::Options o;
        o.config.attributeStore = GetParam();
        return o;
    }
    TestMachine machine{options()};
};

TEST_P(AttributeStore, AttributesRoundTripOnFilesAndFolders)
{
    machine.writeFile("C:\\f.txt", "x");
    machine.makeFolder("C:\\d");
    struct Row {
        const char* label;
        const char* path;
        DWORD set;
        DWORD read;
    };
    // The read value can differ from the set value: a folder reads back with
    // FILE_ATTRIBUTE_DIRECTORY added, and NORMAL reads back as NORMAL on a file but as DIRECTORY
    // alone on a folder.
    const Row rows[] = {
        {"hidden file", "C:\\f.txt", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
        {"system and archive", "C:\\f.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {"read-only and hidden", "C:\\f.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
        {"normal clears all", "C:\\f.txt", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
        {"hidden folder", "C:\\d", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {"read-only folder", "C:\\d", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {"folder back to normal", "C:\\d", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_DIRECTORY},
    };
    // The rows run in order on the same file and folder, so each row also checks that setting
    // replaces the previous attributes: after SYSTEM | ARCHIVE, setting READONLY | HIDDEN must
    // read back without SYSTEM.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(SetFileAttributesA(row.path, row.set));
        EXPECT_EQ(GetFileAttributesA(row.path), row.read);
    }
}

TEST_P(AttributeStore, EachStoreKeepsItsOwnRecord)
{
    machine.writeFile("C:\\h.txt", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\h.txt", FILE_ATTRIBUTE_HIDDEN));
    char text[32] = {};
    // Reads the extended attribute directly on the host file and leaves one byte of the buffer
    // free; in table mode the read must fail (negative size), and otherwise the attribute must
    // hold "0x2".
    ssize_t size = ::getxattr(machine.hostPath("C:\\h.txt").c_str(), "user.DOSATTRIB", text, sizeof text - 1);
    bool table = std::string(GetParam()) == "table";
    if (table) {
        EXPECT_LT(size, 0); // nothing on the file itself
        EXPECT_TRUE(std::filesystem::exists(machine.machine().root() / "attributes.db"));
    } else {
        EXPECT_EQ(std::string(text, size > 0 ? size : 0), "0x2");
    }
    // A deleted file takes its record with it: a new file of that name starts plain.
    ASSERT_TRUE(DeleteFileA("C:\\h.txt"));
    machine.writeFile("C:\\h.txt", "y");
    // The new file reads ARCHIVE alone, so no HIDDEN flag remains from the deleted file's record.
    EXPECT_EQ(GetFileAttributesA("C:\\h.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

INSTANTIATE_TEST_SUITE_P(Stores, AttributeStore, ::testing::Values("auto", "table"));

} // namespace
