// The window title: the segment rule of the template scan, the nineteen placeholders, and
// what a placeholder gives when its system value cannot be had or does not fit.
#include "PageFixture.h"
#include "Placeholders.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using afx::testing::Driver;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct TitleCase {
    std::string templ;
    std::string title;
};

class TitlePlaceholderTest : public PageFixture {
protected:
    explicit TitlePlaceholderTest(const TestMachine::Options& options = {}) : PageFixture(options) {}

    // Expands each template on a running page filled from the example header.
    std::vector<std::string> Expand(const std::vector<std::string>& templates)
    {
        WriteManifest(kExampleHeader);
        // Each template is expanded inside one OnUi call on a single shown dialog, so all of them
        // see the same page state from the example header.
        std::vector<std::string> titles;
        CVantrelDlg dlg;
        ShowPage(dlg, [&](Driver& d) {
            d.OnUi([&] {
                for (const std::string& t : templates) {
                    titles.push_back(dlg.ExpandTitleTemplate(t.c_str()).str());
                }
            });
        });
        return titles;
    }

    // Expands every case's template in one page run and compares the results pairwise; the size
    // ASSERT stops the test before indexing past a short result list.
    void ExpectTitles(const std::vector<TitleCase>& cases)
    {
        std::vector<std::string> templates;
        for (const auto& c : cases) {
            templates.push_back(c.templ);
        }
        const std::vector<std::string> titles = Expand(templates);
        ASSERT_EQ(titles.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(titles[i], cases[i].title) << "template \"" << cases[i].templ << '"';
        }
    }

    // Stores the value as REG_EXPAND_SZ with its terminator counted (size + 1), so environment
    // references in it get expanded when the page reads it.
    void SetProgramFilesPath(const std::string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key), ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, "ProgramFilesPath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

// Each segment between percent signs, including the text before the first and after the last sign,
// is replaced only when it matches a placeholder name exactly, case included; otherwise it is
// copied as it stands, and the signs themselves vanish. For example, "%CompanyName%
// %%ProductName%" splits into "", "CompanyName", " ", "", "ProductName", "", giving "Harbor Works
// Tidemark Notes".
TEST_F(TitlePlaceholderTest, SegmentsBetweenPercentSigns)
{
    ExpectTitles({
        {"%ProductName% %ProductVersion% - Uninstall", "Tidemark Notes 2.1 - Uninstall"},
        {"%productname%", "productname"},
        {"Setup 100%", "Setup 100"},
        {"50%% off", "50 off"},
        {"%ProductName", "ProductName"},
        {"ProductName%", "Tidemark Notes"},
        {"%ProductName%ProductVersion%", "Tidemark Notes2.1"},
        {"%ProductName%%CompanyName%", "Tidemark NotesHarbor Works"},
        {"%CompanyName% %%ProductName%", "Harbor Works Tidemark Notes"},
        {"", ""},
        {"%", ""},
        {"%%%", ""},
        {"no placeholders", "no placeholders"},
        {"%PRODUCTNAME%", "PRODUCTNAME"},
        {"% ProductName%", " ProductName"},
        {"%InstallPath%", "C:\\Program Files\\Harbor Works\\Tidemark Notes"},
    });
}

TEST_F(TitlePlaceholderTest, SystemValues)
{
    const std::string profile = "C:\\Users\\user";
    ExpectTitles({
        {"%UserName%", "user"},
        {"%ComputerName%", "VANTREL-PC"},
        {"%Language%", "English (United States)"},
        {"%ProgramFiles%", "C:\\Program Files"},
        {"%CommonFiles%", "C:\\Program Files\\Common Files"},
        {"%WindowDir%", "C:\\Windows"},
        {"%SystemDir%", "C:\\Windows\\System32"},
        {"%TempDir%", profile + "\\AppData\\Local\\Temp\\"},
        {"%Desktop%", profile + "\\Desktop"},
        {"%ProgramDir%", profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {"%StartMenu%", profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {"%Favorites%", profile + "\\Favorites"},
        {"%Startup%", profile + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
        {"%Templates%", profile + "\\Templates"},
        {"%AppData%", profile + "\\AppData\\Roaming"},
        {"%UserName%@%ComputerName%", "user@VANTREL-PC"},
    });
}

TEST_F(TitlePlaceholderTest, ShellFolderPlaceholdersCreateMissingFolders)
{
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"%Favorites%", "C:\\Users\\user\\Favorites"},
        {"%Templates%", "C:\\Users\\user\\Templates"},
        {"%Startup%", "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
    };
    std::vector<std::string> templates;
    for (const auto& [placeholder, folder] : folders) {
        // The folder is removed through its host path so the page finds it missing; each expansion
        // must both yield the path and create the folder again.
        std::filesystem::remove_all(m_machine.hostPath(folder));
        ASSERT_FALSE(m_machine.exists(folder));
        templates.push_back(placeholder);
    }
    const std::vector<std::string> titles = Expand(templates);
    ASSERT_EQ(titles.size(), folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        EXPECT_EQ(titles[i], folders[i].second);
        EXPECT_TRUE(m_machine.exists(folders[i].second)) << folders[i].second;
    }
}

// Worked numbers: "C:\" plus 243 characters is 246, and adding "\Common Files" (13) gives 259
// characters plus the NUL, which fills exactly 260 bytes. At 247 characters the Common Files text
// would need 261 bytes and comes out empty, while %ProgramFiles% alone still fits up to 259
// characters.
TEST_F(TitlePlaceholderTest, ProgramFilesValueIsExpandedAndMustFit)
{
    // 246 characters leave room for "\Common Files" in 260 bytes; 247 do not.
    const std::string fits = "C:\\" + std::string(243, 'p');
    const std::string tooLong = "C:\\" + std::string(244, 'p');
    const struct {
        const char* label;
        std::string value;
        std::string programFiles;
        std::string commonFiles;
    } cases[] = {
        {"environment reference", "%SystemRoot%\\Apps", "C:\\Windows\\Apps", "C:\\Windows\\Apps\\Common Files"},
        {"246 characters", fits, fits, fits + "\\Common Files"},
        {"247 characters", tooLong, tooLong, ""},
        {"259 characters", "C:\\" + std::string(256, 'p'), "C:\\" + std::string(256, 'p'), ""},
        {"expands past 260 bytes", Repeat("%ProgramFiles%", 18), "", ""},
    };
    // Each case rewrites the registry value and then runs a fresh page, so no case sees an earlier
    // case's expansion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetProgramFilesPath(c.value);
        const std::vector<std::string> titles = Expand({"%ProgramFiles%", "%CommonFiles%"});
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_EQ(titles[0], c.programFiles);
        EXPECT_EQ(titles[1], c.commonFiles);
    }
}

TEST_F(TitlePlaceholderTest, MissingProgramFilesValueGivesEmptyTexts)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "ProgramFilesPath"), ERROR_SUCCESS);
    RegCloseKey(key);
    // The brackets show that a missing value contributes nothing at all, not even a leftover
    // percent sign or name.
    EXPECT_EQ(Expand({"[%ProgramFiles%]", "[%CommonFiles%]"}), (std::vector<std::string>{"[]", "[]"}));
}

TEST_F(TitlePlaceholderTest, ProgramFilesPathLeavesTheBufferAloneOnFailure)
{
    // The buffer is preset so that a failed read can be told apart from one that wrote an empty
    // string.
    char buffer[MAX_PATH] = "untouched";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key), ERROR_SUCCESS);
    // Data that fills all 260 bytes without a terminator is no text, whatever its type.
    const std::string unterminated(MAX_PATH, 'x');
    // Both a binary and a string type are rejected when all 260 bytes are data with no terminator.
    for (DWORD type : {static_cast<DWORD>(REG_BINARY), static_cast<DWORD>(REG_SZ)}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(RegSetValueExA(key, "ProgramFilesPath", 0, type, reinterpret_cast<const BYTE*>(unterminated.data()), MAX_PATH),
                  ERROR_SUCCESS);
        EXPECT_FALSE(ReadProgramFilesPath(buffer));
        EXPECT_STREQ(buffer, "untouched");
    }
    // A value that is absent also fails and leaves the buffer untouched.
    ASSERT_EQ(RegDeleteValueA(key, "ProgramFilesPath"), ERROR_SUCCESS);
    EXPECT_FALSE(ReadProgramFilesPath(buffer));
    EXPECT_STREQ(buffer, "untouched");
    RegCloseKey(key);
}

TEST_F(TitlePlaceholderTest, AProgramFilesValueStoredWithoutItsTerminatorIsRead)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key), ERROR_SUCCESS);
    const std::string text = "%SystemDrive%\\Apps";
    // The stored size leaves out the terminator on purpose, so the read has to end the text
    // itself.
    ASSERT_EQ(RegSetValueExA(key, "ProgramFilesPath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
    char buffer[MAX_PATH];
    // Filling the buffer with 'X' means that a read relying on a terminator already in the buffer
    // would show stray characters after "C:\Apps".
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_TRUE(ReadProgramFilesPath(buffer));
    EXPECT_STREQ(buffer, "C:\\Apps");
}

// User names from the machine's configuration: 15 characters fit the 16-byte buffer.
class LongUserNameTest : public TitlePlaceholderTest {
protected:
    // Builds machine options that differ from the defaults only in the configured user name.
    static TestMachine::Options WithUser(const std::string& name)
    {
        TestMachine::Options options;
        options.config.userName = name;
        return options;
    }
    explicit LongUserNameTest(const std::string& name) : TitlePlaceholderTest(WithUser(name)) {}
};

class UserName15Test : public LongUserNameTest {
protected:
    // Fifteen characters plus the NUL fill the 16-byte name buffer exactly.
    UserName15Test() : LongUserNameTest("abcdefghijklmno") {}
};
class UserName16Test : public LongUserNameTest {
protected:
    // Sixteen characters would need 17 bytes, one more than the name buffer holds.
    UserName16Test() : LongUserNameTest("abcdefghijklmnop") {}
};

TEST_F(UserName15Test, FitsTheNameBuffer)
{
    EXPECT_EQ(Expand({"[%UserName%]"}), std::vector<std::string>{"[abcdefghijklmno]"});
}

TEST_F(UserName16Test, DoesNotFitAndGivesAnEmptyText)
{
    // When the name does not fit, the placeholder gives empty text rather than a cut-off name.
    EXPECT_EQ(Expand({"[%UserName%]"}), std::vector<std::string>{"[]"});
}

}  // namespace
