// The sample product, installed into a Wine prefix as its installer would leave it: the
// files of its manifest with the kit beside them, real shell links in the user's shell
// folders, and its registry entries imported with the system's registry tool, the machine's
// keys (HKLM) in the 32-bit view, where a 32-bit installer writes them.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SampleManifest {
    std::string productName;
    std::string installFolder;
    std::string followUpTarget;
    std::string programGroup;
    std::vector<std::string> files;                               // a folder ends with "\"
    std::vector<std::pair<std::string, std::string>> shortcuts;   // location keyword, name
    std::vector<std::string> registry;                            // root|subkey|value|...

    static SampleManifest Read(const std::string& path);
};

// A folder of the user's shell folders as the registry names it ("Desktop", "Programs",
// "AppData", "Start Menu"), or "" when it names none.
std::string ShellFolder(const std::string& valueName);

// Where the shortcut of a manifest entry lies, or "" for a keyword that names no place.
std::string ShortcutPath(const SampleManifest& manifest, const std::string& location, const std::string& name);

// The staging folder, %TEMP%\$ddinstall, without a trailing backslash.
std::string StagingFolder();

// Deletes a file, or a folder with everything in it, whatever its attributes.
void RemoveTree(const std::string& path);

// A text as a .reg file writes it between quotes, backslashes and quotes escaped.
std::string RegFileString(const std::string& text);

// Writes a .reg file and imports it with reg.exe, in the 32-bit view when asked; false when
// the tool reported a failure.
bool ImportRegistry(const std::string& regFileText, bool view32);

// Installs the product; every step that fails is a test failure.
void InstallSampleProduct(const SampleManifest& manifest, const std::string& manifestFile, const std::string& kitFolder);

// Takes away whatever an earlier run of these tests left of the product, so that each run
// starts from the same prefix.
void RemoveSampleProductLeftovers(const SampleManifest& manifest);
