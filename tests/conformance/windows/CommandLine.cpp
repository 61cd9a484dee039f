/*
 * Builds the two strings CreateProcessA takes. QuotedArgument and CommandLineFor quote each
 * argument so the child's C run-time parser recovers it unchanged. EnvironmentBlockWith copies
 * this process's ANSI environment, dropping any variable that `env` sets and appending those
 * instead.
 */
#include "CommandLine.h"

#include <windows.h>

#include <cstring>

// An argument is left bare only if it is non-empty and holds no space, tab or quote, so "" still
// counts as an argument. Backslashes stay literal except before a quote, where they are doubled
// and one more is added; trailing ones are doubled before the closing quote. So `say "hi"` becomes
// "say \"hi\"", and `C:\my dir\` becomes "C:\my dir\\".
std::string QuotedArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
        return arg;
    }
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            out.append(backslashes + 1, '\\');
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, '\\');
    return out + "\"";
}

std::string CommandLineFor(const std::string& program, const std::vector<std::string>& args)
{
    std::string commandLine = QuotedArgument(program);
    for (const std::string& arg : args) {
        commandLine += " " + QuotedArgument(arg);
    }
    return commandLine;
}

std::string EnvironmentBlockWith(const std::vector<std::pair<std::string, std::string>>& env)
{
    std::string block;
    LPCH strings = GetEnvironmentStringsA();
    // Names compare case-insensitively, up to and including the '=', as Windows environment names
    // do. The final extra null ends the block.
    for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
        std::string_view text = entry;
        bool replaced = false;
        for (const auto& [name, value] : env) {
            replaced = replaced || _strnicmp(text.data(), (name + "=").c_str(), name.size() + 1) == 0;
        }
        if (!replaced) {
            block.append(text).push_back('\0');
        }
    }
    FreeEnvironmentStringsA(strings);
    for (const auto& [name, value] : env) {
        block.append(name + "=" + value).push_back('\0');
    }
    block.push_back('\0');
    return block;
}
