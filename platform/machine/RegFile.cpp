/*
 * Turns registry store contents into .reg file text and back. Export walks each requested key with
 * Writer, which appends the header, key lines and value lines to one string and refuses any text
 * that would not read back unchanged. Import first splits the bytes into logical lines, joining
 * hex continuations. Reader then parses every line into a plan of Operations. Only when the whole
 * file parses is the plan applied to the store, inside one store.transaction call. The format
 * named by the header (version 5 or REGEDIT4) decides how text is encoded in both directions.
 */
#include "machine/RegFile.h"

#include "machine/CodePage.h"
#include "machine/RegistryStore.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace machine {

namespace {

// The import picks the format by comparing the first non-blank line with these two headers
// exactly, and exportKeys writes one of them as the first line.
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// The output column at or past which hexData breaks a hex list onto a continuation line.
constexpr size_t kHexLineWidth = 76;

// These wrappers are used for the UTF-16LE text inside version 5 hex lines and for files that
// start with a UTF-16LE byte-order mark.
std::string toUtf16(std::string_view utf8)
{
    return utf8ToUtf16(utf8);
}

std::string fromUtf16(std::string_view utf16)
{
    return utf16ToUtf8(utf16);
}

// ---- export ----

std::string quoteRegText(std::string_view text)
{
    // Only backslash and double quote are escaped, for example C:\dir becomes "C:\\dir".
    // Reader::quotedAt undoes this by taking any character after a backslash literally.
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string hexData(std::string_view prefix, std::string_view bytes)
{
    // Each byte becomes two lowercase hex digits followed by a comma, and column tracks the output
    // width. After a comma that reaches kHexLineWidth the list breaks with a backslash and a
    // two-space indent; no break comes after the last byte. With the prefix @=hex: (6 columns),
    // the first line holds 24 bytes, since 6 + 3 × 24 = 78 is the first column at or past 76. Each
    // following line starts at column 2 and holds 25.
    std::string out(prefix);
    size_t column = out.size();
    for (size_t i = 0; i < bytes.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        out += hex;
        column += 2;
        if (i + 1 < bytes.size()) {
            out += ',';
            ++column;
            if (column >= kHexLineWidth) {
                out += "\\\r\n  ";
                // These are the two indent spaces. On import the backslash is dropped and the
                // leading blanks of the next line are skipped, so the comma before the break keeps
                // the joined bytes separated.
                column = 2;
            }
        }
    }
    return out;
}

// Collects the whole export in out and only reads the store. format and codePage decide how text
// is encoded. Each method returns its first failure unchanged, so exportKeys stops at it.
struct Writer {
    RegistryStore& store;
    RegFormat format;
    unsigned codePage;
    std::string out;

    // Each text goes into the file only in a form that reads back as exactly the same text;
    // anything else is refused, naming what could not be written, rather than written lossily.
    Result<std::string> exactly(std::string_view utf8, const std::function<std::string()>& where) const
    {
        // Version 5 files are written as UTF-8, the store's own form, so no text needs checking.
        if (format == RegFormat::Version5) {
            return std::string(utf8);
        }
        std::string ansi = utf8ToAnsi(codePage, utf8);
        // This is a round-trip test: the text converted to the code page and back must equal the
        // input, so any character the code page lacks fails here.
        if (ansiToUtf8(codePage, ansi) != utf8) {
            return Error(EILSEQ, where() + ": code page " + std::to_string(codePage) +
                                     " cannot hold this text; a REGEDIT4 file would lose it (export it without --regedit4)");
        }
        return ansi;
    }

    // The string bytes as a hex() line stores them, terminator included.
    Result<std::string> stringBytes(const RegistryValue& value, const std::function<std::string()>& where) const
    {
        std::string data = value.data;
        // The terminator is added before encoding so that it is converted along with the text into
        // the file's form.
        data += '\0';
        if (format == RegFormat::Regedit4) {
            return exactly(data, where);
        }
        std::string wide = toUtf16(data);
        // Bytes that are not valid UTF-8 would change on the way to UTF-16LE, so the result is
        // converted back and compared with the input.
        if (fromUtf16(wide) != data) {
            return Error(EILSEQ, where() + ": the data is not valid UTF-8 text and would not read back");
        }
        return wide;
    }

    // Rejects any control character, including a zero, a tab or a line break, because quoteRegText
    // would put it raw into a one-line quoted string. value() writes such strings in hex(N) form
    // instead.
    static bool plainText(std::string_view text)
    {
        for (unsigned char c : text) {
            if (c < 0x20) {
                return false;
            }
        }
        return true;
    }

    // A line break would end the line that carries the name: the file would not read back.
    static Status oneLine(std::string_view name, const std::function<std::string()>& where)
    {
        if (name.find('\n') != std::string_view::npos) {
            return Error(EINVAL, where() + ": a name with a line break cannot be written to a .reg file");
        }
        return success();
    }

    Status value(const RegistryValue& v, const std::string& keyPath)
    {
        // The message text is only built when an error is reported.
        const auto where = [&] { return "key " + keyPath + ", value \"" + v.name + "\""; };
        if (auto rc = oneLine(v.name, where); !rc) {
            return rc;
        }
        // An empty name is the default value, which is written as @.
        std::string name = "@";
        if (!v.name.empty()) {
            auto encoded = exactly(v.name, where);
            if (!encoded) {
                return encoded.error();
            }
            name = quoteRegText(*encoded);
        }
        name += '=';
        // Only a String holding plain text goes out in quoted form. A String with control
        // characters falls through to the hex(N) branch below.
        if (v.type == regtype::String && plainText(v.data)) {
            auto encoded = exactly(v.data, where);
            if (!encoded) {
                return encoded.error();
            }
            out += name + quoteRegText(*encoded);
        } else if (v.type == regtype::Dword && v.data.size() == 4) {
            unsigned value = 0;
            // The stored bytes are little-endian: 78 56 34 12 gives 0x12345678, written as
            // dword:12345678.
            for (int i = 3; i >= 0; --i) {
                value = (value << 8) | static_cast<unsigned char>(v.data[i]);
            }
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", value);
            out += name + "dword:" + hex;
        } else if (v.type == regtype::Binary) {
            out += hexData(name + "hex:", v.data);
        } else {
            char prefix[16];
            // N is the type number in hex, so any type, listed in regtype or not, is written in
            // this form.
            std::snprintf(prefix, sizeof prefix, "hex(%x):", v.type);
            std::string bytes = v.data;
            // Bytes of a text type are re-encoded for the file with a terminator, through
            // stringBytes. Bytes of any other type are written exactly as stored.
            if (regtype::isText(v.type)) {
                auto encoded = stringBytes(v, where);
                if (!encoded) {
                    return encoded.error();
                }
                bytes = *encoded;
            }
            out += hexData(name + prefix, bytes);
        }
        out += "\r\n";
        return success();
    }

    // The key and everything below it, parents before children, subkeys in their order. The
    // walk keeps its own stack: a store may hold keys nested deeper than any call stack.
    Status tree(KeyId top, const std::string& topPath)
    {
        // This stack holds the (key, full path) pairs still to write. Popping the back gives
        // depth-first order, with each key written before its subkeys.
        std::vector<std::pair<KeyId, std::string>> pending = {{top, topPath}};
        while (!pending.empty()) {
            const std::pair<KeyId, std::string> next = std::move(pending.back());
            pending.pop_back();
            const KeyId id = next.first;
            const std::string& path = next.second;
            const auto where = [&] { return "key " + path; };
            if (auto rc = oneLine(path, where); !rc) {
                return rc;
            }
            // In a REGEDIT4 file the key line itself must also survive the code page.
            auto encodedPath = exactly(path, where);
            if (!encodedPath) {
                return encodedPath.error();
            }
            out += "\r\n[" + *encodedPath + "]\r\n";
            // Values come in the order returned by store.values.
            auto values = store.values(id);
            if (!values) {
                return values.error();
            }
            for (const RegistryValue& v : *values) {
                if (auto rc = value(v, path); !rc) {
                    return rc;
                }
            }
            auto children = store.subkeys(id);
            if (!children) {
                return children.error();
            }
            // Children are pushed in reverse so that the first subkey is popped first. For subkeys
            // A, B, C the stack ends with C, B, A, so A comes out next.
            for (auto child = children->rbegin(); child != children->rend(); ++child) {
                auto childId = store.openKey(id, *child);
                if (!childId) {
                    return childId.error();
                }
                // Each child path joins the parent's path and the child's stored name, so the file
                // shows the names in the case the store keeps.
                pending.emplace_back(*childId, path + "\\" + *child);
            }
        }
        return success();
    }
};

// ---- import ----

struct Operation {
    // One change read from the file, applied later in plan order. path is used by every kind, name
    // only by the two value kinds, and type and data only by SetValue.
    enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
    RegistryRoot root;
    std::string path = {}; // below the root
    std::string name = {};
    std::uint32_t type = regtype::None;
    std::string data = {};
    size_t line = 0;  // where the file says it, for the message when it cannot be done
};

// Parses logical lines one at a time into plan. current holds the root and path of the last [key]
// line, so value lines know their key. It is empty before the first key line and after a [-key]
// line, and a value line is an error while it is empty.
struct Reader {
    RegFormat format;
    unsigned codePage;
    std::vector<Operation> plan;
    std::optional<std::pair<RegistryRoot, std::string>> current;

    Error fail(size_t line, const std::string& what) const
    {
        return Error(EINVAL, "line " + std::to_string(line) + ": " + what);
    }

    // Splits at the first backslash. HKCU\Software\X gives (the root HKCU names, "Software\X"),
    // and a bare HKCU gives an empty rest, which line() takes as the root itself.
    Result<std::pair<RegistryRoot, std::string>> keyPath(std::string_view text, size_t line) const
    {
        size_t slash = text.find('\\');
        auto root = RegistryStore::parseRootName(text.substr(0, slash));
        if (!root) {
            return fail(line, "unknown root key '" + std::string(text.substr(0, slash)) + "'");
        }
        // These two roots are refused while parsing, so a file that names them fails before
        // anything is applied.
        if (*root == RegistryRoot::PerformanceData || *root == RegistryRoot::DynData) {
            return fail(line, std::string(RegistryStore::rootName(*root)) + " cannot be changed");
        }
        std::string rest = slash == std::string_view::npos ? std::string() : std::string(text.substr(slash + 1));
        return std::make_pair(*root, rest);
    }

    // A quoted string starting at text[pos]; pos ends past the closing quote.
    std::optional<std::string> quotedAt(std::string_view text, size_t& pos) const
    {
        if (pos >= text.size() || text[pos] != '"') {
            return std::nullopt;
        }
        std::string out;
        for (++pos; pos < text.size(); ++pos) {
            char c = text[pos];
            // A backslash takes the next character literally, undoing quoteRegText. A backslash as
            // the very last character is kept as a plain character, and the string is then
            // unterminated.
            if (c == '\\' && pos + 1 < text.size()) {
                out += text[++pos];
            } else if (c == '"') {
                ++pos;
                return out;
            } else {
                out += c;
            }
        }
        // No closing quote was found before the end of the text.
        return std::nullopt;
    }

    // Reads pairs of hex digits separated by any run of commas, spaces or tabs. For example, "0a,
    // ff" gives the bytes 0a ff, and empty text gives no bytes. A lone digit fails, and so do
    // digits glued together, as in "0a0b".
    std::optional<std::string> hexBytes(std::string_view text) const
    {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',')) {
                ++i;
            }
            if (i >= text.size()) {
                break;
            }
            if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                return std::nullopt;
            }
            // Both characters were checked to be hex digits, so stoi gets a valid two-digit
            // number.
            out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
            i += 2;
            if (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\t') {
                return std::nullopt;
            }
        }
        return out;
    }

    // Text bytes of the file (UTF-8 for version 5, ANSI for REGEDIT4) to the store's UTF-8.
    std::string fromFile(std::string_view text) const
    {
        return format == RegFormat::Version5 ? std::string(text) : ansiToUtf8(codePage, text);
    }

    // String data of a hex(1/2/7) line to the store's UTF-8 without the final terminator.
    std::string stringFromHex(std::string_view bytes, std::uint32_t type) const
    {
        // This is the reverse of Writer::stringBytes: UTF-16LE bytes for version 5, and code-page
        // bytes for REGEDIT4.
        std::string text = format == RegFormat::Version5 ? fromUtf16(bytes) : ansiToUtf8(codePage, bytes);
        // The file carries the terminator that the store leaves off; zeros inside the data
        // (a multi-string's separators, or text that holds a zero) are data and stay.
        if (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        return text;
    }

    Status valueLine(std::string_view line, size_t number)
    {
        // A value line must follow a key line (see current).
        if (!current) {
            return fail(number, "value outside a key");
        }
        size_t pos = 0;
        std::string name;
        // line is never empty here, because line() skips empty lines and only calls this for lines
        // that start with '"' or '@'.
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto quotedName = quotedAt(line, pos);
            if (!quotedName) {
                return fail(number, "expected a quoted value name");
            }
            // The escapes are removed first, then the name is converted from the file's encoding.
            name = fromFile(*quotedName);
        }
        // Blanks are allowed on both sides of '=' and are skipped.
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != '=') {
            return fail(number, "expected '='");
        }
        ++pos;
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        std::string_view data = line.substr(pos);
        Operation op{.kind = Operation::SetValue, .root = current->first, .path = current->second, .name = name,
                     .line = number};
        // A lone - deletes the value. When the plan is applied, a value that is already absent
        // does not count as a failure.
        if (data == "-") {
            op.kind = Operation::DeleteValue;
        } else if (!data.empty() && data[0] == '"') {
            size_t at = 0;
            auto text = quotedAt(data, at);
            // The string must end the line: "a"x fails rather than losing the x.
            if (!text || at != data.size()) {
                return fail(number, "unterminated or trailing text after a string");
            }
            op.type = regtype::String;
            op.data = fromFile(*text);
        } else if (data.substr(0, 6) == "dword:") {
            std::string digits(data.substr(6));
            // At most 8 hex digits keeps the number within 32 bits, so stoul gets only a valid hex
            // number.
            if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                return fail(number, "dword needs up to 8 hex digits");
            }
            unsigned long value = std::stoul(digits, nullptr, 16);
            op.type = regtype::Dword;
            // The value is stored little-endian, as Writer::value reads it back: dword:1 gives the
            // bytes 01 00 00 00.
            for (int i = 0; i < 4; ++i) {
                op.data += static_cast<char>((value >> (8 * i)) & 0xFF);
            }
        } else if (data.substr(0, 3) == "hex") {
            size_t colon = data.find(':');
            if (colon == std::string_view::npos) {
                return fail(number, "hex data needs ':'");
            }
            std::string_view kind = data.substr(3, colon - 3);
            // A plain hex: means binary, while hex(N): takes N as the type number in hex.
            op.type = regtype::Binary;
            if (!kind.empty()) {
                if (kind.size() < 3 || kind.front() != '(' || kind.back() != ')') {
                    return fail(number, "bad hex type");
                }
                std::string digits(kind.substr(1, kind.size() - 2));
                if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                    return fail(number, "bad hex type");
                }
                op.type = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
            }
            auto bytes = hexBytes(data.substr(colon + 1));
            if (!bytes) {
                return fail(number, "bad hex bytes");
            }
            // Bytes of a text type are decoded to the store's UTF-8. For example, in version 5 the
            // bytes 41,00,00,00 are UTF-16LE for A plus its terminator, and are stored as just A.
            op.data = regtype::isText(op.type) ? stringFromHex(*bytes, op.type) : *bytes;
        } else {
            return fail(number, "unknown value data");
        }
        plan.push_back(std::move(op));
        return success();
    }

    Status line(std::string_view text, size_t number)
    {
        // Blank lines and lines starting with ; are skipped. Leading blanks were already removed
        // when the lines were joined.
        if (text.empty() || text[0] == ';') {
            return success();
        }
        if (text[0] == '[') {
            if (text.back() != ']') {
                return fail(number, "key line without ']'");
            }
            // [-path] deletes the key with its whole tree. remove shifts the start past the '-'
            // and trims both brackets, so [-HKCU\X] gives HKCU\X.
            bool remove = text.size() > 1 && text[1] == '-';
            std::string_view inside = text.substr(remove ? 2 : 1, text.size() - (remove ? 3 : 2));
            auto key = keyPath(fromFile(inside), number);
            if (!key) {
                return key.error();
            }
            if (remove) {
                // A bare [-HKCU] would delete a root, so it is refused while parsing.
                if (key->second.empty()) {
                    return fail(number, "a root key cannot be deleted");
                }
                plan.push_back({.kind = Operation::DeleteKey, .root = key->first, .path = key->second, .line = number});
                // Value lines after a deletion line belong to no key and are rejected.
                current.reset();
            } else {
                // The CreateKey goes into the plan ahead of the key's values, and createKey also
                // inserts any missing parents.
                plan.push_back({.kind = Operation::CreateKey, .root = key->first, .path = key->second, .line = number});
                current = *key;
            }
            return success();
        }
        if (text[0] == '"' || text[0] == '@') {
            return valueLine(text, number);
        }
        return fail(number, "unexpected text");
    }
};

// A value line whose data is hex: the name ("..." with its escapes, or @) is passed over
// first, since a name may itself hold "=hex".
bool isHexValueLine(std::string_view line)
{
    size_t pos = 0;
    if (line.substr(0, 1) == "@") {
        pos = 1;
    } else if (line.substr(0, 1) == "\"") {
        // Skips the name up to its closing quote, stepping over each escaped character. The ++pos
        // that follows then moves past that quote.
        for (pos = 1; pos < line.size() && line[pos] != '"'; ++pos) {
            if (line[pos] == '\\') {
                ++pos;
            }
        }
        ++pos;
    } else {
        return false;
    }
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    if (pos >= line.size() || line[pos] != '=') {
        return false;
    }
    ++pos;
    while (pos < line.size() && line[pos] == ' ') {
        ++pos;
    }
    // Only the start of the data is checked, so hex:, hex( and anything else beginning with hex
    // all count.
    return line.substr(pos, 3) == "hex";
}

// A UTF-16LE byte-order mark means a UTF-16LE file, which is converted to UTF-8, and a UTF-8 mark
// is simply dropped. Any other bytes are kept as they are; for REGEDIT4, Reader converts them from
// the code page later.
std::string decodeText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        return fromUtf16(bytes.substr(2));
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return std::string(bytes.substr(3));
    }
    return std::string(bytes);
}

} // namespace

Result<std::string> RegFile::exportKeys(RegistryStore& store, const std::vector<std::string>& keys, RegFormat format,
                                        unsigned codePage)
{
    // When no keys are asked for, the five roots Reader::keyPath accepts are exported; the
    // performance-data and dyn-data roots are left out.
    std::vector<std::string> wanted = keys;
    if (wanted.empty()) {
        for (RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser, RegistryRoot::LocalMachine,
                                  RegistryRoot::Users, RegistryRoot::CurrentConfig}) {
            wanted.emplace_back(RegistryStore::rootName(root));
        }
    }
    // The header starts the output, and each tree then adds its own leading blank line.
    Writer writer{store, format, codePage, std::string(format == RegFormat::Version5 ? kHeader5 : kHeader4) + "\r\n"};
    for (const std::string& key : wanted) {
        size_t slash = key.find('\\');
        // Root names are parsed the same way as on import, so short and long root names both work.
        auto root = RegistryStore::parseRootName(key.substr(0, slash));
        if (!root) {
            return root.error();
        }
        std::string below = slash == std::string::npos ? std::string() : key.substr(slash + 1);
        auto id = store.openKey(RegistryStore::rootKey(*root), below);
        if (!id) {
            // The store's error code is kept, and the message names the key as it was asked for.
            return Error(id.error().code(), "no key " + key);
        }
        // The file uses the stored full path, which begins with the long root name and carries the
        // names' stored case.
        auto full = store.keyPath(*id);
        if (!full) {
            return full.error();
        }
        if (auto rc = writer.tree(*id, *full); !rc) {
            return rc.error();
        }
    }
    // A final blank line ends the file.
    writer.out += "\r\n";
    return writer.out;
}

Status RegFile::import(RegistryStore& store, std::string_view bytes, unsigned codePage)
{
    std::string text = decodeText(bytes);
    // Lines, with "\" continuations joined and CR dropped.
    std::vector<std::pair<std::string, size_t>> lines;
    size_t number = 0;
    size_t pos = 0;
    bool continuing = false;
    // Each pass takes one physical line. number counts physical lines, so a logical line keeps the
    // number of its first physical line for error messages.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A continued line is appended to the previous logical line, with its leading blanks
        // dropped.
        if (continuing) {
            size_t first = line.find_first_not_of(" \t");
            lines.back().first += first == std::string::npos ? std::string() : line.substr(first);
        } else {
            size_t first = line.find_first_not_of(" \t");
            lines.emplace_back(first == std::string::npos ? std::string() : line.substr(first), number);
        }
        // Only hex data continues on the next line; a string may well end in a backslash.
        const std::string& logical = lines.back().first;
        continuing = !logical.empty() && logical.back() == '\\' && isHexValueLine(logical);
        if (continuing) {
            // Only the trailing backslash is removed. Exported lines end with a comma before it,
            // so the joined bytes stay separated.
            lines.back().first.pop_back();
        }
        // This stops after the last line. A file that ends in a line break gives one last empty
        // line, which is later skipped as blank.
        if (end == text.size()) {
            break;
        }
    }
    // Leading blank lines are passed over. The first line with text must be one of the two
    // headers, exactly.
    size_t first = 0;
    while (first < lines.size() && lines[first].first.empty()) {
        ++first;
    }
    if (first == lines.size()) {
        return Error(EINVAL, "empty file");
    }
    RegFormat format;
    if (lines[first].first == kHeader5) {
        format = RegFormat::Version5;
    } else if (lines[first].first == kHeader4) {
        format = RegFormat::Regedit4;
    } else {
        return Error(EINVAL, "line " + std::to_string(lines[first].second) + ": not a registry file (expected \"" +
                                 std::string(kHeader5) + "\" or \"" + std::string(kHeader4) + "\")");
    }
    // Every line is parsed before the store is touched, so a syntax error anywhere returns here
    // with nothing applied.
    Reader reader{format, codePage, {}, std::nullopt};
    for (size_t i = first + 1; i < lines.size(); ++i) {
        if (auto rc = reader.line(lines[i].first, lines[i].second); !rc) {
            return rc;
        }
    }
    // Applies one Operation. Deleting a key or a value that is not there counts as done, not as a
    // failure.
    const auto apply = [&store](const Operation& op) -> Status {
        KeyId root = RegistryStore::rootKey(op.root);
        switch (op.kind) {
        case Operation::CreateKey: {
            // createKey also succeeds for a key that already exists.
            if (auto rc = store.createKey(root, op.path); !rc) {
                return rc.error();
            }
            break;
        }
        case Operation::DeleteKey: {
            auto rc = store.deleteTree(root, op.path);
            if (!rc && rc.error().code() != ENOENT) {
                return rc;
            }
            break;
        }
        case Operation::SetValue:
        case Operation::DeleteValue: {
            // In the plan, each value operation follows the CreateKey of its key line.
            auto key = store.openKey(root, op.path);
            if (!key) {
                return key.error();
            }
            auto rc = op.kind == Operation::SetValue ? store.setValue(*key, op.name, op.type, op.data) : store.deleteValue(*key, op.name);
            if (!rc && !(op.kind == Operation::DeleteValue && rc.error().code() == ENOENT)) {
                return rc;
            }
            break;
        }
        }
        return success();
    };
    // The whole plan runs as one store transaction. The first failing operation ends the body with
    // its error, prefixed by the file line of that operation, and the commit is not reached.
    return store.transaction([&]() -> Status {
        for (const Operation& op : reader.plan) {
            if (auto rc = apply(op); !rc) {
                return Error(rc.error().code(), "line " + std::to_string(op.line) + ": " + rc.error().context());
            }
        }
        return success();
    });
}

} // namespace machine
