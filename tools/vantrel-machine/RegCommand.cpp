// reg query | set | delete | import | export, on the machine's registry store.
#include "Commands.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/RegFile.h"
#include "machine/RegistryStore.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using machine::RegistryStore;

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vantrel-machine reg: %s\n", message.c_str());
    return 1;
}

struct KeyRef {
    machine::KeyId root;
    std::string below;
};

machine::Result<KeyRef> ParseKey(const std::string& text)
{
    size_t slash = text.find('\\');
    auto root = RegistryStore::parseRootName(text.substr(0, slash));
    if (!root) {
        return root.error();
    }
    return KeyRef{RegistryStore::rootKey(*root), slash == std::string::npos ? std::string() : text.substr(slash + 1)};
}

const char* TypeName(std::uint32_t type)
{
    switch (type) {
    case machine::regtype::None: return "REG_NONE";
    case machine::regtype::String: return "REG_SZ";
    case machine::regtype::ExpandString: return "REG_EXPAND_SZ";
    case machine::regtype::Binary: return "REG_BINARY";
    case machine::regtype::Dword: return "REG_DWORD";
    case machine::regtype::MultiString: return "REG_MULTI_SZ";
    case machine::regtype::Qword: return "REG_QWORD";
    default: return "REG_UNKNOWN";
    }
}

std::string Show(const machine::RegistryValue& value)
{
    std::string out;
    if (value.type == machine::regtype::Dword && value.data.size() == 4) {
        unsigned number = 0;
        std::memcpy(&number, value.data.data(), 4);
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", number);
        return text;
    }
    if (machine::regtype::isText(value.type)) {
        for (char c : value.data) {
            out += c == '\0' ? std::string("\\0") : std::string(1, c);
        }
        return out;
    }
    for (unsigned char c : value.data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", c);
        out += hex;
    }
    return out;
}

machine::Result<std::string> Encode(const std::string& type, const std::string& data, std::uint32_t& code)
{
    auto number = [&](unsigned bytes) -> machine::Result<std::string> {
        try {
            size_t used = 0;
            unsigned long long value = std::stoull(data, &used, 0);
            if (used != data.size() || (bytes == 4 && value > 0xFFFFFFFFull)) {
                throw std::invalid_argument(data);
            }
            std::string out;
            for (unsigned i = 0; i < bytes; ++i) {
                out += static_cast<char>((value >> (8 * i)) & 0xFF);
            }
            return out;
        } catch (const std::exception&) {
            return machine::Error(EINVAL, "not a number: '" + data + "'");
        }
    };
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        code = type == "REG_SZ" ? machine::regtype::String : machine::regtype::ExpandString;
        return data;
    }
    if (type == "REG_MULTI_SZ") {
        // Entries separated by "\0", as `reg query` shows them.
        code = machine::regtype::MultiString;
        std::string out;
        size_t start = 0;
        while (start <= data.size()) {
            size_t end = data.find("\\0", start);
            std::string entry = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!entry.empty()) {
                out += entry;
                out += '\0';
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 2;
        }
        return out;
    }
    if (type == "REG_DWORD") {
        code = machine::regtype::Dword;
        return number(4);
    }
    if (type == "REG_QWORD") {
        code = machine::regtype::Qword;
        return number(8);
    }
    if (type == "REG_BINARY" || type == "REG_NONE") {
        code = type == "REG_BINARY" ? machine::regtype::Binary : machine::regtype::None;
        if (data.size() % 2 != 0 || data.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return machine::Error(EINVAL, "binary data is pairs of hex digits: '" + data + "'");
        }
        std::string out;
        for (size_t i = 0; i < data.size(); i += 2) {
            out += static_cast<char>(std::stoi(data.substr(i, 2), nullptr, 16));
        }
        return out;
    }
    return machine::Error(EINVAL, "unknown type '" + type + "'");
}

int Query(RegistryStore& store, const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        return Fail("query KEY [NAME]");
    }
    auto ref = ParseKey(args[0]);
    if (!ref) {
        return Fail(ref.error().describe());
    }
    auto key = store.openKey(ref->root, ref->below);
    if (!key) {
        return Fail("no key " + args[0]);
    }
    auto path = store.keyPath(*key);
    std::printf("%s\n", path ? path->c_str() : args[0].c_str());
    auto values = store.values(*key);
    for (const machine::RegistryValue& value : values ? *values : std::vector<machine::RegistryValue>()) {
        if (args.size() == 2 && machine::foldCase(value.name) != machine::foldCase(args[1])) {
            continue;
        }
        std::printf("    %s    %s    %s\n", value.name.empty() ? "(Default)" : value.name.c_str(), TypeName(value.type),
                    Show(value).c_str());
    }
    if (args.size() == 2) {
        if (!store.queryValue(*key, args[1] == "@" ? std::string() : args[1])) {
            return Fail("no value " + args[1] + " in " + args[0]);
        }
        return 0;
    }
    auto children = store.subkeys(*key);
    for (const std::string& child : children ? *children : std::vector<std::string>()) {
        std::printf("%s\\%s\n", path ? path->c_str() : args[0].c_str(), child.c_str());
    }
    return 0;
}

int Set(RegistryStore& store, const std::vector<std::string>& args)
{
    if (args.size() != 4) {
        return Fail("set KEY NAME TYPE DATA");
    }
    auto ref = ParseKey(args[0]);
    if (!ref) {
        return Fail(ref.error().describe());
    }
    std::uint32_t type = 0;
    auto data = Encode(args[2], args[3], type);
    if (!data) {
        return Fail(data.error().describe());
    }
    std::string name = args[1] == "@" ? std::string() : args[1];
    // The key and its value land together or not at all.
    auto rc = store.transaction([&]() -> machine::Status {
        auto created = store.createKey(ref->root, ref->below);
        if (!created) {
            return created.error();
        }
        return store.setValue(created->key, name, type, *data);
    });
    return rc ? 0 : Fail(rc.error().describe());
}

int Delete(RegistryStore& store, const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2) {
        return Fail("delete KEY [NAME]");
    }
    auto ref = ParseKey(args[0]);
    if (!ref) {
        return Fail(ref.error().describe());
    }
    if (args.size() == 2) {
        auto key = store.openKey(ref->root, ref->below);
        if (!key) {
            return Fail("no key " + args[0]);
        }
        auto rc = store.deleteValue(*key, args[1] == "@" ? std::string() : args[1]);
        return rc ? 0 : Fail("cannot delete " + args[1] + ": " + rc.error().describe());
    }
    if (ref->below.empty()) {
        return Fail("a root key cannot be deleted");
    }
    auto rc = store.deleteTree(ref->root, ref->below);
    return rc ? 0 : Fail("cannot delete " + args[0] + ": " + rc.error().describe());
}

int Import(const machine::Machine& m, const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        return Fail("import FILE");
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        return Fail("cannot read " + args[0]);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto rc = machine::RegFile::import(m.registry(), bytes.str(), m.config().codePage);
    return rc ? 0 : Fail(args[0] + ": " + rc.error().describe() + " (nothing imported)");
}

int Export(const machine::Machine& m, const std::vector<std::string>& args)
{
    std::string file;
    std::vector<std::string> keys;
    machine::RegFormat format = machine::RegFormat::Version5;
    for (const std::string& arg : args) {
        if (arg == "--regedit4") {
            format = machine::RegFormat::Regedit4;
        } else if (file.empty()) {
            file = arg;
        } else {
            keys.push_back(arg);
        }
    }
    if (file.empty()) {
        return Fail("export FILE [--regedit4] [KEY ...]");
    }
    auto text = machine::RegFile::exportKeys(m.registry(), keys, format, m.config().codePage);
    if (!text) {
        return Fail(text.error().describe());
    }
    // Written beside the target and renamed over it: a reader never sees half a file.
    std::string temp = file + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << *text;
        if (!out.flush()) {
            std::remove(temp.c_str());
            return Fail("cannot write " + file);
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return Fail("cannot write " + file);
    }
    return 0;
}

} // namespace

int RunRegCommand(int argc, char** argv)
{
    if (argc < 2) {
        return Fail("query | set | delete | import | export");
    }
    std::string verb = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    auto m = machine::Machine::current();
    if (!m) {
        return Fail("no machine (see the message above)");
    }
    if (verb == "query") return Query(m->registry(), args);
    if (verb == "set") return Set(m->registry(), args);
    if (verb == "delete") return Delete(m->registry(), args);
    if (verb == "import") return Import(*m, args);
    if (verb == "export") return Export(*m, args);
    return Fail("unknown reg command '" + verb + "'");
}
