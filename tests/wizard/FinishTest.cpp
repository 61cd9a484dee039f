// How the page ends: Finish empties and removes the staging folder (never following a link out
// of it) and hands the follow-up target to the shell when it has the right shape; Cancel, the
// close box and Escape end the page without touching anything.
#include "FinishCleanup.h"
#include "RemovalRunFixture.h"

#include "win32/Windows.h"

#include <algorithm>
#include <filesystem>

namespace {

using Rows = std::vector<std::string>;

std::string Manifest(const std::string& followUp, const Rows& files = {})
{
    std::string text = "Tidemark Notes\r\nProduct\r\n2.1\r\nHarbor Works\r\nTitle\r\n" + followUp + "\r\n[files]\r\n";
    for (const std::string& file : files) {
        text += file + "\r\n";
    }
    return text + "[/files]\r\n";
}

void ClickFinish(afx::testing::Driver& d, CDrivableVantrelDlg&)
{
    EXPECT_TRUE(d.Click(IDC_FINISH));
}

// The names left in a folder of the machine, sorted.
Rows NamesIn(const std::filesystem::path& hostFolder)
{
    Rows names;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Finish : public RemovalRunFixture {
protected:
    // Every "open" handed to the shell: the target, and whether verb, parameters, folder and
    // show command were the plain ones.
    Rows ShellOpens() const
    {
        Rows opens;
        for (const machine::TraceEvent& event : m_machine.trace("ShellExecuteA")) {
            const nlohmann::json& args = event.value.at("args");
            EXPECT_EQ(args.at("lpOperation").get<std::string>(), "open");
            EXPECT_TRUE(args.at("lpParameters").is_null());
            EXPECT_TRUE(args.at("lpDirectory").is_null());
            EXPECT_EQ(args.at("nShowCmd").get<std::int64_t>(), SW_SHOWNORMAL);
            opens.push_back(args.at("lpFile").get<std::string>());
        }
        return opens;
    }
};

struct FollowUpCase {
    std::string target;
    bool passes;
};

void PrintTo(const FollowUpCase& c, std::ostream* os)
{
    std::string shown = c.target;
    std::replace(shown.begin(), shown.end(), '\0', '?');
    *os << '"' << shown << '"';
}

// The first 7 bytes are skipped; in the rest, the first dot needs a byte on each side.
const FollowUpCase kFollowUpCases[] = {
    {"http://readme.txt", true},
    {"http://.profile", false},
    {"http://name.", false},
    {"http://name", false},
    {"http://a.b.c", true},
    {"http://.a.b", false},
    {"http://", false},
    {"", false},
    {"ab.cdef", false},
    {"ab.cdefgh", false},
    {"1234567x.y", true},
    {"C:\\Users\\Public\\Documents\\Tidemark Notes feedback.html", true},
    // A NUL byte damages the line: the text before it has the shape, but the line is no target.
    {std::string("http://example.com/a.html") + '\0' + ".exe", false},
};

class FollowUpTarget : public Finish, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(FollowUpTarget, IsHandedToTheShellWholeOnlyWhenItHasTheShape)
{
    const FollowUpCase& c = GetParam();
    EXPECT_EQ(FollowUpTargetPasses(CString(std::string_view(c.target))), c.passes);

    WriteManifest(Manifest(c.target));
    const Outcome outcome = RunRemoval(ClickFinish);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(ShellOpens(), c.passes ? Rows{c.target} : Rows{});
}

INSTANTIATE_TEST_SUITE_P(Targets, FollowUpTarget, ::testing::ValuesIn(kFollowUpCases));

TEST_F(Finish, WithoutAStagingFolderDeletesAndOpensNothing)
{
    PlaceWizardIn("C:\\Kit\\");
    std::filesystem::remove_all(m_machine.hostPath(m_strStaging));
    WriteManifest(Manifest("http://readme.txt"));
    ASSERT_FALSE(m_machine.exists(m_strStaging));

    const Outcome outcome = RunRemoval(ClickFinish);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_TRUE(Calls({"DeleteFileA", "RemoveDirectoryA", "ShellExecuteA", "FindFirstFileA"}).empty());
    EXPECT_TRUE(m_machine.exists("C:\\Kit\\Vantrel.exe"));
}

TEST_F(Finish, EmptiesTheStagingFolderButNeverFollowsALinkOutOfIt)
{
    WriteManifest(Manifest("http://readme.txt"));
    for (const char* file : {"top.txt", "ro.txt", "hidden.txt", "sub\\a.txt", "sub\\deeper\\b.txt"}) {
        m_machine.writeFile(m_strStaging + file, "staged");
    }
    m_machine.makeFolder(m_strStaging + "sub\\deeper\\empty");
    ASSERT_TRUE(SetFileAttributesA((m_strStaging + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA((m_strStaging + "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Links to a folder and a file outside, and one to nothing.
    m_machine.writeFile("C:\\Outside\\keep.txt", "not staged");
    m_machine.writeFile("C:\\Outside\\inner\\x.txt", "not staged");
    const std::filesystem::path staging = m_machine.hostPath(m_strStaging);
    std::filesystem::create_directory_symlink(m_machine.hostPath("C:\\Outside"), staging / "folderlink");
    std::filesystem::create_symlink(m_machine.hostPath("C:\\Outside\\keep.txt"), staging / "filelink");
    std::filesystem::create_symlink(staging / "nowhere", staging / "danglinglink");
    // The wizard's own executable is in use while it runs.
    HANDLE hImage = CreateFileA((m_strStaging + "Vantrel.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hImage, INVALID_HANDLE_VALUE);

    const Outcome outcome = RunRemoval(ClickFinish);
    CloseHandle(hImage);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(NamesIn(staging), (Rows{"Vantrel.exe", "ro.txt"}));
    EXPECT_TRUE(m_machine.exists("C:\\Outside\\keep.txt"));
    EXPECT_TRUE(m_machine.exists("C:\\Outside\\inner\\x.txt"));
    // Nothing is searched through the link, and the clean-up leaves attributes alone.
    const Rows searches = Arguments("FindFirstFileA", "lpFileName");
    EXPECT_TRUE(std::none_of(searches.begin(), searches.end(),
                             [](const std::string& pattern) { return pattern.find("folderlink\\") != std::string::npos; }));
    EXPECT_TRUE(Calls({"SetFileAttributesA"}).empty());
    // Depth first: each folder goes after what it held.
    const Rows paths = [&] {
        Rows all;
        for (const machine::TraceEvent& event : m_machine.trace()) {
            if (event.call() == "DeleteFileA") {
                all.push_back(event.arg("lpFileName").get<std::string>());
            } else if (event.call() == "RemoveDirectoryA") {
                all.push_back(event.arg("lpPathName").get<std::string>());
            }
        }
        return all;
    }();
    const auto at = [&](const std::string& path) {
        return std::find(paths.begin(), paths.end(), m_strStaging + path) - paths.begin();
    };
    EXPECT_LT(at("sub\\deeper\\b.txt"), at("sub\\deeper"));
    EXPECT_LT(at("sub\\deeper\\empty"), at("sub\\deeper"));
    EXPECT_LT(at("sub\\deeper"), at("sub"));
    EXPECT_LT(at("sub"), static_cast<std::ptrdiff_t>(paths.size()));
    EXPECT_EQ(ShellOpens(), Rows{"http://readme.txt"});
}

TEST_F(Finish, FolderWhoseSearchPatternWouldNotFitIsLeftAsItIs)
{
    WriteManifest(Manifest("http://readme.txt"));
    // The staging path plus a name plus "\*.*": 259 characters can be searched, 260 cannot.
    const size_t nFits = 259 - m_strStaging.size() - 4;
    const std::string searchable(nFits, 's');
    const std::string unsearchable(nFits + 1, 'u');
    m_machine.writeFile(m_strStaging + searchable + "\\f", "staged");
    m_machine.writeFile(m_strStaging + unsearchable + "\\f", "staged");

    const Outcome outcome = RunRemoval(ClickFinish);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(NamesIn(m_machine.hostPath(m_strStaging)), Rows{unsearchable});
    EXPECT_TRUE(m_machine.exists(m_strStaging + unsearchable + "\\f"));
}

// A temporary folder that leaves no room for "$ddinstall\" in 260 bytes: nothing is touched.
struct TempCase {
    size_t length;  // of the temporary folder with its trailing backslash
    bool cleaned;
};

void PrintTo(const TempCase& c, std::ostream* os)
{
    *os << c.length << " bytes";
}

class LongTemporaryFolder : public Finish, public ::testing::WithParamInterface<TempCase> {};

TEST_P(LongTemporaryFolder, EndsWithOkAndCleansOnlyWhenTheStagingPathFits)
{
    const TempCase& c = GetParam();
    const std::string temp = "C:\\T\\" + std::string(c.length - 6, 't') + "\\";
    SetValue(HKEY_CURRENT_USER, "Environment", "TMP", temp.c_str());
    const std::string staging = temp + "$ddinstall";
    if (c.length < 255) {
        m_machine.makeFolder(staging);
    }
    PlaceWizardIn("C:\\Kit\\");
    WriteManifest(Manifest("http://readme.txt"));

    const Outcome outcome = RunRemoval(ClickFinish);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(Arguments("GetTempPathA", "path"), Rows{temp});
    EXPECT_EQ(ShellOpens(), c.cleaned ? Rows{"http://readme.txt"} : Rows{});
    EXPECT_EQ(Calls({"RemoveDirectoryA"}).size(), c.cleaned ? 1u : 0u);
    if (c.length < 255) {
        EXPECT_EQ(m_machine.exists(staging), !c.cleaned);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongTemporaryFolder,
                         ::testing::Values(TempCase{248, true}, TempCase{249, false}, TempCase{300, false}));

TEST_F(Finish, CancelOnTheWelcomePageLeavesEverything)
{
    WriteManifest(Manifest("http://readme.txt", {"C:\\App\\a.txt"}));
    m_machine.writeFile("C:\\App\\a.txt", "product");

    const INT_PTR result = RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg&) {
        ASSERT_TRUE(d.WaitEnabled(IDC_CANCEL));
        m_machine.clearTrace();
        d.Click(IDC_CANCEL);
    });

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(m_machine.exists("C:\\App\\a.txt"));
    EXPECT_EQ(NamesIn(m_machine.hostPath(m_strStaging)), (Rows{"Uninstallerpathtn.ini", "Vantrel.exe"}));
    EXPECT_TRUE(Calls({"DeleteFileA", "RemoveDirectoryA", "ShellExecuteA", "Sleep"}).empty());
}

// The completion state ends with IDCANCEL through the close box or Escape, cleaning nothing.
class CloseInCompletion : public Finish, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseInCompletion, EndsWithCancelAndCleansNothing)
{
    const bool bEscape = GetParam();
    WriteManifest(Manifest("http://readme.txt"));

    const Outcome outcome = RunRemoval([&](afx::testing::Driver& d, CDrivableVantrelDlg&) {
        m_machine.clearTrace();
        EXPECT_TRUE(bEscape ? d.PressKey(VK_ESCAPE) : d.Close());
    });

    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(NamesIn(m_machine.hostPath(m_strStaging)), (Rows{"Uninstallerpathtn.ini", "Vantrel.exe"}));
    EXPECT_TRUE(Calls({"DeleteFileA", "RemoveDirectoryA", "ShellExecuteA", "GetTempPathA"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseInCompletion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Escape" : "CloseBox"; });

// The worker's last changes show the completion texts a moment before it lets go of the page.
// Finish comes only with the worker's run-finished message, so nothing can end the page under
// the worker in that moment; once the message is in, Finish works.
TEST_F(Finish, ComesOnlyWithTheWorkersRunFinishedMessage)
{
    WriteManifest(Manifest("http://readme.txt"));

    const INT_PTR result = RunPage([&](afx::testing::Driver& d, CDrivableVantrelDlg& dlg) {
        dlg.m_bHoldRunFinished = true;
        ASSERT_TRUE(d.WaitEnabled(IDC_UNINSTALL));
        ASSERT_TRUE(d.Click(IDC_UNINSTALL));
        ASSERT_TRUE(d.WaitUntil([&] { return dlg.m_bRunFinishedHeld.load(); }));
        ASSERT_TRUE(d.WaitVisible(IDC_DONE_HEADING));
        EXPECT_FALSE(d.State().Control(IDC_FINISH)->visible);
        EXPECT_FALSE(d.Click(IDC_FINISH));
        d.PressKey(VK_RETURN);
        d.Close();
        d.Sync();
        EXPECT_NE(d.ActiveDialog(), nullptr) << "the page ended under the worker";

        d.OnUi([&] {
            dlg.m_bHoldRunFinished = false;
            dlg.SendMessage(CVantrelDlg::WM_REMOVAL_FINISHED);
        });
        ASSERT_TRUE(d.WaitVisible(IDC_FINISH));
        ASSERT_TRUE(d.Click(IDC_FINISH));
    });

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ShellOpens(), Rows{"http://readme.txt"});
}

class Finish932 : public RemovalRunFixture932 {};

TEST_F(Finish932, FolderNameEndingInATrailByteIsEmptiedAndRemoved)
{
    WriteManifest(Manifest("http://readme.txt"));
    // 0x95 0x5C is one character whose trail byte is a backslash.
    const std::string hyo = "\x95\x5C";
    m_machine.writeFile(m_strStaging + hyo + "\\inside.txt", "staged");
    m_machine.writeFile(m_strStaging + hyo + "x.txt", "staged");

    const Outcome outcome = RunRemoval(ClickFinish);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_FALSE(m_machine.exists(m_strStaging));
}

}  // namespace
