// The side table for DOS attributes on file systems that refuse user extended attributes, so
// hidden, system and archive are never silently lost. Rows are keyed by device and inode and
// dropped when the machine deletes the file; opened only when first needed. Thread-safe.
#pragma once

#include "machine/Error.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace machine {

class Database;

class AttributeTable {
public:
    explicit AttributeTable(std::filesystem::path file);
    ~AttributeTable();

    std::optional<std::uint32_t> get(const struct stat& st);
    Status set(const struct stat& st, const std::string& hostPath, std::uint32_t attributes);
    void forget(const struct stat& st);

private:
    Status ensureOpen();

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::unique_ptr<Database> m_db;
};

} // namespace machine
