#include "ResourceScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rcgen {
namespace {

// The script's language, and the version block's: US English, text in UTF-16.
constexpr const char* kLanguage = "LANGUAGE 0x09, 0x01";
constexpr const char* kStringBlock = "040904B0";
constexpr const char* kTranslation = "0x0409, 1200";
// The font's character set when a template names none: DEFAULT_CHARSET.
constexpr int kDefaultCharset = 1;
// A version resource of a program: VOS_NT_WINDOWS32, VFT_APP.
constexpr const char* kFileOs = "0x40004";
constexpr const char* kFileType = "0x1";
// The resource type of application manifests, and the id the loader reads for a program.
constexpr int kManifestType = 24;
constexpr int kManifestId = 1;

std::string Hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

void WriteDialog(std::ostream& out, int id, const afx::DialogTemplate& dialog)
{
    out << id << " DIALOGEX " << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", " << dialog.cy << "\n";
    out << "STYLE " << Hex(dialog.style) << "\n";
    if (dialog.exStyle != 0) {
        out << "EXSTYLE " << Hex(dialog.exStyle) << "\n";
    }
    out << "CAPTION " << ScriptString(dialog.caption) << "\n";
    if (!dialog.fontFace.empty()) {
        out << "FONT " << dialog.fontPoints << ", " << ScriptString(dialog.fontFace) << ", 0, 0, " << kDefaultCharset
            << "\n";
    }
    out << "BEGIN\n";
    for (const afx::DialogControl& control : dialog.controls) {
        // A picture static names its image by number in place of a text.
        const std::string text = control.imageId != 0 ? std::to_string(control.imageId) : ScriptString(control.text);
        // The style is written whole, the absent bits said so: a control's style in a script
        // otherwise gains WS_CHILD | WS_VISIBLE, and hidden controls must stay hidden.
        const unsigned long absent = ~static_cast<unsigned long>(control.style) & 0xFFFFFFFFul;
        out << "    CONTROL " << text << ", " << control.id << ", " << ScriptString(control.className) << ", "
            << Hex(control.style) << " | NOT " << Hex(absent) << ", " << control.x << ", " << control.y << ", "
            << control.cx << ", " << control.cy << ", " << Hex(control.exStyle) << "\n";
    }
    out << "END\n\n";
}

void WriteStrings(std::ostream& out, const std::map<int, std::string>& strings)
{
    if (strings.empty()) {
        return;
    }
    out << "STRINGTABLE\nBEGIN\n";
    for (const auto& [id, text] : strings) {
        out << "    " << id << ", " << ScriptString(text) << "\n";
    }
    out << "END\n\n";
}

void WriteVersion(std::ostream& out, const afx::VersionInfo& version)
{
    out << "1 VERSIONINFO\n"
        << "FILEVERSION " << VersionNumbers(version.fileVersion) << "\n"
        << "PRODUCTVERSION " << VersionNumbers(version.productVersion) << "\n"
        << "FILEFLAGSMASK 0x3F\nFILEFLAGS 0x0\n"
        << "FILEOS " << kFileOs << "\nFILETYPE " << kFileType << "\nFILESUBTYPE 0x0\n"
        << "BEGIN\n    BLOCK \"StringFileInfo\"\n    BEGIN\n        BLOCK \"" << kStringBlock << "\"\n        BEGIN\n";
    const std::pair<const char*, const std::string*> values[] = {
        {"CompanyName", &version.companyName},
        {"FileDescription", &version.fileDescription},
        {"FileVersion", &version.fileVersion},
        {"InternalName", &version.internalName},
        {"LegalCopyright", &version.legalCopyright},
        {"OriginalFilename", &version.originalFilename},
        {"ProductName", &version.productName},
        {"ProductVersion", &version.productVersion},
    };
    for (const auto& [name, value] : values) {
        out << "            VALUE \"" << name << "\", " << ScriptString(*value) << "\n";
    }
    out << "        END\n    END\n    BLOCK \"VarFileInfo\"\n    BEGIN\n"
        << "        VALUE \"Translation\", " << kTranslation << "\n    END\nEND\n\n";
}

}  // namespace

std::string VersionNumbers(const std::string& dotted)
{
    std::string numbers[4] = {"0", "0", "0", "0"};
    std::istringstream parts(dotted);
    std::string part;
    for (int i = 0; std::getline(parts, part, '.'); ++i) {
        if (i == 4 || part.empty() || part.find_first_not_of("0123456789") != std::string::npos || std::stoul(part) > 0xFFFF) {
            throw std::invalid_argument("version \"" + dotted + "\" is not up to four numbers of 0 to 65535");
        }
        numbers[i] = part;
    }
    return numbers[0] + "," + numbers[1] + "," + numbers[2] + "," + numbers[3];
}

std::string ScriptString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

ResourceScript MakeResourceScript(const ResourceSet& resources, const std::string& baseName)
{
    ResourceScript script;
    std::ostringstream out;
    out << "// Generated from the program's resource table; do not edit.\n" << kLanguage << "\n\n";
    for (const auto& [id, dialog] : resources.dialogs) {
        WriteDialog(out, id, dialog);
    }
    WriteStrings(out, resources.strings);
    for (const auto& [id, bytes] : resources.icons) {
        const std::string name = baseName + "-icon-" + std::to_string(id) + ".ico";
        script.files[name] = bytes;
        out << id << " ICON " << ScriptString(name) << "\n";
    }
    for (const auto& [id, bytes] : resources.bitmaps) {
        const std::string name = baseName + "-bitmap-" + std::to_string(id) + ".bmp";
        script.files[name] = bytes;
        out << id << " BITMAP " << ScriptString(name) << "\n";
    }
    if (!resources.manifest.empty()) {
        const std::string name = baseName + ".manifest";
        script.files[name] = std::vector<unsigned char>(resources.manifest.begin(), resources.manifest.end());
        out << kManifestId << " " << kManifestType << " " << ScriptString(name) << "\n";
    }
    out << "\n";
    if (!resources.version.fileVersion.empty()) {
        WriteVersion(out, resources.version);
    }
    script.text = out.str();
    return script;
}

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace

void WriteResourceScript(const ResourceScript& script, const std::filesystem::path& folder, const std::string& baseName)
{
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : script.files) {
        WriteFile(folder / name, std::string(bytes.begin(), bytes.end()));
    }
    WriteFile(folder / (baseName + ".rc"), script.text);
}

}  // namespace rcgen
