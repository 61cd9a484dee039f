/*
 * Reads, writes and checks machine.conf, a text file of key=value lines. load() starts from the
 * struct's defaults, overlays each key it recognises, then runs validate(). save() writes all five
 * keys to a temporary file named after this process and renames it over the target. validate() is
 * also called by Machine::create before anything is written to disk.
 */
#include "machine/MachineConfig.h"

#include "machine/CodePage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace machine {

namespace {

// Strips spaces, tabs and carriage returns, so files with CRLF line ends read the same. An
// all-blank line gives an empty string.
std::string trim(std::string_view text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

// Base 0 lets "0x0409" be read as hex and "1252" as decimal. The whole text must be consumed, so
// "12a" fails. stoul throws on text with no digits or on overflow, and that is caught here. The
// explicit limit matters where unsigned long is wider than 32 bits.
Result<unsigned> parseNumber(const std::string& text, const std::string& key)
{
    try {
        size_t used = 0;
        unsigned long value = std::stoul(text, &used, 0);
        if (used == text.size() && value <= 0xFFFFFFFFul) {
            return static_cast<unsigned>(value);
        }
    } catch (const std::exception&) {
    }
    return Error(EINVAL, "machine.conf: " + key + " is not a number: " + text);
}

} // namespace

Result<MachineConfig> MachineConfig::load(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in) {
        return Error::fromErrno("cannot read " + file.string());
    }
    MachineConfig config;
    std::string line;
    // Unknown keys are skipped. When a key appears twice, the later line wins.
    while (std::getline(in, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        size_t eq = text.find('=');
        // A non-comment line without '=' stops the load instead of being skipped.
        if (eq == std::string::npos) {
            return Error(EINVAL, "machine.conf: line without '=': " + text);
        }
        std::string key = trim(text.substr(0, eq));
        std::string value = trim(text.substr(eq + 1));
        if (key == "user") {
            config.userName = value;
        } else if (key == "computer") {
            config.computerName = value;
        } else if (key == "attributes") {
            config.attributeStore = value;
        } else if (key == "codepage" || key == "language") {
            auto number = parseNumber(value, key);
            if (!number) {
                return number.error();
            }
            (key == "codepage" ? config.codePage : config.languageId) = *number;
        }
    }
    // Values read from the file go through the same checks as those passed to Machine::create.
    if (auto valid = config.validate(); !valid) {
        return valid.error();
    }
    return config;
}

Status MachineConfig::save(const std::filesystem::path& file) const
{
    std::ostringstream text;
    char language[16];
    // Written as hex, for example 1033 becomes "0x0409", which parseNumber reads back through base
    // 0.
    std::snprintf(language, sizeof language, "0x%04x", languageId);
    text << "# The simulated machine: user, computer name, ANSI code page, language id.\n"
         << "user=" << userName << "\n"
         << "computer=" << computerName << "\n"
         << "codepage=" << codePage << "\n"
         << "language=" << language << "\n"
         << "attributes=" << attributeStore << "\n";
    // A name of this process's own, so two processes creating one machine never share it.
    std::filesystem::path temp = file;
    // For example machine.conf.1234.tmp, in the same folder, so the rename stays on one file
    // system.
    temp += "." + std::to_string(::getpid()) + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text.str();
        if (!out.flush()) {
            return Error::fromErrno("cannot write " + temp.string());
        }
    }
    std::error_code ec;
    // On POSIX, the rename replaces the target in one step.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        return Error(ec.value(), "cannot replace " + file.string());
    }
    return success();
}

Status MachineConfig::validate() const
{
    // Converting "A" both ways must work and give "A" back, which catches code pages the
    // conversion layer cannot handle. The range check below then limits the list; for example 437
    // fails there even if it converts.
    if (!ansiToUtf8Strict(codePage, "A").ok() || utf8ToAnsi(codePage, "A") != "A") {
        return Error(EINVAL, "code page " + std::to_string(codePage) + " is not available");
    }
    if (codePage != 1252 && codePage != 932 && !(codePage >= 1250 && codePage <= 1258)) {
        return Error(EINVAL, "code page " + std::to_string(codePage) + " is not supported (1250-1258, 932)");
    }
    auto badName = [](const std::string& name) {
        // These characters cannot appear in a folder or computer name, since the user name becomes
        // a folder under drive_c/Users. A newline would also split the line-based file.
        return name.empty() || name.find_first_of("\\/:*?\"<>|\n") != std::string::npos;
    };
    if (badName(userName)) {
        return Error(EINVAL, "invalid user name: '" + userName + "'");
    }
    if (badName(computerName)) {
        return Error(EINVAL, "invalid computer name: '" + computerName + "'");
    }
    if (attributeStore != "auto" && attributeStore != "table") {
        return Error(EINVAL, "attributes must be auto or table, not '" + attributeStore + "'");
    }
    // The language id must be non-zero and fit in 16 bits.
    if (languageId == 0 || languageId > 0xFFFF) {
        return Error(EINVAL, "invalid language id");
    }
    return success();
}

} // namespace machine
