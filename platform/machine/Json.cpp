/*
 * Parses JSON text into JsonValue trees by recursive descent, and writes strings back out as JSON
 * literals. JsonReader keeps the text and one cursor, m_pos, that every parsing method reads and
 * advances. document() calls parseValue, which looks at the first non-space character and hands
 * off to the object, array, string, literal or number parser. Objects and arrays call back into
 * parseValue with the depth raised by one. Each error carries the cursor's byte offset.
 * JsonValue's accessors return an empty or zero value when the variant holds another kind, so
 * lookups can be chained without checks.
 */
#include "machine/Json.h"

// GCC 12 at -O2 reports moving a freshly built variant into Result as a read of uninitialised
// storage (a known false positive of its variant analysis); the values are always built.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "machine/CodePage.h"

#include <cstdio>
#include <cstdlib>

namespace machine {

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Parses exactly one value, after which only whitespace may follow; for example "1 2" parses
    // 1, skips the space and then fails with "trailing characters" at offset 2.
    Result<JsonValue> document()
    {
        auto value = parseValue(0);
        if (!value) {
            return value;
        }
        skipSpace();
        if (m_pos != m_text.size()) {
            return fail("trailing characters");
        }
        return value;
    }

private:
    // The top-level value is at depth 0 and each enclosing array or object adds one, so content
    // inside more than 64 levels is refused before the recursion can exhaust the call stack.
    static constexpr int kMaxDepth = 64;

    // Messages take the form "JSON at 12: expected :", where the number is the byte offset the
    // cursor had reached.
    Error fail(const std::string& what) const
    {
        return Error(EINVAL, "JSON at " + std::to_string(m_pos) + ": " + what);
    }

    // Only the four whitespace characters JSON allows are skipped; any other byte stops the scan.
    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }

    // substr clamps at the end of the text, so a word running past the end simply fails to match;
    // the cursor moves only on a full match.
    bool consume(std::string_view word)
    {
        if (m_text.substr(m_pos, word.size()) == word) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    Result<JsonValue> parseValue(int depth)
    {
        if (depth > kMaxDepth) {
            return fail("nested too deeply");
        }
        skipSpace();
        if (m_pos >= m_text.size()) {
            return fail("unexpected end");
        }
        // A default-constructed value holds std::monostate, which isNull() reports, so the "null"
        // branch returns it unchanged.
        JsonValue value;
        char c = m_text[m_pos];
        if (c == '{') {
            return parseObject(depth);
        }
        if (c == '[') {
            return parseArray(depth);
        }
        if (c == '"') {
            auto text = parseString();
            if (!text) {
                return text.error();
            }
            value.m_value = std::move(*text);
            return value;
        }
        if (consume("true")) {
            value.m_value = true;
            return value;
        }
        if (consume("false")) {
            value.m_value = false;
            return value;
        }
        if (consume("null")) {
            return value;
        }
        // Anything not recognised above falls through to the number parser, which reports "bad
        // value" for tokens it cannot read.
        return parseNumber();
    }

    // Collects the longest run of number characters and requires strtod to consume all of it. For
    // "12x", "12" is read and the caller then fails on 'x'. For "1.2.3", strtod stops at the
    // second dot, so the token is refused. Every number is stored as a double.
    Result<JsonValue> parseNumber()
    {
        std::string digits;
        while (m_pos < m_text.size() && std::string_view("+-0123456789.eE").find(m_text[m_pos]) != std::string_view::npos) {
            digits += m_text[m_pos++];
        }
        char* end = nullptr;
        double number = std::strtod(digits.c_str(), &end);
        if (digits.empty() || end != digits.c_str() + digits.size()) {
            return fail("bad value");
        }
        JsonValue value;
        value.m_value = number;
        return value;
    }

    Result<std::string> parseString()
    {
        // The caller has already checked that the cursor is on the opening quote.
        ++m_pos; // opening quote
        std::string out;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                // Bytes outside escapes are copied unchanged, so multi-byte UTF-8 passes straight
                // through.
                out += c;
                continue;
            }
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // string.
            if (m_pos >= m_text.size()) {
                break;
            }
            char escape = m_text[m_pos++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto code = parseHex4();
                if (!code) {
                    return code.error();
                }
                unsigned cp = *code;
                if (cp >= 0xD800 && cp <= 0xDBFF && consume("\\u")) {
                    auto low = parseHex4();
                    if (!low) {
                        return low.error();
                    }
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                appendUtf8(out, static_cast<char32_t>(cp));
                break;
            }
            default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    // Needs four characters, and strtoul in base 16 must consume all four of them.
    Result<unsigned> parseHex4()
    {
        if (m_pos + 4 > m_text.size()) {
            return fail("short \\u escape");
        }
        std::string hex(m_text.substr(m_pos, 4));
        char* end = nullptr;
        unsigned long value = std::strtoul(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 4) {
            return fail("bad \\u escape");
        }
        m_pos += 4;
        return static_cast<unsigned>(value);
    }

    // The cursor is on '['. The empty case is handled first so that "[]" never asks parseValue for
    // an element. A trailing comma, as in "[1,]", reaches parseValue at ']' and fails as "bad
    // value".
    Result<JsonValue> parseArray(int depth)
    {
        ++m_pos;
        JsonValue::Array items;
        skipSpace();
        if (consume("]")) {
            JsonValue value;
            value.m_value = std::move(items);
            return value;
        }
        for (;;) {
            auto item = parseValue(depth + 1);
            if (!item) {
                return item;
            }
            items.push_back(std::move(*item));
            skipSpace();
            if (consume("]")) {
                break;
            }
            if (!consume(",")) {
                return fail("expected , or ]");
            }
        }
        JsonValue value;
        value.m_value = std::move(items);
        return value;
    }

    // Member names must be strings, so a bare word where a name is expected fails with "expected a
    // member name".
    Result<JsonValue> parseObject(int depth)
    {
        ++m_pos;
        JsonValue::Object members;
        skipSpace();
        if (consume("}")) {
            JsonValue value;
            value.m_value = std::move(members);
            return value;
        }
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                return fail("expected a member name");
            }
            auto key = parseString();
            if (!key) {
                return key.error();
            }
            skipSpace();
            if (!consume(":")) {
                return fail("expected :");
            }
            auto item = parseValue(depth + 1);
            if (!item) {
                return item;
            }
            // With a duplicate name, the later member replaces the earlier one.
            members[std::move(*key)] = std::move(*item);
            skipSpace();
            if (consume("}")) {
                break;
            }
            if (!consume(",")) {
                return fail("expected , or }");
            }
        }
        JsonValue value;
        value.m_value = std::move(members);
        return value;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

// Each call builds a fresh reader, so no cursor state carries over between documents.
Result<JsonValue> JsonValue::parse(std::string_view text)
{
    return JsonReader(text).document();
}

// Index 3 is the std::string alternative, matching isString(). The static empty string gives every
// wrong-kind call a reference that lives for the whole program.
const std::string& JsonValue::asString() const
{
    static const std::string empty;
    return isString() ? std::get<3>(m_value) : empty;
}

const JsonValue::Array& JsonValue::asArray() const
{
    static const Array empty;
    return isArray() ? std::get<4>(m_value) : empty;
}

const JsonValue::Object& JsonValue::asObject() const
{
    static const Object empty;
    return isObject() ? std::get<5>(m_value) : empty;
}

// A non-object yields an empty map and so the shared null value, which lets v["a"]["b"] return
// null at any missing step instead of failing.
const JsonValue& JsonValue::operator[](std::string_view key) const
{
    static const JsonValue null;
    const Object& members = asObject();
    // The transparent comparator std::less<> lets find take the string_view without building a
    // std::string.
    auto it = members.find(key);
    return it == members.end() ? null : it->second;
}

bool JsonValue::has(std::string_view key) const
{
    const Object& members = asObject();
    return members.find(key) != members.end();
}

void appendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace machine
