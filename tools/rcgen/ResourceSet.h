// A program's resources as its res/ table registers them, gathered for the resource script.
#pragma once

#include "afx/core/Resources.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rcgen {

struct ResourceSet {
    std::map<int, afx::DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    std::map<int, std::vector<unsigned char>> icons;    // .ico files, every size in one
    std::map<int, std::vector<unsigned char>> bitmaps;  // .bmp files
    std::string manifest;
    afx::VersionInfo version;
};

// What the res/ table linked into this program registered before main().
const ResourceSet& CollectedResources();

}  // namespace rcgen
