// vantrel-rcgen-<program>: writes the program's resource table, linked into this tool, as a
// resource script with the icon, bitmap and manifest files it names.
//
//   vantrel-rcgen-<program> --out FOLDER --name BASENAME
//
// gives FOLDER/BASENAME.rc and its files beside it.
#include "ResourceScript.h"

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    std::string folder;
    std::string baseName;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) {
            folder = argv[i + 1];
        } else if (std::strcmp(argv[i], "--name") == 0) {
            baseName = argv[i + 1];
        }
    }
    if (folder.empty() || baseName.empty() || argc != 5) {
        std::cerr << "usage: " << argv[0] << " --out FOLDER --name BASENAME\n";
        return 2;
    }
    try {
        const rcgen::ResourceSet& resources = rcgen::CollectedResources();
        rcgen::WriteResourceScript(rcgen::MakeResourceScript(resources, baseName), folder, baseName);
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
