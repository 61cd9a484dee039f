// The program's resources as the system loads them from this program file: each one the
// resource table registers is there, with the table's content, for the calls the programs
// and the shell make (strings, icons in every size, the banner, dialogs, version, manifest).
#include "ResourceSet.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const rcgen::ResourceSet& Table()
{
    return rcgen::CollectedResources();
}

HINSTANCE Self()
{
    return GetModuleHandleA(nullptr);
}

std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::uint16_t Read16(const std::vector<unsigned char>& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

std::string WindowText(HWND hWnd)
{
    char text[512] = {};
    const int length = GetWindowTextA(hWnd, text, sizeof text);
    return std::string(text, length);
}

TEST(LinkedResources, EveryStringLoadsAsTheTableHasIt)
{
    ASSERT_FALSE(Table().strings.empty());
    for (const auto& [id, text] : Table().strings) {
        char loaded[1024] = {};
        const int length = LoadStringA(Self(), id, loaded, sizeof loaded);
        EXPECT_EQ(std::string(loaded, length), text) << id;
    }
}

// Every size of the table's icon file is its own image in the program: the system's pick for
// a size is the image of that size, byte for byte as large as in the file.
TEST(LinkedResources, IconsHaveEverySizeOfTheirFile)
{
    ASSERT_FALSE(Table().icons.empty());
    for (const auto& [id, file] : Table().icons) {
        EXPECT_NE(LoadIconA(Self(), MAKEINTRESOURCEA(id)), nullptr) << id;
        HRSRC hGroup = FindResourceA(Self(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
        ASSERT_NE(hGroup, nullptr) << id;
        auto* group = static_cast<BYTE*>(LockResource(LoadResource(Self(), hGroup)));
        const int count = Read16(file, 4);
        EXPECT_GT(count, 1) << id;
        for (int i = 0; i < count; ++i) {
            const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
            const int size = file[entry] == 0 ? 256 : file[entry];
            const std::uint32_t bytes = Read32(file, entry + 8);
            SCOPED_TRACE("icon " + std::to_string(id) + " at " + std::to_string(size));

            const int imageId = LookupIconIdFromDirectoryEx(group, TRUE, size, size, LR_DEFAULTCOLOR);
            HRSRC hImage = FindResourceA(Self(), MAKEINTRESOURCEA(imageId), MAKEINTRESOURCEA(3));  // RT_ICON
            ASSERT_NE(hImage, nullptr);
            EXPECT_EQ(SizeofResource(Self(), hImage), bytes);

            HICON hIcon = static_cast<HICON>(LoadImageA(Self(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
            ASSERT_NE(hIcon, nullptr);
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(hIcon, &info));
            BITMAP colour = {};
            ASSERT_NE(GetObjectA(info.hbmColor, sizeof colour, &colour), 0);
            EXPECT_EQ(colour.bmWidth, size);
            EXPECT_EQ(colour.bmHeight, size);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(hIcon);
        }
    }
}

TEST(LinkedResources, BitmapsLoadInTheSizeOfTheirFile)
{
    for (const auto& [id, file] : Table().bitmaps) {
        HBITMAP hBitmap = LoadBitmapA(Self(), MAKEINTRESOURCEA(id));
        ASSERT_NE(hBitmap, nullptr) << id;
        BITMAP bitmap = {};
        ASSERT_NE(GetObjectA(hBitmap, sizeof bitmap, &bitmap), 0);
        // The file's header: width and height (negative for a top-down file) after the
        // 14-byte file header and the info header's size.
        const auto width = static_cast<std::int32_t>(Read32(file, 18));
        const auto height = static_cast<std::int32_t>(Read32(file, 22));
        EXPECT_EQ(bitmap.bmWidth, width) << id;
        EXPECT_EQ(bitmap.bmHeight, height < 0 ? -height : height) << id;
        DeleteObject(hBitmap);
    }
}

TEST(LinkedResources, ManifestIsTheTablesForTheLoader)
{
    HRSRC hManifest = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(hManifest, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, hManifest)));
    EXPECT_EQ(std::string(bytes, SizeofResource(nullptr, hManifest)), Table().manifest);
}

TEST(LinkedResources, VersionPropertiesAreTheTables)
{
    char path[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_NE(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

    const afx::VersionInfo& version = Table().version;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, version.fileVersion);
    std::snprintf(numbers, sizeof numbers, "%u.%u.%u.%u", HIWORD(fixed->dwProductVersionMS),
                  LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
    EXPECT_EQ(numbers, version.productVersion);

    // The strings sit under the language and code page the block lists.
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04X%04X\\", translation[0], translation[1]);
    const std::pair<const char*, const std::string*> strings[] = {
        {"CompanyName", &version.companyName},         {"FileDescription", &version.fileDescription},
        {"FileVersion", &version.fileVersion},         {"InternalName", &version.internalName},
        {"LegalCopyright", &version.legalCopyright},   {"OriginalFilename", &version.originalFilename},
        {"ProductName", &version.productName},         {"ProductVersion", &version.productVersion},
    };
    for (const auto& [name, expected] : strings) {
        char* text = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), (std::string(prefix) + name).c_str(), reinterpret_cast<void**>(&text), &length))
            << name;
        EXPECT_EQ(std::string(text), *expected) << name;
    }
}

INT_PTR CALLBACK LeaveAlone(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The bits the dialog manager keeps as the template gives them.
constexpr LONG kKeptStyle = WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP;

// Each dialog template makes the table's dialog: its caption, and its controls in template
// order with their ids, classes, texts or images, states and places.
TEST(LinkedResources, DialogsAreBuiltFromTheTablesTemplates)
{
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    ASSERT_FALSE(Table().dialogs.empty());
    for (const auto& [id, dialog] : Table().dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        HWND hDlg = CreateDialogParamA(Self(), MAKEINTRESOURCEA(id), nullptr, LeaveAlone, 0);
        ASSERT_NE(hDlg, nullptr) << GetLastError();
        EXPECT_EQ(WindowText(hDlg), dialog.caption);

        std::vector<HWND> children;
        for (HWND hChild = GetWindow(hDlg, GW_CHILD); hChild != nullptr; hChild = GetWindow(hChild, GW_HWNDNEXT)) {
            children.push_back(hChild);
        }
        ASSERT_EQ(children.size(), dialog.controls.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const afx::DialogControl& control = dialog.controls[i];
            HWND hControl = children[i];
            SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(control.id) + ")");
            EXPECT_EQ(GetDlgCtrlID(hControl), control.id);
            char className[64] = {};
            GetClassNameA(hControl, className, sizeof className);
            EXPECT_EQ(lstrcmpiA(className, control.className.c_str()), 0) << className;
            const LONG style = GetWindowLongA(hControl, GWL_STYLE);
            EXPECT_EQ(style & kKeptStyle, static_cast<LONG>(control.style) & kKeptStyle);
            if (control.imageId == 0) {
                EXPECT_EQ(WindowText(hControl), control.text);
            } else {
                // A picture static shows the image the template names.
                const bool bIcon = (control.style & SS_TYPEMASK) == SS_ICON;
                EXPECT_NE(SendMessageA(hControl, STM_GETIMAGE, bIcon ? IMAGE_ICON : IMAGE_BITMAP, 0), 0);
            }
            // Place and size convert from dialog units each on its own, as the dialog
            // manager converts them.
            RECT expected = {control.x, control.y, control.cx, control.cy};
            ASSERT_TRUE(MapDialogRect(hDlg, &expected));
            RECT placed = {};
            GetWindowRect(hControl, &placed);
            MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&placed), 2);
            EXPECT_EQ(placed.left, expected.left);
            EXPECT_EQ(placed.top, expected.top);
            // A picture static takes the size of its image instead.
            if (control.imageId == 0) {
                EXPECT_EQ(placed.right - placed.left, expected.right);
                EXPECT_EQ(placed.bottom - placed.top, expected.bottom);
            }
        }
        DestroyWindow(hDlg);
    }
}

}  // namespace
