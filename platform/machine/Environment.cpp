/*
 * Builds the machine's environment from three registry keys and expands %NAME% references. load
 * gathers string values under case-folded names, with later keys overwriting earlier ones. It then
 * resolves each expandable value through expand, using a lookup that recurses into other values up
 * to a depth limit. expand is a byte scanner that steps over double-byte pairs, and get reads the
 * resolved map.
 */
#include "machine/Environment.h"

#include "machine/CodePage.h"
#include "machine/DefaultRegistry.h"
#include "machine/Machine.h"
#include "machine/RegistryStore.h"

namespace machine {

namespace {

// References inside references are followed this deep at most (a loop stops here).
constexpr int kMaxDepth = 8;

} // namespace

std::string Environment::expand(std::string_view text,
                                const std::function<std::optional<std::string>(std::string_view)>& lookup,
                                const std::function<bool(unsigned char)>& isLead)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position has no trail, so it is handled as a single byte below.
        if (isLead(c) && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (c != '%') {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t close = std::string_view::npos;
        for (size_t j = i + 1; j < text.size(); ++j) {
            unsigned char d = static_cast<unsigned char>(text[j]);
            if (isLead(d) && j + 1 < text.size()) {
                ++j;
            } else if (d == '%') {
                close = j;
                break;
            }
        }
        if (close == std::string_view::npos) {
            // A lone '%' stays as it is.
            out += '%';
            ++i;
            continue;
        }
        // An empty name is never looked up, so "%%" is copied whole. Example: "a%X%b" with X known
        // as "1" gives "a1b"; with X unknown it stays "a%X%b".
        auto value = close > i + 1 ? lookup(text.substr(i + 1, close - i - 1)) : std::nullopt;
        // A reference to no known name (or to an empty one) stays whole, closing '%' included,
        // so that '%' does not open another reference.
        out += value ? std::string_view(*value) : text.substr(i, close - i + 1);
        i = close + 1;
    }
    return out;
}

Environment Environment::load(const Machine& machine)
{
    struct Raw {
        std::string value;
        bool expandable;
    };
    std::map<std::string, Raw> raw;
    RegistryStore& store = machine.registry();
    const std::pair<RegistryRoot, const char*> sources[] = {
        {RegistryRoot::LocalMachine, kMachineEnvironmentKey},
        {RegistryRoot::CurrentUser, kUserEnvironmentKey},
        {RegistryRoot::CurrentUser, kVolatileEnvironmentKey},
    };
    for (const auto& [root, path] : sources) {
        auto key = store.openKey(RegistryStore::rootKey(root), path);
        // A missing key or unreadable values are skipped, leaving the other sources in effect.
        if (!key) {
            continue;
        }
        auto values = store.values(*key);
        if (!values) {
            continue;
        }
        for (const RegistryValue& value : *values) {
            if (value.type == regtype::String || value.type == regtype::ExpandString) {
                // Other value types are ignored. The same name from a later source replaces the
                // earlier one, so Volatile Environment wins over Environment, which wins over the
                // machine key.
                raw[foldCase(value.name)] = {value.data, value.type == regtype::ExpandString};
            }
        }
    }
    Environment env;
    std::function<std::optional<std::string>(std::string_view, int)> resolve = [&](std::string_view name, int depth) -> std::optional<std::string> {
        auto it = raw.find(foldCase(name));
        if (it == raw.end()) {
            return std::nullopt;
        }
        // Plain strings, and values reached at the depth limit, come back raw. A cycle like A=%B%,
        // B=%A% therefore ends in unexpanded text instead of recursing forever. Stored values are
        // scanned with no lead bytes.
        if (!it->second.expandable || depth >= kMaxDepth) {
            return it->second.value;
        }
        return expand(
            it->second.value, [&](std::string_view inner) { return resolve(inner, depth + 1); },
            [](unsigned char) { return false; });
    };
    for (const auto& [folded, value] : raw) {
        // The name comes from raw itself, so resolve always finds it and the dereference always
        // has a value.
        env.m_values[folded] = *resolve(folded, 0);
    }
    return env;
}

std::optional<std::string> Environment::get(std::string_view utf8Name) const
{
    auto it = m_values.find(foldCase(utf8Name));
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace machine
