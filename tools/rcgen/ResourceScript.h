// A program's resources written as a resource script for the Windows resource compiler, and
// the files the script names beside it.
#pragma once

#include "ResourceSet.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rcgen {

// The binary files a script refers to, by file name (relative to the script's folder).
using ScriptFiles = std::map<std::string, std::vector<unsigned char>>;

struct ResourceScript {
    std::string text;
    ScriptFiles files;
};

// `baseName` prefixes the names of the files the script refers to ("Vantrel" gives
// "Vantrel-icon-128.ico").
ResourceScript MakeResourceScript(const ResourceSet& resources, const std::string& baseName);

// Writes <baseName>.rc and its files into `folder`.
void WriteResourceScript(const ResourceScript& script, const std::filesystem::path& folder,
                         const std::string& baseName);

// "4.6.0.1" as the four numbers of a version resource, "4,6,0,1"; missing parts are 0.
std::string VersionNumbers(const std::string& dotted);
// A string literal of the resource script: quotes doubled, backslashes and control bytes
// escaped, bytes outside ASCII as octal escapes.
std::string ScriptString(const std::string& text);

}  // namespace rcgen
