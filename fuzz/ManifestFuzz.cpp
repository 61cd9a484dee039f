// The manifest as every reader of the removal run sees it: the header, the three section
// scans, the program-group line, and the splitting and trimming of what they hand over. Built
// once per code page (FUZZ_CODE_PAGE), since the character rules depend on it.
#include "FuzzMachine.h"

#include "ManifestRules.h"
#include "RemovalWorker.h"
#include "FinishCleanup.h"

#include <cstring>
#include <string_view>

using fuzz::Require;

namespace {

// The character scans: every index found is a '\\' or '|' of its own, in increasing order,
// and the first and last agree with the single searches.
void CheckCharacterScans(const CString& text, char ch)
{
    const std::vector<int> all = FindEveryManifestChar(text, ch);
    int previous = -1;
    for (int i : all) {
        Require(i > previous && i < text.GetLength() && text[i] == ch);
        previous = i;
    }
    Require(FindManifestChar(text, ch) == (all.empty() ? -1 : all.front()));
    Require(ReverseFindManifestChar(text, ch) == (all.empty() ? -1 : all.back()));
}

// A cut to the 260-byte members: a start of the text, never longer than asked.
void CheckCut(const CString& text)
{
    for (int limit : {0, 1, MAX_PATH - 1}) {
        const CString cut = LeftWholeCharacters(text, limit);
        Require(cut.GetLength() <= limit || cut.GetLength() == text.GetLength());
        Require(cut.GetLength() <= text.GetLength() &&
                std::memcmp(static_cast<LPCSTR>(cut), static_cast<LPCSTR>(text), cut.GetLength()) == 0);
    }
}

void CheckTrim(const CString& text)
{
    const CString trimmed = TrimTrailingWhiteSpace(text);
    Require(trimmed.GetLength() <= text.GetLength());
    Require(trimmed.IsEmpty() ||
            std::string_view(" \t\n\v\f\r").find(trimmed[trimmed.GetLength() - 1]) == std::string_view::npos);
}

void OnFileEntry(const CString& line)
{
    CheckCharacterScans(line, '\\');
    EndsWithBackslash(line);
}

void OnShortcutEntry(const CString& line)
{
    CString location;
    CString name;
    SplitShortcutEntry(line, location, name);
    // Location and name are the line cut at one bar, or the name is the whole line.
    if (FindManifestChar(line, '|') >= 0) {
        Require(location + "|" + name == line);
    } else {
        Require(location.IsEmpty() && name == line);
    }
}

void OnRegistryEntry(const CString& line)
{
    const RegistryEntryFields fields = SplitRegistryEntry(line);
    Require(fields.rowText.GetLength() <= line.GetLength());
    RootKeyFromName(fields.root);
    CheckCharacterScans(line, '|');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseFreshMachine(FUZZ_CODE_PAGE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* path = fuzz::WriteManifest(fuzz::AsText(data, size));

    CString header[6];
    Require(ReadManifestHeader(path, 6, header));
    for (const CString& line : header) {
        CheckCut(line);
        CheckTrim(line);
    }
    FollowUpTargetPasses(header[5]);

    Require(ScanFileSection(path, OnFileEntry, [] {}));
    Require(ScanShortcutSection(path, OnShortcutEntry));
    Require(ScanRegistrySection(path, OnRegistryEntry));
    CString group;
    Require(ReadProgramGroupLine(path, group));
    CheckTrim(group);
    return 0;
}
