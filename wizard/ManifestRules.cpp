#include "ManifestRules.h"

#include "win32/Windows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

const char* const kFilesOpen = "[files]";
const char* const kFilesClose = "[/files]";
const char* const kShortcutsOpen = "[shrt]";
const char* const kShortcutsClose = "[/shrt]";
const char* const kRegistryOpen = "[regst]";
const char* const kRegistryClose = "[/regst]";

namespace {

// Flag value 0 of the framework's text reader: read only, the file must exist, no sharing,
// text mode (CR LF and LF end a line; 0x1A ends the file).
constexpr UINT kManifestOpenFlags = 0;

// The white space that trimmed manifest fields lose: space, tab, LF, VT, FF and CR.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// Reads the manifest line by line as the framework's text reader does (the same line ends,
// the same end of file), but keeps at most kLongestManifestLine + 1 bytes of a line: a line of
// megabytes then costs no more memory than a normal one, and is still seen to be too long.
class ManifestReader {
public:
    BOOL Open(LPCSTR manifestPath) { return m_file.Open(manifestPath, kManifestOpenFlags); }

    // FALSE at the end of the file; read errors throw, as the text reader's do.
    BOOL ReadString(CString& line)
    {
        line.Empty();
        if (m_pos == m_buffer.size() && !Fill()) {
            return FALSE;
        }
        std::string text;
        for (;;) {
            const char* start = m_buffer.data() + m_pos;
            const std::size_t available = m_buffer.size() - m_pos;
            const void* lineEnd = std::memchr(start, '\n', available);
            const std::size_t length = lineEnd ? static_cast<std::size_t>(static_cast<const char*>(lineEnd) - start) : available;
            const std::size_t room = kKeptBytes - std::min(kKeptBytes, text.size());
            text.append(start, std::min(length, room));
            m_pos += length;
            if (lineEnd != nullptr) {
                ++m_pos;
                break;
            }
            if (!Fill()) {
                break;
            }
        }
        line = CString(std::string_view(text));
        return TRUE;
    }

private:
    static constexpr std::size_t kKeptBytes = kLongestManifestLine + 1;
    static constexpr UINT kChunk = 64 * 1024;

    bool Fill()
    {
        m_buffer.resize(kChunk);
        m_buffer.resize(m_file.Read(m_buffer.data(), kChunk));  // text mode: CR LF arrives as LF
        m_pos = 0;
        return !m_buffer.empty();
    }

    CStdioFile m_file;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
};

CString TrimBothEnds(const CString& text)
{
    const std::string_view view(static_cast<LPCSTR>(text), text.GetLength());
    const auto first = view.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) {
        return CString();
    }
    const auto last = view.find_last_not_of(kWhiteSpace);
    return text.Mid(static_cast<int>(first), static_cast<int>(last - first + 1));
}

// The text before the first bar of `rest`; `rest` becomes what follows that bar. Without a
// bar the field is empty and `rest` stays whole.
CString TakeField(CString& rest)
{
    const int bar = FindManifestChar(rest, '|');
    if (bar < 0) {
        return CString();
    }
    CString field = rest.Left(bar);
    rest = rest.Mid(bar + 1);
    return field;
}

enum class RepeatedOpening {
    EndsEntries,   // a second opening marker is an entry, and nothing after it is
    KeepsEntries,  // a second opening marker is an entry, and entries go on after it
};

// After an empty line has ended a section: hands on every non-empty line up to the
// section's closing marker or the end of the file.
void PassOverRestOfSection(ManifestReader& file, const char* closing,
                           const std::function<void(const CString&)>& onPassedOver)
{
    CString strLine;
    while (file.ReadString(strLine) && strLine != closing) {
        if (!strLine.IsEmpty()) {
            onPassedOver(strLine);
        }
    }
}

// The shortcut and registry scans. The end of the file is taken from the reader's own
// report, so an empty line above the section (an empty company name, say) no longer hides
// the section; inside the section the first empty line still ends the scan, since manifests
// may use it as a terminator.
BOOL ScanMarkedSection(LPCSTR manifestPath, const char* opening, const char* closing,
                       RepeatedOpening repeated,
                       const std::function<void(const CString&)>& onEntry,
                       const std::function<void(const CString&)>& onPassedOver)
{
    ManifestReader file;
    if (!file.Open(manifestPath)) {
        return FALSE;
    }
    int nOpeningsSeen = 0;
    const auto takesEntries = [&] {
        return repeated == RepeatedOpening::KeepsEntries ? nOpeningsSeen >= 1 : nOpeningsSeen == 1;
    };
    CString strLine;
    while (file.ReadString(strLine)) {
        if (strLine.IsEmpty()) {
            if (nOpeningsSeen == 0) {
                continue;
            }
            // The scan ends here, but what the section still lists must not pass unseen.
            if (takesEntries() && onPassedOver) {
                PassOverRestOfSection(file, closing, onPassedOver);
            }
            break;
        }
        if (strLine == closing) {
            break;
        }
        // The opening test comes after the entry, so the first marker is never an entry.
        if (takesEntries()) {
            onEntry(strLine);
        }
        if (strLine == opening) {
            ++nOpeningsSeen;
        }
    }
    return TRUE;
}

}  // namespace

BOOL ReadManifestHeader(LPCSTR manifestPath, int count, CString* lines)
{
    for (int i = 0; i < count; ++i) {
        lines[i].Empty();
    }
    ManifestReader file;
    if (!file.Open(manifestPath)) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        if (!file.ReadString(lines[i])) {
            // A short manifest: this line and the ones after it stay empty.
            lines[i].Empty();
            break;
        }
    }
    return TRUE;
}

BOOL ScanFileSection(LPCSTR manifestPath, const std::function<void(const CString&)>& onEntry,
                     const std::function<void()>& onRestart)
{
    ManifestReader file;
    if (!file.Open(manifestPath)) {
        return FALSE;
    }
    bool bInSection = false;
    CString strLine;
    while (file.ReadString(strLine)) {
        if (strLine == kFilesClose) {
            break;
        }
        if (bInSection) {
            onEntry(strLine);
        }
        if (strLine == kFilesOpen) {
            if (bInSection) {
                onRestart();
            }
            bInSection = true;
        }
    }
    return TRUE;
}

BOOL ScanShortcutSection(LPCSTR manifestPath,
                         const std::function<void(const CString&)>& onEntry,
                         const std::function<void(const CString&)>& onPassedOver)
{
    return ScanMarkedSection(manifestPath, kShortcutsOpen, kShortcutsClose,
                             RepeatedOpening::EndsEntries, onEntry, onPassedOver);
}

BOOL ScanRegistrySection(LPCSTR manifestPath,
                         const std::function<void(const CString&)>& onEntry,
                         const std::function<void(const CString&)>& onPassedOver)
{
    return ScanMarkedSection(manifestPath, kRegistryOpen, kRegistryClose,
                             RepeatedOpening::KeepsEntries, onEntry, onPassedOver);
}

BOOL ReadProgramGroupLine(LPCSTR manifestPath, CString& line)
{
    line.Empty();
    ManifestReader file;
    if (!file.Open(manifestPath)) {
        return FALSE;
    }
    // Empty lines above "[/regst]" are passed over: only the reader's report ends the search.
    // An empty line stops the registry scan, but the group's name below "[/regst]" is still
    // plainly given; losing it would leave every "Program Group" shortcut and the group's
    // folder behind.
    CString strLine;
    while (file.ReadString(strLine)) {
        if (strLine == kRegistryClose) {
            if (!file.ReadString(line)) {
                line.Empty();
            }
            break;
        }
    }
    return TRUE;
}

namespace {

// Calls visit(i) for the index of every character of `text` in the machine's ANSI code page,
// from the start, so that every index is a character boundary; stops when visit returns
// true. A trail byte (0x5C and 0x7C occur as such in code page 932) is never visited.
template <typename Visit>
void ForEachCharacter(const CString& text, Visit visit)
{
    const UINT codePage = GetACP();
    const LPCSTR psz = text;
    const int length = text.GetLength();
    int i = 0;
    while (i < length) {
        if (visit(i, psz[i])) {
            return;
        }
        const bool bPair = i + 1 < length && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(psz[i]));
        i += bPair ? 2 : 1;
    }
}

}  // namespace

int FindManifestChar(const CString& text, char ch, int start)
{
    int found = -1;
    ForEachCharacter(text, [&](int i, char c) {
        if (i >= start && c == ch) {
            found = i;
            return true;
        }
        return false;
    });
    return found;
}

int ReverseFindManifestChar(const CString& text, char ch)
{
    const std::vector<int> all = FindEveryManifestChar(text, ch);
    return all.empty() ? -1 : all.back();
}

std::vector<int> FindEveryManifestChar(const CString& text, char ch)
{
    std::vector<int> found;
    ForEachCharacter(text, [&](int i, char c) {
        if (c == ch) {
            found.push_back(i);
        }
        return false;
    });
    return found;
}

CString LeftWholeCharacters(const CString& text, int maxBytes)
{
    if (text.GetLength() <= maxBytes) {
        return text;
    }
    // Every character start is a place where the text can be cut without splitting one; the
    // last such place at or before maxBytes keeps the most.
    int cut = 0;
    ForEachCharacter(text, [&](int i, char) {
        if (i > maxBytes) {
            return true;
        }
        cut = i;
        return false;
    });
    return text.Left(cut);
}

void SplitShortcutEntry(const CString& line, CString& location, CString& name)
{
    name = line;
    location = TakeField(name);
}

RegistryEntryFields SplitRegistryEntry(const CString& line)
{
    RegistryEntryFields fields;
    CString rest = line;
    fields.root = TakeField(rest);
    fields.subkey = TrimBothEnds(TakeField(rest));
    fields.rowText = rest;
    fields.valueName = TrimBothEnds(TakeField(rest));
    return fields;
}

BOOL IsDamagedLine(const CString& line)
{
    const std::string_view view(static_cast<LPCSTR>(line), line.GetLength());
    return view.find('\0') != std::string_view::npos || view.size() > kLongestManifestLine;
}

CString TrimTrailingWhiteSpace(const CString& text)
{
    const std::string_view view(static_cast<LPCSTR>(text), text.GetLength());
    const auto last = view.find_last_not_of(kWhiteSpace);
    if (last == std::string_view::npos) {
        return CString();
    }
    return text.Left(static_cast<int>(last + 1));
}
