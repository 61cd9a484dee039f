// A scratch place for one conformance case, alike on both targets: a folder for files and a
// registry key below HKEY_CURRENT_USER, both new at the start and gone at the end. On Linux it
// is a fresh machine; on Windows a folder under the temporary folder and a key under Software.
//
// Cases name what they touch relative to it (`path("Dir\\File.txt")`, `key("Tree\\A")`), so
// the same case runs on both targets.
#pragma once

#include "support/ChildProcess.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The Windows path of `relative` inside the scratch folder; the folder itself for "".
    std::string path(std::string_view relative = {}) const;
    // For tables that mix names in the scratch folder with fixed paths: a text that starts with
    // a drive ("C:\\", "Q:x") or is empty stays as it is; any other is path(text).
    std::string resolve(std::string_view text) const
    {
        const bool fixed = text.empty() || (text.size() >= 2 && text[1] == ':');
        return fixed ? std::string(text) : path(text);
    }
    // The subkey of HKEY_CURRENT_USER for `relative` inside the scratch key; the key itself for "".
    std::string key(std::string_view relative = {}) const;

    // A name for a place outside the scratch folder and key (a file type's class key, say) that
    // no other case uses: `base` itself on a fresh machine, with this scratch's suffix on Windows.
    // The case removes what it makes there.
    std::string unique(std::string_view base) const;

    // Set-up and checks by means other than the calls under test; they fail the running test on
    // error. Names are relative to the scratch folder; parents are made as needed.
    void writeFile(std::string_view relative, std::string_view content = {}) const;
    void makeFolder(std::string_view relative) const;
    std::string readFile(std::string_view relative) const;
    bool exists(std::string_view relative) const;

    // Copies this test program to `relative`, ready to be started as a program of its own.
    void copyTestProgram(std::string_view relative) const;
    // Starts this test program (or its copy at `relative`) in helper role `role`.
    ChildProcess startHelper(const std::string& role, const std::vector<std::string>& args = {},
                             std::string_view relative = {}) const;

private:
    struct Place;
    std::unique_ptr<Place> m_place;
};

// In a helper started as a program: join the platform as a program does at its start.
void startAsProgram();
// In a helper: block until the test closes our input.
inline void waitForEndOfInput()
{
    while (std::fgetc(stdin) != EOF) {
    }
}
