/*
 * Keeps the machine's registry.db in a write transaction so other writers wait. Open rolls the
 * transaction back, and the destructor calls Open before closing the connection.
 */
#include "RegistryWriteGate.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

RegistryWriteGate::RegistryWriteGate(const std::filesystem::path& machineRoot)
{
    const std::filesystem::path store = machineRoot / "registry.db";
    // Without SQLITE_OPEN_CREATE, a missing store fails here instead of being created empty.
    if (sqlite3_open_v2(store.c_str(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << store << ": " << sqlite3_errmsg(m_pDb);
        return;
    }
    // A write transaction of our own: every other writer waits until it ends.
    m_bClosed = sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    EXPECT_TRUE(m_bClosed) << sqlite3_errmsg(m_pDb);
}

RegistryWriteGate::~RegistryWriteGate()
{
    Open();
    sqlite3_close_v2(m_pDb);
}

void RegistryWriteGate::Open()
{
    if (m_bClosed) {
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        m_bClosed = false;
    }
}
