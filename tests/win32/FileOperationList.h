// The path lists of SHFileOperationA, as the shell reads them: each path with its zero, then
// one more zero.
#pragma once

#include <string>
#include <vector>

inline std::string fileOperationList(const std::vector<std::string>& paths)
{
    std::string out;
    for (const std::string& path : paths) {
        out += path;
        out += '\0';
    }
    out += '\0';
    return out;
}
