// How the machine keeps the platform's file semantics on the host: read-only in the write
// bits, names found in any case however they got there, symbolic links, its drives.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The fixture gives each test its own TestMachine whose drive C: holds Dir\File.txt containing
// "hello" and an empty folder Dir\Sub; tests then look at the same files two ways, through the
// Win32 calls and on the host through machine.hostPath.
class MachineFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.writeFile("C:\\Dir\\File.txt", "hello");
        machine.makeFolder("C:\\Dir\\Sub");
    }
    TestMachine machine;
};

TEST_F(MachineFiles, DrivesAreTheMachinesCAndTheHostRootAsZ)
{
    // "C:" without a backslash still names the drive's root folder. A plain file reports just the
    // archive bit, so each attribute value is compared whole rather than masked.
    EXPECT_EQ(GetFileAttributesA("C:"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("Z:\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA("C:\\Dir\\File.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(MachineFiles, ReadOnlyLivesInTheWriteBits)
{
    // The host side is read back with std::filesystem, so the attribute has to show in the
    // permission bits themselves. Read-only must clear write for owner, group and others, and
    // FILE_ATTRIBUTE_NORMAL must give the owner write again.
    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\File.txt", FILE_ATTRIBUTE_READONLY));
    auto perms = std::filesystem::status(machine.hostPath("C:\\Dir\\File.txt")).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write),
              std::filesystem::perms::none);
    ASSERT_TRUE(SetFileAttributesA("C:\\Dir\\File.txt", FILE_ATTRIBUTE_NORMAL));
    perms = std::filesystem::status(machine.hostPath("C:\\Dir\\File.txt")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

TEST_F(MachineFiles, CreatedNamesLandOnTheHostInTheCallersCase)
{
    // The path says "dir" in lower case. The existing host folder "Dir" is matched in any case,
    // and only the newly made last component keeps the caller's spelling, hence the host path
    // Dir/MixedCase.
    ASSERT_TRUE(CreateDirectoryA("C:\\dir\\MixedCase", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(machine.root() / "machine/drive_c/Dir/MixedCase"));
}

TEST_F(MachineFiles, ANameAddedBehindTheResolversBackIsFound)
{
    // A miss is remembered per folder; a file created right after must still be found in any
    // case, however soon it comes.
    EXPECT_EQ(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
    // The file is written straight on the host, past the Win32 calls and in a case other than the
    // one asked for. The miss remembered by the line above must not hide it, and removing it must
    // make the name missing again.
    std::ofstream(machine.hostPath("C:\\Dir") / "Late.txt") << "x";
    EXPECT_NE(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
    std::filesystem::remove(machine.hostPath("C:\\Dir") / "Late.txt");
    EXPECT_EQ(GetFileAttributesA("C:\\Dir\\LATE.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(MachineFiles, SymbolicLinksAreReparsePointsAndGoAsLinks)
{
    // The link is created on the host with an absolute host target. Removing it through
    // RemoveDirectoryA must take away the link only.
    std::filesystem::create_directory_symlink(machine.hostPath("C:\\Dir\\Sub"), machine.hostPath("C:\\Dir") / "Link");
    DWORD attributes = GetFileAttributesA("C:\\Dir\\Link");
    EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(RemoveDirectoryA("C:\\Dir\\Link"));
    EXPECT_TRUE(machine.exists("C:\\Dir\\Sub")); // the target stays
}

TEST_F(MachineFiles, ASearchReportsALinkAsAReparsePoint)
{
    // The search names one exact entry, so the first result is the link itself. The handle can be
    // closed before the check because data is already filled in.
    std::filesystem::create_symlink(machine.hostPath("C:\\Dir\\File.txt"), machine.hostPath("C:\\Dir") / "link.txt");
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA("C:\\Dir\\link.txt", &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
}

} // namespace
