// The removal run's actions decided, not done: each says what it would do on this machine and
// records it, and what it would remove is remembered in memory so that later decisions (a
// folder empty once its files are gone, a value under a key already gone) come out as in the
// real run. Only reading calls reach the machine.
#pragma once

#include "RemovalActions.h"

#include "machine/Machine.h"

#include <set>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct PlannedAction {
    std::string action;  // "delete file", "remove folder", "delete shortcut", "find",
                         // "delete registry key", "delete registry value"
    std::string target;  // the path or key as the run names it
    std::string value;   // the value's name, for "delete registry value"
    std::string outcome; // "deleted", "not found", "kept, not empty", "refused, ..." or "absent"
    bool removes() const { return outcome == "deleted"; }
};

class CPlannedActions : public IRemovalActions {
public:
    // pszManifestPath: the manifest the preview reads. The preview holds it open while it
    // reads, as the wizard holds its staged copy; the copy in the install folder, which a
    // manifest lists, is not held in a real run, so its open never counts as "in use".
    CPlannedActions(const machine::Machine& machine, LPCSTR pszManifestPath);

    // In the order the run would take them.
    const std::vector<PlannedAction>& Actions() const { return m_actions; }

    BOOL Exists(LPCSTR pszPath) override;
    DWORD GetAttributes(LPCSTR pszPath) override;
    BOOL IsEmptyFolder(const CString& strFolder) override;
    BOOL SetAttributes(LPCSTR pszPath, DWORD dwAttributes) override;
    BOOL RemoveFile(LPCSTR pszPath) override;
    BOOL RemoveFolder(LPCSTR pszPath) override;
    BOOL RemoveShortcut(LPCSTR pszPath) override;
    LSTATUS RemoveRegistryValue(HKEY hRoot, const CString& subkey, const CString& valueName) override;
    LSTATUS RemoveRegistryKey(HKEY hRoot, const CString& subkey) override;

private:
    // The host path a name stands for; empty when it cannot be resolved.
    std::string HostOf(LPCSTR pszPath) const;
    bool IsGone(const std::string& host) const;
    // Why deleting the file would fail, empty when it would go.
    std::string FileRefusal(LPCSTR pszPath);
    BOOL DecideFile(const char* pszAction, LPCSTR pszPath);
    bool IsKeyGone(HKEY hRoot, const std::string& key) const;
    void Record(std::string action, std::string target, std::string outcome, std::string value = {});

    const machine::Machine& m_machine;
    const std::string m_manifestHost;
    std::vector<PlannedAction> m_actions;
    std::set<std::string> m_goneHost;               // host paths the run would have removed
    std::map<std::string, DWORD> m_attributes;      // attributes the run would have set
    std::set<std::pair<HKEY, std::string>> m_goneKeys; // lowercase key paths
    std::set<std::pair<HKEY, std::string>> m_goneValues; // key path + '\n' + value name
};
