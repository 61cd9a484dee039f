/*
 * Converts between a machine's ANSI code page and UTF-8, and between UTF-8 and UTF-16LE, through
 * iconv converters cached per thread under their target and source names. Pure ASCII input is
 * returned as it is, without iconv. Each converting loop hands the rest of the input to
 * Converter::convert; when that stops at a bad sequence, the caller emits a substitute or nothing,
 * skips the bad bytes and resumes. foldCase upper-cases names by ASCII arithmetic, or through the
 * C.UTF-8 locale for other text.
 */
#include "machine/CodePage.h"

#include "machine/Machine.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <memory>

namespace machine {

namespace {

bool isAscii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// iconv names code pages as CP followed by the number, so 932 gives "CP932".
std::string iconvName(unsigned codePage)
{
    return "CP" + std::to_string(codePage);
}

// One converter per direction and code page per thread: iconv_t carries shift state and may
// not be shared between threads.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter()
    {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns the number of input bytes left unconverted at the
    // first invalid or incomplete sequence (0 when all went through).
    size_t convert(std::string_view in, std::string& out)
    {
        // Resets any shift state left from an earlier call on this thread, since each converter is
        // reused.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char buffer[256];
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            // E2BIG only means the 256-byte buffer filled up; its bytes were already appended, so
            // the loop continues with a fresh buffer.
            if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
                return inLeft;
            }
        }
        return 0;
    }

private:
    iconv_t m_cd;
};

Converter& converter(const std::string& to, const std::string& from)
{
    // The map owns the converters until the thread exits; a converter that failed to open stays
    // cached and keeps reporting invalid.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
    auto& slot = cache[{to, from}];
    if (!slot) {
        slot = std::make_unique<Converter>(to, from);
    }
    return *slot;
}

// Continuation bytes and invalid lead bytes count as 1, so callers always advance; for a lead of
// 0xE3 the mask test gives 3.
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Converts ANSI to UTF-8; `strict` fails at the first undefined byte, otherwise an undefined
// single byte maps to the code point of the same value (the platform does this for the five
// holes of 1252) and an undefined double-byte sequence to U+30FB, the platform's default.
Result<std::string> convertFromAnsi(unsigned codePage, std::string_view ansi, bool strict)
{
    if (isAscii(ansi)) {
        return std::string(ansi);
    }
    Converter& conv = converter("UTF-8", iconvName(codePage));
    if (!conv.valid()) {
        return Error(EINVAL, "code page " + std::to_string(codePage) + " is not available");
    }
    std::string out;
    std::string_view rest = ansi;
    while (!rest.empty()) {
        size_t left = conv.convert(rest, out);
        if (left == 0) {
            break;
        }
        if (strict) {
            return Error(Reason::NoTranslation, "code page " + std::to_string(codePage));
        }
        // The unconverted tail starts at the failing byte: with 10 bytes in and 3 left, bad is the
        // last 3 bytes.
        std::string_view bad = rest.substr(rest.size() - left);
        unsigned char byte = static_cast<unsigned char>(bad[0]);
        size_t skip = 1;
        if (isLeadByte(codePage, byte)) {
            appendUtf8(out, 0x30FB);
            // A lead byte at the very end has no trail byte, so only it is skipped.
            skip = bad.size() >= 2 ? 2 : 1;
        } else {
            appendUtf8(out, byte);
        }
        rest = bad.substr(skip);
    }
    return out;
}

} // namespace

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

unsigned currentCodePage()
{
    auto m = Machine::current();
    // Without a current machine the default code page 1252 is used.
    return m ? m->config().codePage : 1252;
}

bool isLeadByte(unsigned codePage, unsigned char byte)
{
    switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
    }
}

Result<std::string> ansiToUtf8Strict(unsigned codePage, std::string_view ansi)
{
    return convertFromAnsi(codePage, ansi, true);
}

std::string ansiToUtf8(unsigned codePage, std::string_view ansi)
{
    auto converted = convertFromAnsi(codePage, ansi, false);
    // The non-strict form fails only when the code page cannot be opened, and the bytes then pass
    // through unchanged.
    return converted ? std::move(converted.value()) : std::string(ansi);
}

std::string utf8ToAnsi(unsigned codePage, std::string_view utf8)
{
    if (isAscii(utf8)) {
        return std::string(utf8);
    }
    Converter& conv = converter(iconvName(codePage), "UTF-8");
    std::string out;
    std::string_view rest = utf8;
    while (!rest.empty() && conv.valid()) {
        size_t left = conv.convert(rest, out);
        if (left == 0) {
            return out;
        }
        // The platform writes its default character for what the code page cannot hold.
        out += '?';
        std::string_view bad = rest.substr(rest.size() - left);
        // The whole UTF-8 sequence of the unmappable character is skipped, so one character gives
        // one '?'; a sequence cut off at the end is skipped to the end.
        rest = bad.substr(std::min(bad.size(), utf8SequenceLength(static_cast<unsigned char>(bad[0]))));
    }
    // When iconv cannot open the code page, the UTF-8 text is returned unchanged.
    return conv.valid() ? out : std::string(utf8);
}

namespace {

// `unit` is the size of one code unit of the source, so a skipped unit keeps the rest aligned.
std::string convertSkipping(const char* to, const char* from, std::string_view in, size_t unit)
{
    Converter& conv = converter(to, from);
    std::string out;
    while (!in.empty() && conv.valid()) {
        size_t left = conv.convert(in, out);
        if (left == 0) {
            break;
        }
        in = in.substr(std::min(in.size(), in.size() - left + unit));
    }
    return out;
}

} // namespace

std::string utf8ToUtf16(std::string_view utf8)
{
    return convertSkipping("UTF-16LE", "UTF-8", utf8, 1);
}

std::string utf16ToUtf8(std::string_view utf16)
{
    return convertSkipping("UTF-8", "UTF-16LE", utf16, 2);
}

std::string ansiToUtf8(std::string_view ansi)
{
    return ansiToUtf8(currentCodePage(), ansi);
}

std::string utf8ToAnsi(std::string_view utf8)
{
    return utf8ToAnsi(currentCodePage(), utf8);
}

std::string foldCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    if (isAscii(utf8)) {
        for (char c : utf8) {
            out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return out;
    }
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length = utf8SequenceLength(lead);
        // Single bytes, stray continuation bytes and a sequence cut off at the end are upper-cased
        // one byte at a time with ASCII rules.
        if (i + length > utf8.size() || length == 1) {
            out += (lead >= 'a' && lead <= 'z') ? static_cast<char>(lead - 'a' + 'A') : static_cast<char>(lead);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: for a 3-byte lead the mask is 0xFF >> 4, which
        // leaves the low 4 bits.
        char32_t c = lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // Without the C.UTF-8 locale, non-ASCII characters are re-encoded unchanged.
        if (utf8Locale) {
            c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8Locale));
        }
        appendUtf8(out, c);
        i += length;
    }
    return out;
}

} // namespace machine
