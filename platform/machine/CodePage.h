// Byte strings of the machine's ANSI code page and the host's UTF-8 names.
//
// Windows programs here see only ANSI bytes; the host names files in UTF-8. Conversion goes
// through iconv (CP1252 by default, CP932 for Japanese machines). ASCII passes unchanged.
// The functions are thread-safe (each thread keeps its own converters).
#pragma once

#include "machine/Error.h"

#include <string>
#include <string_view>

namespace machine {

// In the current machine's code page. Bytes that cannot be converted become a replacement
// character instead of failing, which is what window texts want.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);

// The same for an explicit code page. The strict form fails on bytes the code page does not
// define; paths use it so that two different byte strings never name the same host file.
Result<std::string> ansiToUtf8Strict(unsigned codePage, std::string_view ansi);
std::string ansiToUtf8(unsigned codePage, std::string_view ansi);
std::string utf8ToAnsi(unsigned codePage, std::string_view utf8);

// UTF-8 and UTF-16LE (the registry editor's file form); what does not convert is dropped.
std::string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::string_view utf16);

// The machine's ANSI code page (machine.conf).
unsigned currentCodePage();

// Lead bytes of double-byte characters; always false for single-byte code pages.
bool isLeadByte(unsigned codePage, unsigned char byte);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Upper-cases UTF-8 text the way the platform compares names: by Unicode simple case mapping.
std::string foldCase(std::string_view utf8);

} // namespace machine
