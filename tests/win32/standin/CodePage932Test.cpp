// A Japanese machine (code page 932): double-byte names whose trail byte is 0x5C, the
// backslash, survive the trip to the host and back, and no search splits them.
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// U+8868 in code page 932 is 0x95 0x5C; U+30BD is 0x83 0x5C.
const std::string kHyou = "\x95\x5c";
const std::string kSo = "\x83\x5c";

TestMachine::Options japanese()
{
    TestMachine::Options options;
    options.config.codePage = 932;
    options.config.languageId = 0x0411;
    return options;
}

TEST(CodePage932, ANameWithTrailByte5CRoundTrips)
{
    TestMachine machine(japanese());
    const std::string folder = "C:\\" + kHyou;
    const std::string file = folder + "\\" + kSo + ".txt";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);

    // On the host the names are UTF-8, one component each: the 0x5C did not split them.
    EXPECT_TRUE(std::filesystem::is_regular_file(machine.root() / "machine/drive_c/\u8868/\u30bd.txt"));

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*.txt").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::string(data.cFileName), kSo + ".txt");
    FindClose(search);
    EXPECT_EQ(machine.windowsPath(machine.root() / "machine/drive_c/\u8868/\u30bd.txt"), file);
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
}

TEST(CodePage932, CharacterSearchesStepOverTrailBytes)
{
    TestMachine machine(japanese());
    const std::string text = "C:" + kHyou + "x\\" + kSo;
    auto bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    // The only real backslash is at index 5; indexes 3 and 7 are trail bytes.
    EXPECT_EQ(_mbschr(bytes, '\\'), bytes + 5);
    EXPECT_EQ(_mbsrchr(bytes, '\\'), bytes + 5);
    EXPECT_EQ(_mbschr(bytes, 0x955Cu), bytes + 2); // a double-byte character is found whole
    EXPECT_EQ(_mbschr(bytes, '\0'), bytes + text.size());
    EXPECT_EQ(_mbschr(reinterpret_cast<const unsigned char*>(kHyou.c_str()), '\\'), nullptr);
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_FALSE(IsDBCSLeadByte('A'));
    EXPECT_EQ(CharNextA(text.c_str() + 2), text.c_str() + 4);
    EXPECT_EQ(CharPrevA(text.c_str(), text.c_str() + 4), text.c_str() + 2);
    EXPECT_EQ(CharPrevA(text.c_str(), text.c_str() + text.size()), text.c_str() + 6);

    std::string path = "C:\\dir\\" + kHyou;
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    EXPECT_TRUE(PathRemoveFileSpecA(buffer.data()));
    EXPECT_STREQ(buffer.data(), "C:\\dir");
}

TEST(CodePage932, UnderCodePage1252TheSameBytesAreTwoCharacters)
{
    TestMachine machine;
    auto bytes = reinterpret_cast<const unsigned char*>(kHyou.c_str());
    EXPECT_EQ(_mbschr(bytes, '\\'), bytes + 1);
    EXPECT_FALSE(IsDBCSLeadByte(0x95));
}

} // namespace
