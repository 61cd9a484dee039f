// A small JSON value and reader for the trace: enough to parse the machine's own lines
// (objects, arrays, strings, integers, booleans, null) in tools and tests.
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace machine {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue, std::less<>>;

    JsonValue() = default;
    static Result<JsonValue> parse(std::string_view text);

    bool isNull() const { return m_value.index() == 0; }
    bool isBool() const { return m_value.index() == 1; }
    bool isNumber() const { return m_value.index() == 2; }
    bool isString() const { return m_value.index() == 3; }
    bool isArray() const { return m_value.index() == 4; }
    bool isObject() const { return m_value.index() == 5; }

    bool asBool() const { return isBool() && std::get<1>(m_value); }
    std::int64_t asInt() const { return isNumber() ? static_cast<std::int64_t>(std::get<2>(m_value)) : 0; }
    double asNumber() const { return isNumber() ? std::get<2>(m_value) : 0.0; }
    const std::string& asString() const;
    const Array& asArray() const;
    const Object& asObject() const;

    // Member of an object; a null value when absent or not an object.
    const JsonValue& operator[](std::string_view key) const;
    bool has(std::string_view key) const;

private:
    friend class JsonReader;
    std::variant<std::monostate, bool, double, std::string, Array, Object> m_value;
};

// Appends `utf8` to `out` as a JSON string literal.
void appendJsonString(std::string& out, std::string_view utf8);

} // namespace machine
