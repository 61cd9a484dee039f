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
    // Every message of these commands is prefixed with "reg".
    return ::Fail("reg", message);
}

// The root as a store key and the path below it, empty when the text names the root alone.
struct KeyRef {
    machine::KeyId root;
    std::string below;
};

machine::Result<KeyRef> ParseKey(const std::string& text)
{
    // The text splits at the first backslash: "HKCU\\Software\\X" gives root HKCU and
    // "Software\\X". Without a backslash, substr(0, npos) is the whole text and the path below is
    // empty. An unknown root returns the store's error.
    size_t slash = text.find('\\');
    auto root = RegistryStore::parseRootName(text.substr(0, slash));
    if (!root) {
        return root.error();
    }
    return KeyRef{RegistryStore::rootKey(*root), slash == std::string::npos ? std::string() : text.substr(slash + 1)};
}

const char* TypeName(std::uint32_t type)
{
    // Any code not listed prints as REG_UNKNOWN.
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
    // Only a DWORD of exactly 4 bytes prints as a number, read in the host's byte order: bytes 01
    // 00 00 00 show as 0x1 on a little-endian host. A DWORD of any other size falls through to hex
    // pairs.
    if (value.type == machine::regtype::Dword && value.data.size() == 4) {
        unsigned number = 0;
        std::memcpy(&number, value.data.data(), 4);
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", number);
        return text;
    }
    if (machine::regtype::isText(value.type)) {
        // Each NUL inside text data shows as the two characters \0, the same form `reg set`
        // accepts for REG_MULTI_SZ.
        for (char c : value.data) {
            out += c == '\0' ? std::string("\\0") : std::string(1, c);
        }
        return out;
    }
    // Any other type prints as uppercase hex pairs with no separators, the form REG_BINARY data
    // takes on input.
    for (unsigned char c : value.data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", c);
        out += hex;
    }
    return out;
}

machine::Result<std::string> Encode(const std::string& type, const std::string& data, std::uint32_t& code)
{
    // Base 0 lets stoull read decimal, 0x hex or octal with a leading 0; the whole string must be
    // used, and a DWORD over 0xFFFFFFFF is rejected. Every failure, stoull's own exceptions
    // included, becomes an EINVAL error.
    auto number = [&](unsigned bytes) -> machine::Result<std::string> {
        try {
            size_t used = 0;
            unsigned long long value = std::stoull(data, &used, 0);
            if (used != data.size() || (bytes == 4 && value > 0xFFFFFFFFull)) {
                throw std::invalid_argument(data);
            }
            std::string out;
            // Bytes are written low first: "0x10" as REG_DWORD gives 10 00 00 00.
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
        // Splits on the two characters \0: "a\\0b" gives a, NUL, b, NUL. Empty entries are
        // dropped, so "a\\0\\0b" encodes the same. start skips the two characters of each
        // separator.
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
        // Validation comes first so stoi below never sees a bad pair: "0aFF" gives 0A FF, "abc" is
        // rejected for odd length. Empty data gives an empty value.
        if (data.size() % 2 != 0 || data.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            return machine::Error(EINVAL, "binary data is pairs of hex digits: '" + data + "'");
        }
        std::string out;
        for (size_t i = 0; i < data.size(); i += 2) {
            out += static_cast<char>(std::stoi(data.substr(i, 2), nullptr, 16));
        }
        return out;
    }
    // On an unknown type, code is left as the caller set it.
    return machine::Error(EINVAL, "unknown type '" + type + "'");
}

int Query(RegistryStore& store, const std::vector<std::string>& args)
{
    // The key path prints as the store spells it, falling back to the argument if the store gives
    // none; then its values, filtered by name ignoring case when NAME is given.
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
    // With NAME, the value must exist, or the command fails after printing the key; subkeys are
    // listed only without NAME.
    if (args.size() == 2) {
        // "@" names the key's default value, stored under an empty name.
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
    auto ref = ParseKey(args[0]);
    if (!ref) {
        return Fail(ref.error().describe());
    }
    std::uint32_t type = 0;
    // The data is encoded before the store is touched, so a bad type or number writes nothing.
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
    auto ref = ParseKey(args[0]);
    if (!ref) {
        return Fail(ref.error().describe());
    }
    if (args.size() == 2) {
        // With NAME only one value goes, and the key must already exist; without NAME the whole
        // tree below the key goes.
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
    // The file is read whole as bytes and handed to RegFile::import with the machine's code page;
    // on any error the message says nothing was imported.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        return Fail("cannot read " + args[0]);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto rc = machine::RegFile::import(m.registry(), bytes.str(), m.config().codePage);
    return rc ? 0 : Fail(args[0] + ": " + rc.error().describe() + " (nothing imported)");
}

int Export(const machine::Machine& m, const std::string& file, const std::vector<std::string>& keys, bool regedit4)
{
    // The format comes from the flag alone; the keys list goes to exportKeys unchanged.
    const machine::RegFormat format = regedit4 ? machine::RegFormat::Regedit4 : machine::RegFormat::Version5;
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
            // A failed write removes the partial file, so a failure leaves neither the .part file
            // nor a changed target.
            std::remove(temp.c_str());
            return Fail("cannot write " + file);
        }
    }
    // Renaming over the target swaps the complete file in; if the rename fails the old target is
    // left as it was.
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return Fail("cannot write " + file);
    }
    return 0;
}

// The words each reg command takes, in their order.
struct RegArgs {
    // Positional arguments in the order each command reads them; an empty name is treated as
    // absent and is not passed.
    std::vector<std::string> words;
    std::string name; // the optional value name of query and delete
    std::vector<std::string> keys;
    bool regedit4 = false;
};

// Runs one reg command on the machine's registry.
CommandRun OnRegistry(std::shared_ptr<RegArgs> args, int (*command)(RegistryStore&, const std::vector<std::string>&))
{
    // The machine is looked up when the command runs, not when it is registered, so a missing
    // machine is reported only for the command actually chosen.
    return [args, command] {
        auto m = machine::Machine::current();
        if (!m) {
            return Fail("no machine (see the message above)");
        }
        std::vector<std::string> words = args->words;
        if (!args->name.empty()) {
            words.push_back(args->name);
        }
        return command(m->registry(), words);
    };
}

} // namespace

void AddRegCommands(CLI::App& tool, CommandTable& table)
{
    CLI::App* reg = tool.add_subcommand("reg", "Query and change the machine's registry.");
    // A bare `reg` with no command is a usage error.
    reg->require_subcommand(1);
    reg->footer("KEY is ROOT\\path, ROOT a full or short root name (HKEY_CURRENT_USER or HKCU); a value NAME of @ "
                "is the key's default value.");

    // The words vector is sized before add_option binds its elements, since CLI11 keeps references
    // to them; growing it later would leave those references dangling.
    auto query = std::make_shared<RegArgs>(RegArgs{std::vector<std::string>(1)});
    CLI::App* queryCommand = reg->add_subcommand("query", "Print a key's values and subkeys, or one value.");
    queryCommand->add_option("KEY", query->words[0], "the key")->required();
    queryCommand->add_option("NAME", query->name, "only this value");
    table.add(queryCommand, OnRegistry(query, Query));

    auto set = std::make_shared<RegArgs>(RegArgs{std::vector<std::string>(4)});
    CLI::App* setCommand = reg->add_subcommand("set", "Set a value, creating its key if needed.");
    setCommand->add_option("KEY", set->words[0], "the key")->required();
    setCommand->add_option("NAME", set->words[1], "the value's name")->required();
    setCommand->add_option("TYPE", set->words[2], "REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ (entries split by \\0), "
                                                  "REG_DWORD, REG_QWORD, REG_BINARY or REG_NONE (hex pairs)")
        ->required();
    setCommand->add_option("DATA", set->words[3], "the data")->required();
    table.add(setCommand, OnRegistry(set, Set));

    auto remove = std::make_shared<RegArgs>(RegArgs{std::vector<std::string>(1)});
    CLI::App* deleteCommand = reg->add_subcommand("delete", "Delete a key with everything below it, or one value.");
    deleteCommand->add_option("KEY", remove->words[0], "the key")->required();
    deleteCommand->add_option("NAME", remove->name, "only this value");
    table.add(deleteCommand, OnRegistry(remove, Delete));

    // Import takes only a file name, so a plain string is enough and the machine is passed instead
    // of its registry.
    auto import = std::make_shared<std::string>();
    CLI::App* importCommand = reg->add_subcommand("import", "Import a .reg file: all of it or, on an error, nothing.");
    importCommand->add_option("FILE", *import, "the .reg file (a host path)")->required();
    table.add(importCommand, [import] {
        auto m = machine::Machine::current();
        return m ? Import(*m, {*import}) : Fail("no machine (see the message above)");
    });

    // Export reuses RegArgs with words[0] as the output file and keys as the list of keys to
    // write.
    auto exportArgs = std::make_shared<RegArgs>(RegArgs{std::vector<std::string>(1)});
    CLI::App* exportCommand = reg->add_subcommand("export", "Write keys (default: all) to a .reg file.");
    exportCommand->add_option("FILE", exportArgs->words[0], "the .reg file to write (a host path)")->required();
    exportCommand->add_option("KEY", exportArgs->keys, "the keys to write, each with everything below it");
    exportCommand->add_flag("--regedit4", exportArgs->regedit4, "the older REGEDIT4 format");
    table.add(exportCommand, [exportArgs] {
        auto m = machine::Machine::current();
        return m ? Export(*m, exportArgs->words[0], exportArgs->keys, exportArgs->regedit4)
                 : Fail("no machine (see the message above)");
    });
}
