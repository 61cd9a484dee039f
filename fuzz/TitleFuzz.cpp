// The window title: the product, version and company copies filled as the page fills them
// (at most 259 bytes), a Program Files value in the registry, and the template expanded.
// Input: product NUL version NUL company NUL program-files-data NUL template.
#include "FuzzMachine.h"

#include "ManifestRules.h"
#include "Placeholders.h"

#include "afx/testing/Testing.h"
#include "win32/Windows.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

char g_szProductName[MAX_PATH];
char g_szProductVersion[MAX_PATH];
char g_szCompanyName[MAX_PATH];

std::string_view TakePart(std::string_view& rest)
{
    const auto nul = rest.find('\0');
    const std::string_view part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return part;
}

void Fill(char (&szTarget)[MAX_PATH], std::string_view text)
{
    const CString fitting = LeftWholeCharacters(CString(text.data(), static_cast<int>(text.size())), MAX_PATH - 1);
    std::memcpy(szTarget, static_cast<LPCSTR>(fitting), static_cast<std::size_t>(fitting.GetLength()));
    szTarget[fitting.GetLength()] = '\0';
}

// Stored without a terminator, so the reader's own bounds are what keep it inside its buffer.
void SetProgramFilesValue(std::string_view data)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &hKey) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(hKey, "ProgramFilesPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(hKey);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseFreshMachine(FUZZ_CODE_PAGE);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    afx::testing::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest = fuzz::AsText(data, size);
    Fill(g_szProductName, TakePart(rest));
    Fill(g_szProductVersion, TakePart(rest));
    Fill(g_szCompanyName, TakePart(rest));
    const std::string_view programFiles = TakePart(rest);
    if (!programFiles.empty()) {
        SetProgramFilesValue(programFiles);
    }
    const CString strTemplate(rest.data(), static_cast<int>(rest.size()));
    const PagePlaceholders page{g_szProductName, g_szProductVersion, g_szCompanyName, [] { return CString(); }};
    ExpandTitlePlaceholders(strTemplate, page);

    char szPath[MAX_PATH];
    if (ReadProgramFilesPath(szPath)) {
        fuzz::Require(std::memchr(szPath, '\0', MAX_PATH) != nullptr);
    }
    return 0;
}
