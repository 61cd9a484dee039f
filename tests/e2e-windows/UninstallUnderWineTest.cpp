// The whole uninstall under Wine, as a person runs it: the sample product installed into the
// prefix, Uninstaller.exe started from the product's folder, "Uninstall" and "Finish" clicked
// on the wizard it starts, and the prefix compared before and after.
#include "PagePicture.h"
#include "PrefixSnapshot.h"
#include "SampleProduct.h"
#include "WinePrograms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Host paths as Wine names them (drive Z: is the host's /).
std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

const std::string kKitFolder = WindowsPath(VANTREL_KIT_DIR);
const std::string kSampleFolder = WindowsPath(VANTREL_SOURCE_DIR "/examples/tidemark-notes");
const std::string kManifestFile = kSampleFolder + "\\Uninstallerpathtn.ini";
const std::string kRecorder = WindowsPath(VANTREL_RECORDER);
const std::string kWorkFolder = WindowsPath(VANTREL_WORK_DIR);
const std::string kOpenedRecord = kWorkFolder + "\\opened.txt";
const std::string kUninstallScript = WindowsPath(VANTREL_SOURCE_DIR "/tests/e2e/uninstall.script");

// Generous bounds: Wine starts slowly on a loaded machine.
constexpr DWORD kProgramLimit = 120000;

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool KeyExists(HKEY root, const char* subkey, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WaitForFile(const std::string& path, DWORD milliseconds)
{
    for (DWORD waited = 0; !Exists(path) && waited < milliseconds; waited += 100) {
        Sleep(100);
    }
    return Exists(path);
}

// The registry without Wine's own record of the system parameters a session changed without
// saving them (HKU\<user>\Software\Wine\Temporary System Parameters): a volatile key of
// Wine's, not of any program, that the window system fills in while windows are used.
Snapshot RegistryWithoutWineSessionState()
{
    Snapshot registry = SnapshotRegistry();
    std::erase_if(registry, [](const auto& entry) {
        return entry.first.find("\\Software\\Wine\\Temporary System Parameters") != std::string::npos;
    });
    return registry;
}

// A path as one quoted word of an automation script.
std::string ScriptWord(const std::string& path)
{
    std::string word = "\"";
    for (char c : path) {
        word += (c == '\\' || c == '"') ? std::string("\\") + c : std::string(1, c);
    }
    return word + "\"";
}

// Width and height of a PNG file from its header, or {0, 0} when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& path)
{
    const std::string png = ReadWholeFile(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto be32 = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(png[i]);
        }
        return value;
    };
    return {be32(16), be32(20)};
}

// The client size a state dump of the automation reports: "client":[w,h].
std::pair<unsigned, unsigned> DumpedClientSize(const std::string& dump)
{
    unsigned width = 0;
    unsigned height = 0;
    const std::size_t at = dump.find("\"client\":[");
    if (at != std::string::npos) {
        std::sscanf(dump.c_str() + at, "\"client\":[%u,%u]", &width, &height);
    }
    return {width, height};
}

class UninstallUnderWine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first window of a Wine session has the display driver record the display and the
        // monitor in the registry (the driver's date included); that happens here, before any
        // snapshot, not in the middle of a comparison.
        DestroyWindow(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
        CreateDirectoryA(kWorkFolder.c_str(), nullptr);
        m_manifest = SampleManifest::Read(kManifestFile);
        ASSERT_FALSE(m_manifest.files.empty());
        RemoveSampleProductLeftovers(m_manifest);
        DeleteFileA(kOpenedRecord.c_str());
        PrepareMachine();
    }

    void TearDown() override
    {
        if (m_wizard && !WaitForProcessEnd(*m_wizard, 0)) {
            EndProcess(*m_wizard);
        }
    }

    // The wizard the launcher started, found among its children.
    std::optional<DWORD> FindWizard(DWORD launcherPid)
    {
        m_wizard = FindChildProcess(launcherPid, "Vantrel.exe");
        return m_wizard;
    }

    // What the machine has before the product comes, and keeps after it has gone.
    void PrepareMachine()
    {
        // A Windows profile has a Quick Launch folder; a fresh Wine prefix does not.
        CreateDirectoryA((ShellFolder("AppData") + "\\Microsoft\\Internet Explorer").c_str(), nullptr);
        CreateDirectoryA((ShellFolder("AppData") + "\\Microsoft\\Internet Explorer\\Quick Launch").c_str(), nullptr);
        // The follow-up page, and a program for its type that records what it is asked to open.
        ASSERT_TRUE(CopyFileA((kSampleFolder + "\\feedback.html").c_str(), m_manifest.followUpTarget.c_str(), FALSE))
            << m_manifest.followUpTarget;
        const std::string command = "\"" + kRecorder + "\" \"" + kOpenedRecord + "\" \"%1\"";
        ASSERT_TRUE(ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Classes\\.html]\r\n@=\"VantrelTest.Page\"\r\n\r\n"
                                   "[HKEY_LOCAL_MACHINE\\Software\\Classes\\VantrelTest.Page\\shell\\open\\command]\r\n"
                                   "@=\"" + RegFileString(command) + "\"\r\n\r\n",
                                   false));
        // Keys of the same company that the manifest does not list: another product in the
        // 32-bit view, and the product's own key path in the 64-bit view, which a 64-bit
        // program of the same name would own. Both must outlive the uninstall.
        ASSERT_TRUE(ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Harbor Works\\Another Product]\r\n\"Installed\"=dword:1\r\n\r\n", true));
        // A machine with other software has the 32-bit uninstall list already; a fresh prefix
        // may not, and the product's import would otherwise make it.
        ASSERT_TRUE(ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]\r\n\r\n", true));
        ASSERT_TRUE(ImportRegistry("[HKEY_LOCAL_MACHINE\\Software\\Harbor Works\\Tidemark Notes]\r\n\"Build\"=\"64-bit\"\r\n\r\n", false));
    }

    std::string Script(const std::string& name, const std::string& text)
    {
        const std::string path = kWorkFolder + "\\" + name;
        WriteText(path, text);
        return path;
    }

    std::string Launcher() const { return m_manifest.installFolder + "\\Uninstaller.exe"; }

    SampleManifest m_manifest;
    std::optional<DWORD> m_wizard;
};

TEST_F(UninstallUnderWine, LauncherHandsOverAndTheWizardRemovesTheWholeProduct)
{
    const Snapshot driveBefore = SnapshotDrive("C:");
    const Snapshot registryBefore = RegistryWithoutWineSessionState();

    InstallSampleProduct(m_manifest, kManifestFile, kKitFolder);
    ASSERT_FALSE(HasFailure());
    // What the uninstall has to remove is really there, where the system looks for it.
    ASSERT_TRUE(Exists(Launcher()));
    for (const auto& [location, name] : m_manifest.shortcuts) {
        ASSERT_TRUE(Exists(ShortcutPath(m_manifest, location, name))) << location << "|" << name;
    }
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Harbor Works\\Tidemark Notes\\Recent", 0));
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Tidemark Notes", KEY_WOW64_32KEY));
    const std::string installedWizard = DescribeEntry(m_manifest.installFolder + "\\Vantrel.exe");

    // The wizard is clicked through by the Linux end-to-end test's own script.
    StartedProgram launcher(Launcher(), {}, {{"VANTREL_AUTOMATION", kUninstallScript}}, kWorkFolder + "\\uninstall.log");
    ASSERT_EQ(launcher.WaitForExit(kProgramLimit), 0u) << ReadWholeFile(kWorkFolder + "\\uninstall.log");
    const std::optional<DWORD> wizard = FindWizard(launcher.Pid());
    ASSERT_TRUE(wizard) << "the launcher started no wizard";
    ASSERT_TRUE(WaitForProcessEnd(*wizard, kProgramLimit)) << "the wizard did not end";

    // Finish handed the follow-up target, whole, to the program registered for its type.
    WaitForFile(kOpenedRecord, 30000);
    EXPECT_EQ(ReadWholeFile(kOpenedRecord), m_manifest.followUpTarget + "\n");

    // The product is gone: files, folders, empty parents, shortcuts, program group and
    // registry entries, in the 32-bit view only; nothing else changed. The staging folder
    // keeps only the wizard's own executable, which could not be deleted while it ran.
    EXPECT_FALSE(Exists(m_manifest.installFolder));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Tidemark Notes", KEY_WOW64_32KEY));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Harbor Works\\Tidemark Notes", KEY_WOW64_64KEY));
    Snapshot driveExpected = driveBefore;
    driveExpected[StagingFolder()] = "folder ----";
    driveExpected[StagingFolder() + "\\Vantrel.exe"] = installedWizard;
    EXPECT_EQ(Differences(driveExpected, SnapshotDrive("C:")), std::vector<std::string>{});
    EXPECT_EQ(Differences(registryBefore, RegistryWithoutWineSessionState()), std::vector<std::string>{});
}

// The three page states photographed from the Windows build by the demo's steps, at the size
// of the page's client area. The README shows them beside the Linux build's (update-pictures
// in this folder copies them to docs/images).
TEST_F(UninstallUnderWine, ThePageStatesArePhotographed)
{
    InstallSampleProduct(m_manifest, kManifestFile, kKitFolder);
    ASSERT_FALSE(HasFailure());
    const std::string pictures = kWorkFolder + "\\pictures";
    RemoveTree(pictures);
    ASSERT_TRUE(CreateDirectoryA(pictures.c_str(), nullptr));
    const std::string shot = pictures + "\\";
    // The script photographs; the clicks are the test's, each once the state before it is on
    // file.
    const std::string script = Script("pictures.script", "[Vantrel.exe]\n"
                                                         "timeout 60\n"
                                                         "wait-enabled 1004\n"
                                                         "screenshot " + ScriptWord(shot + "welcome.png") + "\n"
                                                         "dump " + ScriptWord(shot + "welcome.json") + "\n"
                                                         "wait-rows 1006 8\n"
                                                         "screenshot " + ScriptWord(shot + "running.png") + "\n"
                                                         "wait-visible 1013\n"
                                                         "wait-visible 1009\n"
                                                         "screenshot " + ScriptWord(shot + "complete.png") + "\n"
                                                         "dump " + ScriptWord(shot + "complete.json") + "\n"
                                                         "wait-closed\n");
    StartedProgram launcher(Launcher(), {}, {{"VANTREL_AUTOMATION", script}}, kWorkFolder + "\\pictures.log");
    ASSERT_EQ(launcher.WaitForExit(kProgramLimit), 0u);
    const std::optional<DWORD> wizard = FindWizard(launcher.Pid());
    ASSERT_TRUE(wizard) << "the launcher started no wizard";
    HWND page = WaitForWindow("Tidemark Notes 2.1 - Uninstall", kProgramLimit);
    ASSERT_NE(page, nullptr) << "the wizard's page did not open";
    ASSERT_TRUE(WaitForFile(shot + "welcome.png", kProgramLimit));
    ASSERT_TRUE(ClickWhenEnabled(page, 1004, kProgramLimit));
    ASSERT_TRUE(WaitForFile(shot + "complete.json", kProgramLimit));
    ASSERT_TRUE(ClickWhenEnabled(page, 1009, kProgramLimit));
    ASSERT_TRUE(WaitForProcessEnd(*wizard, kProgramLimit));

    const std::pair<unsigned, unsigned> client = DumpedClientSize(ReadWholeFile(shot + "complete.json"));
    ASSERT_GT(client.first, 0u) << ReadWholeFile(kWorkFolder + "\\pictures.log");
    for (const char* state : {"welcome.png", "running.png", "complete.png"}) {
        EXPECT_EQ(PngSize(shot + state), client) << state;
    }

    // Each state's bold heading is there to read, over the banner that lies above it in the
    // order of the page's controls.
    for (const auto& [state, heading] : {std::pair{"welcome", 1010}, std::pair{"complete", 1012}}) {
        SCOPED_TRACE(state);
        const std::optional<PagePicture> picture = PagePicture::Read(shot + state + ".png");
        ASSERT_TRUE(picture);
        const std::optional<std::vector<int>> rect = DumpedControlRect(ReadWholeFile(shot + state + ".json"), heading);
        ASSERT_TRUE(rect);
        const std::vector<int>& r = *rect;
        // The bold letters of "Uninstall ..." leave well over a hundred dark pixels.
        EXPECT_GT(picture->DarkPixels(r[0], r[1], r[2], r[3]), 50) << "heading " << heading;
    }
}

// A wizard still runs from the staging folder (it waits on its welcome page): a second start of
// the launcher neither replaces it nor starts another, and says why in a message box.
TEST_F(UninstallUnderWine, LauncherRefusesWhileTheStagedWizardStillRuns)
{
    InstallSampleProduct(m_manifest, kManifestFile, kKitFolder);
    ASSERT_FALSE(HasFailure());
    StartedProgram first(Launcher(), {}, {}, kWorkFolder + "\\first.log");
    ASSERT_EQ(first.WaitForExit(kProgramLimit), 0u) << ReadWholeFile(kWorkFolder + "\\first.log");
    const std::optional<DWORD> wizard = FindWizard(first.Pid());
    ASSERT_TRUE(wizard) << "the launcher started no wizard";
    HWND page = WaitForWindow("Tidemark Notes 2.1 - Uninstall", kProgramLimit);
    ASSERT_NE(page, nullptr) << "the wizard's page did not open";

    StartedProgram second(Launcher(), {}, {}, kWorkFolder + "\\second.log");
    EXPECT_EQ(AnswerMessageBox(second.Pid(), kProgramLimit),
              "An uninstall is already running. Finish it before starting the uninstall again.");
    ASSERT_EQ(second.WaitForExit(kProgramLimit), 0u);
    EXPECT_FALSE(FindChildProcess(second.Pid(), "Vantrel.exe")) << "a second wizard was started";
    EXPECT_FALSE(WaitForProcessEnd(*wizard, 0)) << "the first wizard ended";

    // The first wizard is closed as a person closes it, and removes nothing.
    PostMessageA(page, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitForProcessEnd(*wizard, kProgramLimit));
    EXPECT_TRUE(Exists(Launcher()));
}

}  // namespace

