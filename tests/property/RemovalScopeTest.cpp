// The removal run deletes only what it was told to. Random manifests (valid, truncated,
// markers missing or repeated, empty and long lines, "..", paths outside the install folder,
// code page 932 bytes, and damaged lines: NUL bytes, lone CRs, the end-of-file byte 0x1A,
// overlong lines, broken double-byte characters) run against random trees on a test machine, through "Uninstall" and
// "Finish". Afterwards every path that disappeared is named by a manifest line, is a folder
// of the install-folder or program-group chain, or lay in the staging folder; every registry
// key or value that disappeared is named by a line; nothing that stayed has changed and
// nothing new appeared.
//
// The oracle is deliberately loose about which line names what (any line of the manifest
// counts, in any section), so it never depends on the section rules it does not check.
//
// VANTREL_PROPERTY_ITERATIONS (default 6 per code page) and VANTREL_PROPERTY_SEED (default 1)
// make a longer run on demand.
#include "RemovalRunFixture.h"

#include "machine/CodePage.h"
#include "machine/Machine.h"
#include "machine/RegistryStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

int EnvInt(const char* pszName, int fallback)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr && *psz != '\0' ? std::atoi(psz) : fallback;
}

const int kIterations = EnvInt("VANTREL_PROPERTY_ITERATIONS", 6);
const unsigned kBaseSeed = static_cast<unsigned>(EnvInt("VANTREL_PROPERTY_SEED", 1));

// ---- the oracle's own text rules, independent of the product's ----

bool IsLeadByte(unsigned codePage, unsigned char c)
{
    return codePage == 932 && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
}

// Splits at every `sep` that is a character of its own in the code page.
std::vector<std::string> SplitAt(const std::string& text, char sep, unsigned codePage)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLeadByte(codePage, static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            parts.back() += text.substr(i, 2);
            ++i;
        } else if (text[i] == sep) {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    return parts;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string Trim(const std::string& text)
{
    const char* ws = " \t\n\v\f\r";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(ws) - first + 1);
}

// A Windows path with "." and ".." folded and no trailing backslash, lower case: the key
// under which the oracle compares paths.
std::string PathKey(const std::string& path, unsigned codePage)
{
    std::vector<std::string> kept;
    for (const std::string& part : SplitAt(path, '\\', codePage)) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (kept.size() > 1) {
                kept.pop_back();
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string key;
    for (const std::string& part : kept) {
        key += (key.empty() ? "" : "\\") + part;
    }
    return Lower(key);
}

// The lines up to the end-of-file byte 0x1A, which ends a text file for every reader.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\x1A') {
            break;
        }
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

// ---- snapshots ----

struct Snapshot {
    std::map<std::string, std::string> files;  // path key -> "D" for a folder, "F" + content
    std::map<std::string, std::string> keys;   // lower full key path -> as written
    std::map<std::string, std::string> values; // lower key path + LF + lower name -> type:data
                                               // (a bar may be a trail byte of a name)
};

Snapshot TakeSnapshot(const TestMachine& machine, unsigned codePage)
{
    Snapshot snap;
    const std::filesystem::path driveC = machine.machine().drivePath('C');
    for (auto it = std::filesystem::recursive_directory_iterator(driveC);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string key = PathKey(machine.windowsPath(it->path()), codePage);
        if (it->is_directory() && !it->is_symlink()) {
            snap.files[key] = "D";
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            snap.files[key] = "F" + content.str();
        }
    }
    machine::RegistryStore& store = machine.machine().registry();
    std::vector<machine::KeyId> pending;
    for (int root = 0; root <= static_cast<int>(machine::RegistryRoot::CurrentConfig); ++root) {
        if (root != static_cast<int>(machine::RegistryRoot::PerformanceData)) {
            pending.push_back(machine::RegistryStore::rootKey(static_cast<machine::RegistryRoot>(root)));
        }
    }
    while (!pending.empty()) {
        const machine::KeyId key = pending.back();
        pending.pop_back();
        // The store keeps UTF-8; manifests speak the machine's ANSI code page.
        const std::string path = machine::utf8ToAnsi(codePage, *store.keyPath(key));
        snap.keys[Lower(path)] = path;
        const auto values = store.values(key);  // kept: the loop must not outlive the result
        for (const machine::RegistryValue& value : *values) {
            snap.values[Lower(path) + "\n" + Lower(machine::utf8ToAnsi(codePage, value.name))] = std::to_string(value.type) + ":" + value.data;
        }
        const auto subkeys = store.subkeys(key);
        for (const std::string& name : *subkeys) {
            pending.push_back(*store.openKey(key, name));
        }
    }
    return snap;
}

// ---- random products and manifests ----

struct Product {
    std::string installFolder;  // C:\Program Files\<company>\<name>
    std::string groupName;
    std::vector<std::string> files;    // inside the install folder
    std::vector<std::string> folders;  // inside the install folder, deepest last
    std::vector<std::string> outside;  // files elsewhere that must stay unless listed
    std::vector<std::string> shortcutNames;
    std::string registryKey;           // Software\<company>\<name>
    std::vector<std::string> valueNames;
};

class Generator {
public:
    Generator(unsigned seed, unsigned codePage) : m_random(seed), m_codePage(codePage) {}

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))]; }

    // A name of letters, now and then with a double-byte character whose trail byte is a
    // backslash or a bar on a code page 932 machine.
    std::string Name(const char* stem)
    {
        std::string name = stem + std::to_string(Below(1000));
        if (m_codePage == 932 && Chance(40)) {
            name += Pick<std::string>({"\x83\x5c", "\x83\x7c", "\x95\x5c", "\x83\x41"});
        }
        return name;
    }

    std::string LongText(int length)
    {
        std::string text;
        while (static_cast<int>(text.size()) < length) {
            text += static_cast<char>('a' + Below(26));
        }
        return text;
    }

    Product MakeProduct()
    {
        Product p;
        const std::string company = Name("Co");
        const std::string name = Name("Prod");
        p.installFolder = "C:\\Program Files\\" + company + "\\" + name;
        p.groupName = Chance(80) ? name : Name("Group");
        p.folders.push_back(p.installFolder);
        for (int i = Below(4); i >= 0; --i) {
            p.folders.push_back(Pick(p.folders) + "\\" + Name("sub"));
        }
        for (int i = 2 + Below(8); i > 0; --i) {
            p.files.push_back(Pick(p.folders) + "\\" + Name("file") + ".dat");
        }
        // Neighbours that only look alike must stay: a sibling whose name starts the same, the
        // company's other product, and a folder outside Program Files.
        p.outside = {p.installFolder + "2\\keep.dat", "C:\\Program Files\\" + company + "\\Other\\keep.dat",
                     "C:\\Data\\" + Name("doc") + ".txt"};
        for (int i = 1 + Below(3); i > 0; --i) {
            p.shortcutNames.push_back(Name("Link"));
        }
        p.registryKey = "Software\\" + company + "\\" + name;
        for (int i = 1 + Below(3); i > 0; --i) {
            p.valueNames.push_back(Name("Value"));
        }
        return p;
    }

    // Now and then a line damaged at a random place: a NUL byte (a C string would end there,
    // at an ancestor of what the line names), a lone CR, the end-of-file byte, an overlong
    // tail, or on code page 932 a lead byte without a valid trail byte.
    std::string Damaged(std::string line)
    {
        if (!Chance(15)) {
            return line;
        }
        if (Chance(15)) {
            return line + "\\" + LongText(Pick<int>({1000, 70000}));
        }
        std::vector<std::string> damage = {std::string(1, '\0'), "\r", "\x1A"};
        if (m_codePage == 932) {
            damage.insert(damage.end(), {"\x81", "\x81\x7F", "\xFD", "\x83\x5C\x83"});
        }
        // Right before a backslash the text in front names an ancestor of what the line names:
        // where a cut would widen a deletion most.
        std::vector<int> separators;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\') {
                separators.push_back(static_cast<int>(i));
            }
        }
        const int at = !separators.empty() && Chance(60) ? Pick(separators) : Below(static_cast<int>(line.size()) + 1);
        return line.insert(static_cast<std::size_t>(at), Pick(damage));
    }

    std::string FileLine(const Product& p)
    {
        switch (Below(10)) {
        case 0: return Pick(p.folders) + "\\";
        case 1: return Pick(p.outside);
        case 2: {  // a detour through "..": names a file, inside or out
            const std::string& file = Pick(p.files);
            const auto cut = file.rfind('\\');
            return file.substr(0, cut) + "\\" + Name("x") + "\\..\\" + file.substr(cut + 1);
        }
        case 3: return p.installFolder + "\\..\\..\\" + Name("gone") + ".dat";
        case 4: return "";
        case 5: return p.installFolder + "\\" + LongText(Pick<int>({250, 300, 10000}));
        case 6: return Pick(p.files) + std::string(1, '\0') + "\\..\\" + Name("x") + ".dat";
        default: return Pick(p.files);
        }
    }

    std::string ShortcutLine(const Product& p)
    {
        static const std::vector<std::string> locations = {"Desktop", "Program Group", "Quick Launch",
                                                           "Start Menu", "Nowhere", ""};
        switch (Below(8)) {
        case 0: return Pick(p.shortcutNames);  // no bar
        case 1: return "";
        case 2: return Pick(locations) + "|..\\..\\" + Pick(p.shortcutNames);
        case 3: return "Desktop|" + LongText(Pick<int>({240, 260, 10000}));
        default: return Pick(locations) + "|" + Pick(p.shortcutNames);
        }
    }

    std::string RegistryLine(const Product& p)
    {
        static const std::vector<std::string> roots = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                                       "HKCU", "hkey_current_user", ""};
        const std::string root = Pick(roots);
        switch (Below(8)) {
        case 0: return root + "|" + p.registryKey + "||";
        case 1: return root + "| " + p.registryKey + "\\" + Name("sub") + " |";
        case 2: return root + "|||";  // a root as a whole: never deleted
        case 3: return root + "|" + p.registryKey + "\\..\\Other|" + Pick(p.valueNames) + "|";
        case 4: return "";
        case 5: return root + "|" + p.registryKey + "|" + LongText(Pick<int>({259, 260, 10000})) + "|";
        default: return root + "|" + p.registryKey + "|" + Pick(p.valueNames) + "|row text";
        }
    }

    std::string MakeManifest(const Product& p)
    {
        std::vector<std::string> lines = {Name("Product"), p.installFolder, "1.0", Name("Company"),
                                          "%ProductName% - Uninstall", "http://example.invalid/thanks.html"};
        if (Chance(15)) {
            lines[1] = p.installFolder + "\\..\\" + Name("elsewhere");
        }
        const auto section = [&](const char* open, const char* close, auto line) {
            if (Chance(85)) {
                lines.push_back(open);
            }
            for (int i = Below(10); i >= 0; --i) {
                lines.push_back(Damaged((this->*line)(p)));
                if (Chance(8)) {
                    lines.push_back(open);  // repeated marker
                }
            }
            if (Chance(85)) {
                lines.push_back(close);
            }
        };
        section("[files]", "[/files]", &Generator::FileLine);
        section("[shrt]", "[/shrt]", &Generator::ShortcutLine);
        section("[regst]", "[/regst]", &Generator::RegistryLine);
        lines[1] = Damaged(lines[1]);
        lines.push_back(Damaged(p.groupName + (Chance(30) ? "  " : "")));

        const std::string eol = Chance(50) ? "\r\n" : "\n";
        std::string text;
        for (const std::string& line : lines) {
            text += line + eol;
        }
        if (Chance(20)) {
            text.resize(static_cast<std::size_t>(Below(static_cast<int>(text.size()) + 1)));  // truncated
        }
        return text;
    }

private:
    std::mt19937 m_random;
    unsigned m_codePage;
};

// ---- the property ----

template <typename Base>
class RemovalScope : public Base, public ::testing::WithParamInterface<int> {
protected:
    unsigned CodePage() const { return this->m_machine.machine().config().codePage; }

    void LayOut(const Product& p)
    {
        for (const std::string& folder : p.folders) {
            this->m_machine.makeFolder(folder);
        }
        for (const std::string& file : p.files) {
            this->m_machine.writeFile(file, "product file");
        }
        for (const std::string& file : p.outside) {
            this->m_machine.writeFile(file, "not the product's");
        }
        const std::string programs = SpecialFolder(CSIDL_PROGRAMS);
        m_shortcutFolders = {SpecialFolder(CSIDL_DESKTOPDIRECTORY), programs + "\\" + p.groupName,
                             SpecialFolder(CSIDL_APPDATA) + "\\Microsoft\\Internet Explorer\\Quick Launch",
                             SpecialFolder(CSIDL_STARTMENU), programs};
        for (const std::string& folder : m_shortcutFolders) {
            for (const std::string& name : p.shortcutNames) {
                this->m_machine.writeFile(folder + "\\" + name + ".lnk", "link");
            }
        }
        for (HKEY hRoot : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            for (const std::string& value : p.valueNames) {
                this->SetValue(hRoot, p.registryKey.c_str(), value.c_str());
                this->SetValue(hRoot, (p.registryKey + "\\Settings").c_str(), value.c_str());
                this->SetValue(hRoot, (p.registryKey + "2").c_str(), value.c_str());
            }
        }
        this->m_machine.writeFile(this->m_strStaging + "leftover.tmp", "staging");
    }

    // Why a path may have gone: named by a line (as a file, a folder or a shortcut), a folder
    // of one of the two chains, or inside the staging folder.
    bool MayHaveGone(const std::string& key, const std::vector<std::string>& lines) const
    {
        const unsigned cp = CodePage();
        const std::string staging = PathKey(this->m_strStaging, cp);
        if (key.rfind(staging, 0) == 0) {
            return true;
        }
        const std::string programs = PathKey(SpecialFolder(CSIDL_PROGRAMS), cp);
        const std::string installChain = lines.size() > 1 ? PathKey(lines[1], cp) : "";
        for (const std::string& line : lines) {
            if (PathKey(line, cp) == key) {
                return true;
            }
            const std::string group = PathKey(programs + "\\" + Trim(line), cp);
            for (const std::string& chainEnd : {installChain, group}) {
                if (chainEnd.rfind(key, 0) == 0 && (chainEnd.size() == key.size() || chainEnd[key.size()] == '\\')) {
                    return true;
                }
            }
            const std::vector<std::string> fields = SplitAt(line, '|', cp);
            if (fields.size() >= 2) {
                std::string name = line.substr(fields[0].size() + 1);
                for (const std::string& folder : m_shortcutFolders) {
                    if (PathKey(folder + "\\" + name + ".lnk", cp) == key) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // A line "root|key|value|...": the key (and all below it) when the value is empty, else
    // that one value; roots by their full names only.
    bool MayHaveGoneFromRegistry(const std::string& keyPath, const std::string* pValue,
                                 const std::vector<std::string>& lines) const
    {
        for (const std::string& line : lines) {
            const std::vector<std::string> fields = SplitAt(line, '|', CodePage());
            if (fields.size() < 2 || Trim(fields[1]).empty()) {
                continue;
            }
            const std::string named = Lower(fields[0] + "\\" + Trim(fields[1]));
            // Without a third bar the value name is empty and the whole key goes.
            const std::string valueName = fields.size() >= 4 ? Lower(Trim(fields[2])) : "";
            const bool bUnder = keyPath == named || keyPath.rfind(named + "\\", 0) == 0;
            if (valueName.empty() && bUnder) {
                return true;
            }
            if (pValue != nullptr && keyPath == named && *pValue == valueName) {
                return true;
            }
        }
        return false;
    }

    void CheckOneRun()
    {
        const unsigned seed = kBaseSeed * 7919u + static_cast<unsigned>(this->GetParam());
        SCOPED_TRACE("seed " + std::to_string(seed) + " (VANTREL_PROPERTY_SEED=" + std::to_string(kBaseSeed) +
                     ", case " + std::to_string(this->GetParam()) + ")");
        Generator gen(seed, CodePage());
        const Product product = gen.MakeProduct();
        LayOut(product);
        const std::string manifest = gen.MakeManifest(product);
        this->WriteManifest(manifest);
        const std::vector<std::string> lines = Lines(manifest);

        const Snapshot before = TakeSnapshot(this->m_machine, CodePage());
        this->RunRemoval([](afx::testing::Driver& d, CDrivableVantrelDlg&) { EXPECT_TRUE(d.Click(IDC_FINISH)); });
        const Snapshot after = TakeSnapshot(this->m_machine, CodePage());

        for (const auto& [key, content] : before.files) {
            const auto found = after.files.find(key);
            if (found == after.files.end()) {
                EXPECT_TRUE(MayHaveGone(key, lines)) << "removed but not listed: " << key << "\nmanifest:\n" << manifest;
            } else {
                EXPECT_EQ(found->second, content) << "changed: " << key;
            }
        }
        for (const auto& [key, content] : after.files) {
            EXPECT_TRUE(before.files.count(key)) << "appeared: " << key;
        }
        for (const auto& [key, written] : before.keys) {
            if (!after.keys.count(key)) {
                EXPECT_TRUE(MayHaveGoneFromRegistry(key, nullptr, lines))
                    << "key removed but not listed: " << written << "\nmanifest:\n" << manifest;
            }
        }
        for (const auto& [id, data] : before.values) {
            const auto bar = id.rfind('\n');
            const std::string keyPath = id.substr(0, bar);
            const std::string valueName = id.substr(bar + 1);
            const auto found = after.values.find(id);
            if (found == after.values.end()) {
                EXPECT_TRUE(MayHaveGoneFromRegistry(keyPath, &valueName, lines))
                    << "value removed but not listed: " << id << "\nmanifest:\n" << manifest;
            } else {
                EXPECT_EQ(found->second, data) << "value changed: " << id;
            }
        }
        for (const auto& [key, written] : after.keys) {
            EXPECT_TRUE(before.keys.count(key)) << "key appeared: " << written;
        }
        for (const auto& [id, data] : after.values) {
            EXPECT_TRUE(before.values.count(id)) << "value appeared: " << id;
        }
    }

    std::vector<std::string> m_shortcutFolders;
};

using RemovalScopeCp1252 = RemovalScope<RemovalRunFixture>;
using RemovalScopeCp932 = RemovalScope<RemovalRunFixture932>;

TEST_P(RemovalScopeCp1252, OnlyListedItemsAndEmptyChainFoldersDisappear)
{
    CheckOneRun();
}

TEST_P(RemovalScopeCp932, OnlyListedItemsAndEmptyChainFoldersDisappear)
{
    CheckOneRun();
}

INSTANTIATE_TEST_SUITE_P(RandomManifests, RemovalScopeCp1252, ::testing::Range(0, kIterations));
INSTANTIATE_TEST_SUITE_P(RandomManifests, RemovalScopeCp932, ::testing::Range(1000, 1000 + kIterations));

}  // namespace
