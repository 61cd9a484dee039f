/*
 * Records the state of drive C: and the registry, stores it as JSON, and lists the differences
 * between two records. capture() walks drive_c, keeping attributes, size and a content hash per
 * entry keyed by its Windows path in UTF-8. It then walks every registry key from the roots down,
 * keeping each value's type and bytes. save() and load() round-trip this through JSON, with
 * registry data written as hex. compare() turns two snapshots into Added, Removed and Changed
 * entries, and describe() formats one entry as a line of text.
 */
#include "machine/MachineSnapshot.h"

#include "machine/CodePage.h"
#include "machine/DosAttributes.h"
#include "machine/Machine.h"
#include "machine/RegistryStore.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace machine {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// load() refuses any file whose "snapshot" field is not this number.
constexpr int kFormat = 1;

// FNV-1a, 64 bits: enough to tell changed content apart, without keeping the content.
std::string hashFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // These are the standard 64-bit FNV-1a offset basis and prime. A file that cannot be opened
    // hashes to the bare offset basis.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    char buffer[65536];
    // The read fails on the last partial chunk, but gcount() is still positive, so those bytes are
    // hashed too. For example, a 70000-byte file is read as 65536 bytes and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3ull;
        }
    }
    char text[17];
    // Sixteen zero-padded lowercase hex digits.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Two lowercase digits per byte; for example the bytes 0x01 'A' become "0141".
std::string toHex(const std::string& bytes)
{
    std::string hex;
    char pair[3];
    for (unsigned char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    return hex;
}

// Reads pairs of digits; an odd final digit is ignored.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

void captureFiles(const Machine& machine, MachineSnapshot& snapshot)
{
    const unsigned codePage = machine.config().codePage;
    const fs::path drive = machine.drivePath('C');
    std::error_code ec;
    // Errors end the walk through ec rather than exceptions. With the default options, symbolic
    // links to folders are not entered, and drive_c itself is not listed.
    for (auto it = fs::recursive_directory_iterator(drive, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        HostPath path;
        path.host = it->path().string();
        // lstat records a symbolic link as itself, not as its target.
        if (::lstat(path.host.c_str(), &path.st) != 0) {
            continue; // gone while we looked
        }
        path.exists = true;
        path.name = it->path().filename().string();
        FileState state;
        // path is filled the way resolve() would fill it for an existing entry, which is the form
        // DosAttributes::read takes.
        state.attributes = DosAttributes::read(machine, path);
        state.folder = S_ISDIR(path.st.st_mode);
        // Only regular files get a size and a hash; folders and links keep 0 and an empty hash.
        if (S_ISREG(path.st.st_mode)) {
            state.size = static_cast<std::uint64_t>(path.st.st_size);
            state.contentHash = hashFile(it->path());
        }
        // The Windows path comes back in ANSI and is converted to UTF-8, so it can be used as a
        // JSON member name.
        snapshot.files[ansiToUtf8(codePage, machine.windowsPath(it->path()))] = state;
    }
}

void captureRegistry(RegistryStore& store, MachineSnapshot& snapshot)
{
    // An explicit stack replaces recursion. It is seeded with each root whose enum value runs from
    // 0 to CurrentConfig.
    std::vector<KeyId> pending;
    for (int root = 0; root <= static_cast<int>(RegistryRoot::CurrentConfig); ++root) {
        pending.push_back(RegistryStore::rootKey(static_cast<RegistryRoot>(root)));
    }
    while (!pending.empty()) {
        const KeyId key = pending.back();
        pending.pop_back();
        auto path = store.keyPath(key);
        // A key without a path is skipped, and so is everything below it.
        if (!path) {
            continue;
        }
        // operator[] creates the entry even when the key has no values, so empty keys are still
        // recorded and compared.
        auto& values = snapshot.keys[*path];
        if (auto stored = store.values(key)) {
            for (const RegistryValue& value : *stored) {
                // An empty name is a key's default value, which describe() shows as "(Default)".
                values[value.name] = {value.type, value.data};
            }
        }
        if (auto subkeys = store.subkeys(key)) {
            for (const std::string& name : *subkeys) {
                if (auto child = store.openKey(key, name)) {
                    pending.push_back(*child);
                }
            }
        }
    }
}

} // namespace

// Marks each set attribute in a fixed position; for example Directory plus Hidden gives "D-H--",
// and a reparse point appends L, as in "----AL".
std::string attributeLetters(std::uint32_t attributes)
{
    std::string letters = "-----";
    if (attributes & attr::Directory) letters[0] = 'D';
    if (attributes & attr::ReadOnly) letters[1] = 'R';
    if (attributes & attr::Hidden) letters[2] = 'H';
    if (attributes & attr::System) letters[3] = 'S';
    if (attributes & attr::Archive) letters[4] = 'A';
    if (attributes & attr::ReparsePoint) letters += 'L';
    return letters;
}

MachineSnapshot MachineSnapshot::capture(Machine& machine)
{
    MachineSnapshot snapshot;
    captureFiles(machine, snapshot);
    captureRegistry(machine.registry(), snapshot);
    return snapshot;
}

Status MachineSnapshot::save(const fs::path& file) const
{
    // ordered_json keeps members in insertion order, so each file begins with "snapshot", then
    // "files", then "registry".
    Json json = {{"snapshot", kFormat}, {"files", Json::object()}, {"registry", Json::object()}};
    for (const auto& [path, state] : files) {
        Json entry = {{"attributes", state.attributes}};
        // Folders get only "folder": true. load() supplies 0 and an empty hash for them, matching
        // what capture() records.
        if (state.folder) {
            entry["folder"] = true;
        } else {
            entry["size"] = state.size;
            entry["hash"] = state.contentHash;
        }
        json["files"][path] = std::move(entry);
    }
    for (const auto& [key, values] : keys) {
        Json entry = Json::object();
        for (const auto& [name, value] : values) {
            // Hex lets arbitrary value bytes survive as JSON text.
            entry[name] = {{"type", value.type}, {"data", toHex(value.data)}};
        }
        json["registry"][key] = std::move(entry);
    }
    // Written beside the target and renamed over it: a reader never sees half a snapshot.
    const fs::path temp = file.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // Indent of one space, non-ASCII left unescaped. The replace handler substitutes invalid
        // UTF-8 instead of throwing.
        out << json.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
        if (!out.flush()) {
            fs::remove(temp);
            return Error(EIO, "cannot write " + file.string());
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp);
        return Error(ec.value(), "cannot write " + file.string() + ": " + ec.message());
    }
    return success();
}

Result<MachineSnapshot> MachineSnapshot::load(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Error(ENOENT, "cannot read " + file.string());
    }
    // With exceptions turned off, a parse error produces a discarded value, which is not an
    // object, so the check below refuses it.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    // A missing "snapshot" field reads as 0 and is refused the same way as a wrong format.
    if (!json.is_object() || json.value("snapshot", 0) != kFormat) {
        return Error(EINVAL, file.string() + " is not a machine snapshot");
    }
    MachineSnapshot snapshot;
    try {
        // at() throws when a member is missing and get() throws on a wrong type; both land in the
        // catch below as "not a machine snapshot".
        for (const auto& [path, entry] : json.at("files").items()) {
            FileState& state = snapshot.files[path];
            state.attributes = entry.at("attributes").get<std::uint32_t>();
            state.folder = entry.value("folder", false);
            state.size = entry.value("size", std::uint64_t{0});
            state.contentHash = entry.value("hash", std::string());
        }
        for (const auto& [key, values] : json.at("registry").items()) {
            auto& stored = snapshot.keys[key];
            for (const auto& [name, value] : values.items()) {
                stored[name] = {value.at("type").get<std::uint32_t>(), fromHex(value.at("data").get<std::string>())};
            }
        }
    } catch (const nlohmann::json::exception& error) {
        return Error(EINVAL, file.string() + " is not a machine snapshot: " + error.what());
    }
    return snapshot;
}

// Files are compared first, then registry keys. For each, removals and changes come before
// additions, in map order. A removed key is reported alone, while an added key is followed by one
// Added entry per value it holds.
std::vector<MachineChange> compare(const MachineSnapshot& before, const MachineSnapshot& after)
{
    using Kind = MachineChange::Kind;
    std::vector<MachineChange> changes;
    for (const auto& [path, old] : before.files) {
        auto now = after.files.find(path);
        const char* what = old.folder ? "folder" : "file";
        if (now == after.files.end()) {
            changes.push_back({Kind::Removed, what, path, "", ""});
            continue;
        }
        std::string detail;
        if (now->second.attributes != old.attributes) {
            detail = "attributes " + attributeLetters(old.attributes) + " -> " + attributeLetters(now->second.attributes);
        }
        // Switching between folder and file, or a different hash, is reported as "content"; size
        // has no separate check. For example: "attributes ----A -> -R--A, content".
        if (now->second.folder != old.folder || now->second.contentHash != old.contentHash) {
            detail += std::string(detail.empty() ? "" : ", ") + "content";
        }
        if (!detail.empty()) {
            changes.push_back({Kind::Changed, what, path, "", detail});
        }
    }
    for (const auto& [path, now] : after.files) {
        if (!before.files.count(path)) {
            changes.push_back({Kind::Added, now.folder ? "folder" : "file", path, "", ""});
        }
    }
    for (const auto& [key, oldValues] : before.keys) {
        auto now = after.keys.find(key);
        if (now == after.keys.end()) {
            changes.push_back({Kind::Removed, "key", key, "", ""});
            continue;
        }
        for (const auto& [name, value] : oldValues) {
            auto found = now->second.find(name);
            if (found == now->second.end()) {
                changes.push_back({Kind::Removed, "value", key, name, ""});
            } else if (!(found->second == value)) {
                // The detail is "type" when the types differ, and otherwise "data".
                changes.push_back({Kind::Changed, "value", key, name, found->second.type != value.type ? "type" : "data"});
            }
        }
        for (const auto& [name, value] : now->second) {
            if (!oldValues.count(name)) {
                changes.push_back({Kind::Added, "value", key, name, ""});
            }
        }
    }
    for (const auto& [key, values] : after.keys) {
        if (!before.keys.count(key)) {
            changes.push_back({Kind::Added, "key", key, "", ""});
            for (const auto& [name, value] : values) {
                changes.push_back({Kind::Added, "value", key, name, ""});
            }
        }
    }
    return changes;
}

std::string describe(const MachineChange& change)
{
    // Indexed by the kind's numeric value, so this order must match the order of
    // MachineChange::Kind's values.
    static const char* const kMarks[] = {"+", "-", "~"};
    std::string line = std::string(kMarks[static_cast<int>(change.kind)]) + " " + change.what + " " + change.path;
    if (change.what == "value") {
        line += ": " + (change.name.empty() ? std::string("(Default)") : change.name);
    }
    if (!change.detail.empty()) {
        // Value changes put the detail in parentheses after the value name; file and folder
        // changes add it after a colon.
        line += (change.what == "value" ? " (" + change.detail + ")" : ": " + change.detail);
    }
    return line;
}

} // namespace machine
