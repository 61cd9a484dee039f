// `vantrel-machine install`: what a manifest lists appears on the machine, the kit lands in the
// install folder, and bad input is refused with a message before anything is written.
#include "RemovalRunFixture.h"

#include "Install.h"
#include "win32/Windows.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

// The manifest's path on the machine; SourceManifest writes it there and returns the host path the
// command is given.
const char* const kManifestSource = "C:\\Source\\Uninstallerpathtn.ini";

// Adds to the removal fixture's machine a way to run the install command and to snapshot drive C:.
class InstallCommand : public RemovalRunFixture {
protected:
    // Runs the command as its main would: "install" goes first, argv points into the by-value args
    // so it stays valid for the call, and everything written to standard error lands in
    // m_strErrors for the message checks.
    int Install(Rows args)
    {
        args.insert(args.begin(), "install");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        ::testing::internal::CaptureStderr();
        const int rc = RunInstallCommand(static_cast<int>(argv.size()), argv.data());
        m_strErrors = ::testing::internal::GetCapturedStderr();
        return rc;
    }

    std::string SourceManifest(const std::string& text)
    {
        m_machine.writeFile(kManifestSource, text);
        return m_machine.hostPath(kManifestSource).string();
    }

    // Each program's content is "program <name>", which the success test later finds again in the
    // install folder.
    fs::path MakeKit(const Rows& programs)
    {
        const fs::path kit = m_machine.root() / "kit";
        fs::create_directories(kit);
        for (const std::string& program : programs) {
            std::ofstream(kit / program) << "program " << program;
        }
        return kit;
    }

    // Every path on drive C:, so that a refused install can be shown to have written nothing.
    Rows DriveC() const
    {
        Rows paths;
        const fs::path drive = m_machine.machine().drivePath('C');
        // Sorting the relative paths makes two snapshots equal whatever order the iterator walks
        // in, so comparing before and after shows whether any path was added or removed.
        for (const auto& entry : fs::recursive_directory_iterator(drive)) {
            paths.push_back(fs::relative(entry.path(), drive).string());
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    std::string m_strErrors;
};

TEST_F(InstallCommand, MaterialisesEveryListedItemAndTheKit)
{
    const std::string manifest = SourceManifest(ExampleManifest());
    const fs::path kit = MakeKit({"Uninstaller.exe", "Vantrel.exe"});

    // Exit code 0 is success; the captured errors are shown when it is not.
    ASSERT_EQ(Install({manifest, "--kit", kit.string()}), 0) << m_strErrors;

    const std::string product = "C:\\Program Files\\Harbor Works\\Tidemark Notes\\";
    for (const char* file : {"notes.exe", "help\\guide.chm"}) {
        EXPECT_FALSE(m_machine.readFile(product + file).empty()) << file;
    }
    // help, the folder of guide.chm, must exist as a folder of its own and not only as part of a
    // path.
    EXPECT_EQ(GetFileAttributesA((product + "help").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // Five shortcuts are expected: the desktop, two in the program group, Quick Launch and the
    // Start menu.
    const std::string group = SpecialFolder(CSIDL_PROGRAMS) + "\\Harbor Works\\Tidemark Notes";
    for (const std::string& shortcut :
         {SpecialFolder(CSIDL_DESKTOPDIRECTORY) + "\\Tidemark Notes.lnk", group + "\\Tidemark Notes.lnk",
          group + "\\Uninstall Tidemark Notes.lnk",
          SpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch\\Tidemark Notes.lnk",
          SpecialFolder(CSIDL_STARTMENU) + "\\Tidemark Notes.lnk"}) {
        EXPECT_TRUE(m_machine.exists(shortcut)) << shortcut;
    }
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, "Software\\Harbor Works\\Tidemark Notes", "LastFile"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Tidemark Notes"));
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Harbor Works\\Tidemark Notes", 0, KEY_READ, &hKey), ERROR_SUCCESS);
    DWORD dwType = 0;
    char szData[64] = "";
    DWORD cbData = sizeof(szData);
    // LastFile must read back as a non-empty string value, not merely exist.
    EXPECT_EQ(RegQueryValueExA(hKey, "LastFile", nullptr, &dwType, reinterpret_cast<LPBYTE>(szData), &cbData), ERROR_SUCCESS);
    RegCloseKey(hKey);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
    EXPECT_GT(strlen(szData), 0u);

    // Both kit programs and the manifest are copied into the install folder unchanged.
    EXPECT_EQ(m_machine.readFile(product + "Uninstaller.exe"), "program Uninstaller.exe");
    EXPECT_EQ(m_machine.readFile(product + "Vantrel.exe"), "program Vantrel.exe");
    EXPECT_EQ(m_machine.readFile(product + "Uninstallerpathtn.ini"), ExampleManifest());
}

// A write that fails after others have landed (here the wizard's copy over a read-only file
// of an earlier install) puts back everything the install wrote: no new file, folder,
// shortcut or registry entry stays, and a file it had overwritten has its old content again.
TEST_F(InstallCommand, AFailedWriteUndoesEverythingTheInstallWrote)
{
    const std::string product = "C:\\Program Files\\Harbor Works\\Tidemark Notes\\";
    m_machine.writeFile(product + "notes.exe", "notes of an earlier install");
    m_machine.writeFile(product + "Vantrel.exe", "wizard of an earlier install");
    // The read-only flag makes the wizard's copy fail with error 5, access denied, after the other
    // writes have landed.
    ASSERT_TRUE(SetFileAttributesA((product + "Vantrel.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string manifest = SourceManifest(ExampleManifest());
    const fs::path kit = MakeKit({"Uninstaller.exe", "Vantrel.exe"});
    // The snapshot is taken after the earlier install is in place, so the undo must return to it,
    // not to an empty drive.
    const Rows before = DriveC();

    EXPECT_EQ(Install({manifest, "--kit", kit.string()}), 1);

    // The sample lists the wizard among its files, so the write that fails is that entry's.
    EXPECT_NE(m_strErrors.find("Vantrel.exe (error 5)"), std::string::npos) << m_strErrors;
    EXPECT_EQ(DriveC(), before);
    // The overwritten files must have their old content again, which DriveC cannot show since it
    // compares names only.
    EXPECT_EQ(m_machine.readFile(product + "notes.exe"), "notes of an earlier install");
    EXPECT_EQ(m_machine.readFile(product + "Vantrel.exe"), "wizard of an earlier install");
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works"));
}

// Refused input: the exit code, a word of the message, and a machine left as it was.
struct RefusalCase {
    const char* name;
    std::string manifest;  // empty: no manifest file at all
    Rows kit;              // programs in the kit folder; empty: no --kit
    // rc is the expected exit code and message a word the error output must contain.
    int rc;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Returns the sample manifest with the first occurrence of from replaced by to; when from is
// missing the failure is recorded and the sample comes back unchanged.
std::string WithLine(const std::string& from, const std::string& to)
{
    std::string text = ExampleManifest();
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Lines after which a case appends one more entry, so the extra line follows the last entry of its
// kind.
const char* const kLastRegistryLine = "HKEY_LOCAL_MACHINE|Software\\Harbor Works\\Tidemark Notes||";
const char* const kLastShortcutLine = "Quick Launch|Tidemark Notes";

// Every refusal ends with exit code 1; the manifest is the sample with one line changed or added,
// except for the missing manifest and the kit that lacks the wizard.
const RefusalCase kRefusalCases[] = {
    {"NoManifest", "", {}, 1, "no manifest"},
    {"RelativeInstallFolder", WithLine("C:\\Program Files\\Harbor Works\\Tidemark Notes\r\n", "Tidemark Notes\r\n"), {}, 1,
     "not a full path"},
    {"InstallFolderOnTheHost", WithLine("C:\\Program Files\\Harbor Works\\Tidemark Notes\r\n", "Z:\\tmp\\vantrel\r\n"), {},
     1, "outside the machine"},
    {"FileOnTheHost", WithLine("[/files]", "Z:\\tmp\\vantrel.txt\r\n[/files]"), {}, 1, "outside the machine"},
    {"FileAlsoListedAsFolder", WithLine("[/files]", "C:\\Program Files\\Harbor Works\\Tidemark Notes\\notes.exe\\x\r\n[/files]"),
     {}, 1, "both as a file and as a folder"},
    {"UnknownShortcutLocation", WithLine(kLastShortcutLine, std::string(kLastShortcutLine) + "\r\nFavorites|Tool"), {}, 1,
     "location"},
    {"UnknownRegistryRoot", WithLine(kLastRegistryLine, std::string(kLastRegistryLine) + "\r\nHKEY_CURRENT_USERS|Software\\X||"),
     {}, 1, "root"},
    {"RootRefusingChanges", WithLine(kLastRegistryLine, std::string(kLastRegistryLine) + "\r\nHKEY_DYN_DATA|Software\\X||"), {},
     1, "root"},
    {"KitWithoutTheWizard", ExampleManifest(), {"Uninstaller.exe"}, 1, "Vantrel.exe"},
    {"EntryWithANulByte", WithLine("[/files]", std::string("C:\\Program Files\\x.txt") + '\0' + "y\r\n[/files]"), {}, 1,
     "damaged line"},
};

class RefusedInstall : public InstallCommand, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedInstall, SaysWhyAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    // absent.ini is never written, which gives the missing-manifest case.
    Rows args = {c.manifest.empty() ? (m_machine.root() / "absent.ini").string() : SourceManifest(c.manifest)};
    if (!c.kit.empty()) {
        // --kit is passed only when the case names kit programs.
        args.insert(args.end(), {"--kit", MakeKit(c.kit).string()});
    }
    const Rows before = DriveC();

    EXPECT_EQ(Install(args), c.rc);

    EXPECT_NE(m_strErrors.find(c.message), std::string::npos) << m_strErrors;
    // Nothing written on drive C: and neither registry key created shows the refusal came before
    // any write.
    EXPECT_EQ(DriveC(), before);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works"));
}

INSTANTIATE_TEST_SUITE_P(Input, RefusedInstall, ::testing::ValuesIn(kRefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(InstallCommand, UsageErrorsWriteNothing)
{
    const std::string manifest = SourceManifest(ExampleManifest());
    const Rows before = DriveC();
    // Exit code 2 marks usage errors: no arguments, two manifests, --kit without a folder, and an
    // unknown option.
    for (const Rows& args : {Rows{}, Rows{manifest, manifest}, Rows{manifest, "--kit"}, Rows{"--bogus", manifest}}) {
        EXPECT_EQ(Install(args), 2) << ::testing::PrintToString(args);
        EXPECT_NE(m_strErrors.find("Run 'vantrel-machine install --help' for usage."), std::string::npos);
    }
    // The manifest written before the snapshot stays; none of the four runs adds anything.
    EXPECT_EQ(DriveC(), before);
}

}  // namespace
