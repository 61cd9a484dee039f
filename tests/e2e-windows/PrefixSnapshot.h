// What a Wine prefix holds, taken from inside it: every folder and file of a drive (kind,
// attributes, size and a digest of the content) and every key and value of the registry, in
// the 64-bit view, where the 32-bit view's keys show below Wow6432Node. Two snapshots compare
// as maps; the differences read as lines a person can check.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

// Entry name (a path, a key, or a key and "|" and a value name) to what it is.
using Snapshot = std::map<std::string, std::string>;

// Every entry under `root` (such as "C:"), by full path.
Snapshot SnapshotDrive(const std::string& root);

// How SnapshotDrive describes one file or folder, or "" when it is not there.
std::string DescribeEntry(const std::string& path);

// Every key and value under HKEY_LOCAL_MACHINE and HKEY_USERS (which holds the current user's
// keys).
Snapshot SnapshotRegistry();

// Every key and value under one key, named from `name` (such as "HKCU\Software\Tool").
Snapshot SnapshotKey(HKEY root, const std::string& subkey, const std::string& name);

// "gone: X", "new: X = ...", "changed: X: ... -> ..." for every entry that differs.
std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& actual);
