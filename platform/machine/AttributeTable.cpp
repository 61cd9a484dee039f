/*
 * Keeps DOS attribute bits for host files in a SQLite table keyed by the file's device and inode,
 * with the host path stored alongside. Every public call takes the mutex first and then lets
 * ensureOpen open the database and create the table on first use. get and forget return early when
 * no database file exists yet, so only set ever creates one. Failures in get read as no attributes
 * and failures in forget are dropped, while set reports them.
 */
#include "machine/AttributeTable.h"

#include "machine/Database.h"

namespace machine {

AttributeTable::AttributeTable(std::filesystem::path file) : m_file(std::move(file)) {}

AttributeTable::~AttributeTable() = default;

// The caller holds m_mutex. The connection is kept only after the table exists, so a failed CREATE
// leaves m_db empty and the next call tries again.
Status AttributeTable::ensureOpen()
{
    if (m_db) {
        return success();
    }
    auto db = Database::open(m_file);
    if (!db) {
        return db.error();
    }
    if (auto rc = (*db)->exec("CREATE TABLE IF NOT EXISTS attributes(device INTEGER, inode INTEGER, path TEXT,"
                              " attributes INTEGER, PRIMARY KEY(device, inode))");
        !rc) {
        return rc;
    }
    m_db = std::move(*db);
    return success();
}

std::optional<std::uint32_t> AttributeTable::get(const struct stat& st)
{
    std::lock_guard lock(m_mutex);
    // A machine that never needed the table has no file; nothing to read then.
    if (!m_db && !std::filesystem::exists(m_file)) {
        return std::nullopt;
    }
    if (!ensureOpen()) {
        return std::nullopt;
    }
    auto query = m_db->prepare("SELECT attributes FROM attributes WHERE device = ? AND inode = ?");
    if (!query) {
        return std::nullopt;
    }
    // Device and inode together identify the file, so a rename within one file system keeps its
    // row; both are widened to 64 bits for SQLite.
    query->bind(1, static_cast<std::int64_t>(st.st_dev)).bind(2, static_cast<std::int64_t>(st.st_ino));
    auto row = query->step();
    if (!row || !*row) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(query->columnInt(0));
}

Status AttributeTable::set(const struct stat& st, const std::string& hostPath, std::uint32_t attributes)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = ensureOpen(); !rc) {
        return rc;
    }
    // REPLACE overwrites the row with the same device and inode, so a reused inode takes the new
    // path and attributes.
    auto insert = m_db->prepare("INSERT OR REPLACE INTO attributes VALUES (?, ?, ?, ?)");
    if (!insert) {
        return insert.error();
    }
    insert->bind(1, static_cast<std::int64_t>(st.st_dev))
        .bind(2, static_cast<std::int64_t>(st.st_ino))
        .bind(3, hostPath)
        .bind(4, static_cast<std::int64_t>(attributes));
    return insert->run();
}

void AttributeTable::forget(const struct stat& st)
{
    std::lock_guard lock(m_mutex);
    if (!m_db && !std::filesystem::exists(m_file)) {
        return;
    }
    if (!ensureOpen()) {
        return;
    }
    if (auto remove = m_db->prepare("DELETE FROM attributes WHERE device = ? AND inode = ?")) {
        remove->bind(1, static_cast<std::int64_t>(st.st_dev)).bind(2, static_cast<std::int64_t>(st.st_ino));
        (void)remove->run();
    }
}

} // namespace machine
