// .reg files: the registry editor's text form, in both of its versions.
//
//   "Windows Registry Editor Version 5.00": text read as UTF-16LE (with its byte-order mark) or
//   UTF-8; expandable and multi-strings as hex(2)/hex(7) of UTF-16LE bytes. Exported as UTF-8.
//   "REGEDIT4": text and hex(2)/hex(7) bytes in the machine's ANSI code page.
//
// Both know key lines [HKEY_...\Key], deletion lines [-HKEY_...\Key], values "name"="text",
// @= for the default value, dword:, hex:, hex(N): with "\" line continuations, and "name"=-
// to delete a value. An import is read and checked whole before anything is written, then
// applied in one transaction: a bad file changes nothing.
#pragma once

#include "machine/Error.h"

#include <string>
#include <string_view>
#include <vector>

namespace machine {

class RegistryStore;

enum class RegFormat { Version5, Regedit4 };

class RegFile {
public:
    // `keys` are full paths with a root ("HKEY_CURRENT_USER\Software\X", "HKCU"); empty: every
    // root. Returns the file's bytes.
    static Result<std::string> exportKeys(RegistryStore& store, const std::vector<std::string>& keys, RegFormat format,
                                          unsigned codePage);
    // Errors name the line: "line 7: ...".
    static Status import(RegistryStore& store, std::string_view bytes, unsigned codePage);
};

} // namespace machine
