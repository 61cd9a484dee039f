// Holds the machine's registry store for writing, so that the removal worker stops at its
// first registry deletion (the store waits for a writer to finish) until the gate opens. The
// page meanwhile stays in its running state: a test can look at it, press keys and close
// boxes at a moment that does not depend on timing.
#pragma once

#include <filesystem>

struct sqlite3;

class RegistryWriteGate {
public:
    explicit RegistryWriteGate(const std::filesystem::path& machineRoot);
    ~RegistryWriteGate();
    RegistryWriteGate(const RegistryWriteGate&) = delete;
    RegistryWriteGate& operator=(const RegistryWriteGate&) = delete;

    bool IsClosed() const { return m_bClosed; }
    void Open();

private:
    sqlite3* m_pDb = nullptr;
    bool m_bClosed = false;
};
