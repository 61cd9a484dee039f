// The reading rules of the uninstall manifest, in one place. There is no parsed form of the
// manifest: every reader opens the file itself (the framework's text reader with no open
// flags: read only, existing file, no sharing), scans from the first line and closes it.
// Lines end as the text reader ends them; of a line longer than kLongestManifestLine only
// its start is kept.
//
// Every scan returns FALSE when the manifest could not be opened; it then reads nothing.
#pragma once

#include "afx/core/StdioFile.h"
#include "afx/core/String.h"
#include "win32/Types.h"

#include <cstddef>
#include <functional>
#include <vector>

// The markers and keywords, compared exactly and case-sensitively with whole lines.
extern const char* const kFilesOpen;       // "[files]"
extern const char* const kFilesClose;      // "[/files]"
extern const char* const kShortcutsOpen;   // "[shrt]"
extern const char* const kShortcutsClose;  // "[/shrt]"
extern const char* const kRegistryOpen;    // "[regst]"
extern const char* const kRegistryClose;   // "[/regst]"

// Reads the first `count` lines into lines[0..count-1]; lines the file does not have are
// empty.
BOOL ReadManifestHeader(LPCSTR manifestPath, int count, CString* lines);

// File section: onEntry gets every line after the first "[files]" line, up to the first
// "[/files]" line or the end of the file as the reader reports it (empty lines included).
// A repeated "[files]" line is an entry too; onRestart is called right after its onEntry.
BOOL ScanFileSection(LPCSTR manifestPath, const std::function<void(const CString&)>& onEntry,
                     const std::function<void()>& onRestart);

// Shortcut section: onEntry gets the lines read while exactly one "[shrt]" line has been
// seen (a second "[shrt]" is itself an entry; lines after it are not). The scan ends at
// "[/shrt]", at the end of the file, or at the first empty line inside the section. An
// empty line above the section is passed over.
//
// When an empty line ends the scan while entries are still being taken, onPassedOver gets
// every non-empty line after it, up to the closing marker (or the end of the file): entries
// the manifest lists but the scan does not act on.
BOOL ScanShortcutSection(LPCSTR manifestPath,
                         const std::function<void(const CString&)>& onEntry,
                         const std::function<void(const CString&)>& onPassedOver = {});

// Registry section: onEntry gets every line after the first "[regst]" line (a repeated
// "[regst]" is an entry and entries go on after it). Ends like the shortcut scan, at
// "[/regst]", and passes over what follows an empty line in the same way.
BOOL ScanRegistrySection(LPCSTR manifestPath,
                         const std::function<void(const CString&)>& onEntry,
                         const std::function<void(const CString&)>& onPassedOver = {});

// The line directly after the first "[/regst]" line, untrimmed; empty when the file has no
// "[/regst]" or nothing after it. Empty lines above "[/regst]" are passed over, so an empty
// line that ends the registry scan does not also take the group's name away.
BOOL ReadProgramGroupLine(LPCSTR manifestPath, CString& line);

// Index of the first `ch` in `text` at or after `start` that is a character of its own in
// the machine's ANSI code page (a trail byte never matches); -1 when there is none.
int FindManifestChar(const CString& text, char ch, int start = 0);
// Index of the last such `ch`; -1 when there is none.
int ReverseFindManifestChar(const CString& text, char ch);
// Indexes of every such `ch`, in order.
std::vector<int> FindEveryManifestChar(const CString& text, char ch);

// The longest start of `text` of at most maxBytes bytes that does not split a double-byte
// character.
CString LeftWholeCharacters(const CString& text, int maxBytes);

// "location|name": the location is the text before the first bar, the name all after it.
// Without a bar the location is empty and the name is the whole line.
void SplitShortcutEntry(const CString& line, CString& location, CString& name);

// "root|key path|value name|...": fields as the registry phase reads them.
struct RegistryEntryFields {
    CString root;       // first field, untrimmed
    CString subkey;     // second field, white space trimmed at both ends
    CString rowText;    // everything after the second bar, untouched
    CString valueName;  // rowText before its first bar, trimmed; empty when it has no bar
};
RegistryEntryFields SplitRegistryEntry(const CString& line);

// Longer than any path, key or value name the platform allows (a key path of 512 levels of
// 255 characters with a value name of 16,383 still fits).
constexpr std::size_t kLongestManifestLine = 256 * 1024;

// A line that holds a NUL byte is damaged input: every call that takes it as a C string would
// see only the part before the NUL, a shorter path or key than the line (an ancestor, say).
// So is a line longer than kLongestManifestLine, of which the readers keep only the start
// (one byte more than the limit): its end is unknown. Such a line names nothing and is never
// acted on; a header line shown on the page shows its start.
BOOL IsDamagedLine(const CString& line);

// Removes trailing space, tab, LF, VT, FF and CR; leading white space stays.
CString TrimTrailingWhiteSpace(const CString& text);
