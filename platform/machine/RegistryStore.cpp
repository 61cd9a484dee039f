/*
 * Keeps registry keys and values in a SQLite database, reached through the Database wrapper. The
 * keys table holds the tree as (id, parent, name, folded) rows, with the seven roots at ids 1 to 7
 * under parent 0. The vals table holds each key's values, with a seq that fixes their enumeration
 * order. Names are matched by their foldCase form, while the stored name keeps the case it was
 * given. Every write goes through change(), which holds m_mutex and opens a database transaction
 * only at the outermost call, so nested writes and transaction() bodies commit once.
 */
#include "machine/RegistryStore.h"

#include "machine/CodePage.h"
#include "machine/Database.h"

#include <array>
#include <optional>
#include <sys/statvfs.h>

namespace machine {

namespace {

// Index i is the RegistryRoot value and i + 1 is that root's key id, as createSchema inserts them.
// rootName and parseRootName rely on both tables keeping the enum's order.
constexpr std::array<const char*, 7> kRootNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};
constexpr std::array<const char*, 7> kRootShortNames = {"HKCR", "HKCU", "HKLM", "HKU", "HKPD", "HKCC", "HKDD"};

// Registry paths separate with backslashes only ("/" is an ordinary character in a key name);
// empty parts from doubled or trailing backslashes are skipped.
std::vector<std::string_view> splitKeyPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('\\', begin);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > begin) {
            parts.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return parts;
}

// Reports a full disk only when statvfs succeeds on the file's directory and shows no free blocks
// for unprivileged use. open calls it only to explain a failure that has already happened.
bool diskIsFull(const std::filesystem::path& file)
{
    struct statvfs vfs = {};
    return ::statvfs(file.parent_path().c_str(), &vfs) == 0 && vfs.f_bavail == 0;
}

Error notFound(std::string_view what)
{
    return Error(ENOENT, std::string(what));
}

// Rows selected as (name, type, data, terminated).
RegistryValue valueOf(const Database::Statement& row)
{
    return RegistryValue{row.columnText(0), static_cast<std::uint32_t>(row.columnInt(1)), row.columnBlob(2), row.columnInt(3) != 0};
}

} // namespace

RegistryStore::RegistryStore(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

RegistryStore::~RegistryStore() = default;

Result<std::unique_ptr<RegistryStore>> RegistryStore::create(const std::filesystem::path& file)
{
    std::error_code ec;
    // An existing file is refused, and so is a path whose existence cannot be checked, so create
    // never opens an existing store.
    if (std::filesystem::exists(file, ec) || ec) {
        return Error(EEXIST, "the registry store " + file.string() + " is already there");
    }
    auto db = Database::open(file, Database::Mode::CreateOrOpen);
    if (!db) {
        return db.error();
    }
    std::unique_ptr<RegistryStore> store(new RegistryStore(std::move(*db)));
    // If the schema cannot be made, only the error is returned and the new store object is
    // discarded.
    if (auto schema = store->createSchema(); !schema) {
        return schema.error();
    }
    return store;
}

Result<std::unique_ptr<RegistryStore>> RegistryStore::open(const std::filesystem::path& file)
{
    const auto refuse = [&](int code, const std::string& why) {
        return Error(code, "the registry store " + file.string() + " " + why);
    };
    std::error_code ec;
    // A missing file is reported apart from one that cannot be read, and both keep the system
    // error code.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        return refuse(ec.value(), ec == std::errc::no_such_file_or_directory ? "is missing" : "cannot be read");
    }
    // An empty file holds no store, so it is refused with EIO instead of being handed to the
    // database.
    if (size == 0) {
        return refuse(EIO, "is empty");
    }
    // Opening needs a little room (the shared-memory index of the journal); on a full disk it
    // fails with an I/O error that says nothing about the store itself.
    const auto refuseFull = [&](const Error& error) {
        return refuse(ENOSPC, "cannot be used: the disk it lies on is full (" + error.context() + ")");
    };
    auto db = Database::open(file, Database::Mode::OpenExisting);
    if (!db) {
        if (diskIsFull(file)) {
            return refuseFull(db.error());
        }
        // Only a permission error is reported as such. Any other open failure is reported as a
        // damaged store, with EIO.
        const bool writable = db.error().code() != EACCES;
        return refuse(writable ? EIO : EACCES, (writable ? "is damaged (" : "cannot be used (") + db.error().context() + ")");
    }
    std::unique_ptr<RegistryStore> store(new RegistryStore(std::move(*db)));
    // Once open, the store must pass checkWhole and then gain the terminated column if it lacks
    // one. When either step fails on a full disk, the error is reported as ENOSPC instead.
    if (auto whole = store->checkWhole(file); !whole) {
        return diskIsFull(file) ? refuseFull(whole.error()) : whole.error();
    }
    if (auto upgraded = store->addTerminatedColumn(); !upgraded) {
        return diskIsFull(file) ? refuseFull(upgraded.error()) : upgraded.error();
    }
    return store;
}

Status RegistryStore::checkWhole(const std::filesystem::path& file)
{
    const auto damaged = [&](const std::string& why) {
        return Error(EIO, "the registry store " + file.string() + " is damaged: " + why);
    };
    std::string verdict;
    // quick_check returns a single row reading ok for a sound file, and otherwise one row per
    // problem; the rows are joined here with "; ".
    auto checked = m_db->forEach("PRAGMA quick_check", [](auto&) {}, [&](const auto& row) {
        verdict += (verdict.empty() ? "" : "; ") + row.columnText(0);
    });
    if (!checked) {
        return damaged(checked.error().context());
    }
    if (verdict != "ok") {
        return damaged(verdict);
    }
    std::int64_t roots = 0;
    // All seven roots must be present as parentless rows with ids 1 to 7. Fewer than seven is
    // reported as missing root keys.
    auto counted = m_db->forEach("SELECT COUNT(*) FROM keys WHERE parent = 0 AND id BETWEEN 1 AND 7", [](auto&) {},
                                 [&](const auto& row) { roots = row.columnInt(0); });
    if (!counted) {
        return damaged(counted.error().context());
    }
    // Reading one row from vals proves that the table exists and can be read.
    if (auto values = m_db->run("SELECT 1 FROM vals LIMIT 1", [](auto&) {}); !values) {
        return damaged(values.error().context());
    }
    if (roots != static_cast<std::int64_t>(kRootNames.size())) {
        return damaged("its root keys are missing");
    }
    return success();
}

Status RegistryStore::addTerminatedColumn()
{
    // Stores made before text kept its terminator's presence: every value had one.
    return change([&]() -> Status {
        bool hasTerminated = false;
        if (auto rc = m_db->forEach("PRAGMA table_info(vals)", [](auto&) {},
                                    [&](const auto& row) { hasTerminated = hasTerminated || row.columnText(1) == "terminated"; });
            !rc) {
            return rc;
        }
        // The new column defaults to 1, so every value already in the store reads as terminated.
        return hasTerminated ? success() : m_db->exec("ALTER TABLE vals ADD COLUMN terminated INTEGER NOT NULL DEFAULT 1");
    });
}

Status RegistryStore::createSchema()
{
    return change([&]() -> Status {
        // keys is unique on (parent, folded), so two siblings can never differ only in case. vals
        // is keyed on (key, folded) the same way.
        if (auto rc = m_db->exec("CREATE TABLE IF NOT EXISTS keys("
                                 " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
                                 " folded TEXT NOT NULL, UNIQUE(parent, folded));"
                                 "CREATE TABLE IF NOT EXISTS vals("
                                 " key INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL,"
                                 " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                                 " terminated INTEGER NOT NULL DEFAULT 1, PRIMARY KEY(key, folded));");
            !rc) {
            return rc;
        }
        for (size_t i = 0; i < kRootNames.size(); ++i) {
            // INSERT OR IGNORE leaves roots that are already present alone. Root i gets id i + 1,
            // with its long name as both name and folded form.
            auto rc = m_db->run("INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES (?, 0, ?, ?)", [&](auto& q) {
                q.bind(1, static_cast<std::int64_t>(i + 1)).bind(2, kRootNames[i]).bind(3, kRootNames[i]);
            });
            if (!rc) {
                return rc;
            }
        }
        return success();
    });
}

const char* RegistryStore::rootName(RegistryRoot root)
{
    // The enum value must be below the table size.
    return kRootNames[static_cast<size_t>(root)];
}

Result<RegistryRoot> RegistryStore::parseRootName(std::string_view name)
{
    // The case-folded name is compared with both the long and the short names, and the index of
    // the match is the enum value.
    std::string folded = foldCase(name);
    for (size_t i = 0; i < kRootNames.size(); ++i) {
        if (folded == kRootNames[i] || folded == kRootShortNames[i]) {
            return static_cast<RegistryRoot>(i);
        }
    }
    return Error(EINVAL, "unknown registry root: " + std::string(name));
}

Status RegistryStore::change(const std::function<Status()>& body)
{
    // A call made from inside another change's body runs directly in the outer transaction; only
    // the outermost call begins and commits.
    std::lock_guard lock(m_mutex);
    if (m_transactionDepth > 0) {
        return body();
    }
    Database::Transaction transaction(*m_db);
    if (auto rc = transaction.begin(); !rc) {
        return rc;
    }
    ++m_transactionDepth;
    Status result = body();
    --m_transactionDepth;
    // On failure the commit is skipped, and the Transaction object goes out of scope uncommitted.
    if (!result) {
        return result;
    }
    return transaction.commit();
}

// Lets a caller, such as the .reg import, group many writes into one commit.
Status RegistryStore::transaction(const std::function<Status()>& body)
{
    return change(body);
}

Result<KeyId> RegistryStore::findChild(KeyId parent, std::string_view name)
{
    std::optional<KeyId> found;
    // At most one row can match, since (parent, folded) is unique.
    auto rc = m_db->forEach(
        "SELECT id FROM keys WHERE parent = ? AND folded = ?", [&](auto& q) { q.bind(1, parent).bind(2, foldCase(name)); },
        [&](const auto& row) { found = row.columnInt(0); });
    if (!rc) {
        return rc.error();
    }
    if (!found) {
        // Returns ENOENT with the name that was looked for. createKey uses this code to tell a
        // missing child apart from a database error.
        return notFound(name);
    }
    return *found;
}

Status RegistryStore::requireKey(KeyId key)
{
    if (!keyExists(key)) {
        // Reason::KeyDeleted marks a key id that no longer has a row, as distinct from a path part
        // that is missing.
        return Error(Reason::KeyDeleted, "key " + std::to_string(key));
    }
    return success();
}

Result<KeyId> RegistryStore::walk(KeyId parent, std::string_view path)
{
    if (auto rc = requireKey(parent); !rc) {
        return rc.error();
    }
    KeyId key = parent;
    // Each part is looked up under the key found so far. The first missing part stops the walk
    // with ENOENT.
    for (std::string_view part : splitKeyPath(path)) {
        auto child = findChild(key, part);
        if (!child) {
            return child;
        }
        key = *child;
    }
    return key;
}

Result<KeyId> RegistryStore::openKey(KeyId parent, std::string_view path)
{
    std::lock_guard lock(m_mutex);
    return walk(parent, path);
}

Result<RegistryStore::Created> RegistryStore::createKey(KeyId parent, std::string_view path)
{
    if (isReadOnlyRoot(parent)) {
        return Error(Reason::ReadOnlyRoot, "create key");
    }
    // createdNew records whether any part had to be inserted; it stays false when the whole path
    // already exists.
    Created created{parent, false};
    Status rc = change([&]() -> Status {
        if (auto exists = requireKey(parent); !exists) {
            return exists;
        }
        KeyId key = parent;
        const std::vector<std::string_view> parts = splitKeyPath(path);
        for (size_t i = 0; i < parts.size(); ++i) {
            const std::string_view part = parts[i];
            auto child = findChild(key, part);
            if (child) {
                key = *child;
                continue;
            }
            if (child.error().code() != ENOENT) {
                return child.error();
            }
            // The depth check runs once, at the first missing part: it adds the depth of the
            // deepest existing key to the number of parts still to insert. Creating A\B\C where
            // only A exists below a root gives 1 + 2 = 3 levels.
            if (!created.createdNew) {
                auto levels = depth(key);
                if (!levels) {
                    return levels.error();
                }
                if (*levels + (parts.size() - i) > kMaxKeyDepth) {
                    return Error(EINVAL, "a key may lie at most " + std::to_string(kMaxKeyDepth) +
                                             " levels below its root; this one would lie " +
                                             std::to_string(*levels + (parts.size() - i)) + " levels deep");
                }
            }
            auto inserted = m_db->run("INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)",
                                      [&](auto& q) { q.bind(1, key).bind(2, part).bind(3, foldCase(part)); });
            if (!inserted) {
                return inserted;
            }
            // The new row's id becomes the parent of the next part.
            key = m_db->lastInsertId();
            created.createdNew = true;
        }
        created.key = key;
        return success();
    });
    if (!rc) {
        return rc.error();
    }
    return created;
}

Result<std::size_t> RegistryStore::depth(KeyId key)
{
    std::size_t levels = 0;
    // Counts the parent steps up to the root. The recursion stops before a row whose parent is 0,
    // so a root has depth 0 and a key directly below it has depth 1.
    auto rc = m_db->forEach(
        "WITH RECURSIVE up(id, levels) AS (SELECT ?1, 0 UNION ALL"
        " SELECT k.parent, up.levels + 1 FROM keys k JOIN up ON k.id = up.id WHERE k.parent != 0)"
        " SELECT MAX(levels) FROM up",
        [&](auto& q) { q.bind(1, key); }, [&](const auto& row) { levels = static_cast<std::size_t>(row.columnInt(0)); });
    if (!rc) {
        return rc.error();
    }
    return levels;
}

bool RegistryStore::keyExists(KeyId key)
{
    std::lock_guard lock(m_mutex);
    bool found = false;
    auto rc = m_db->forEach("SELECT 1 FROM keys WHERE id = ?", [&](auto& q) { q.bind(1, key); }, [&](const auto&) { found = true; });
    // A database error is reported as the key not existing.
    return rc && found;
}

Result<std::string> RegistryStore::keyPath(KeyId key)
{
    std::lock_guard lock(m_mutex);
    std::string path;
    KeyId current = key;
    // Climbs the parent links to id 0, putting each name in front. The root row's name is its long
    // root name, so a path reads like HKEY_CURRENT_USER\Software\X.
    while (current != 0) {
        std::optional<std::pair<KeyId, std::string>> step;
        auto rc = m_db->forEach(
            "SELECT parent, name FROM keys WHERE id = ?", [&](auto& q) { q.bind(1, current); },
            [&](const auto& row) { step.emplace(row.columnInt(0), row.columnText(1)); });
        if (!rc) {
            return rc.error();
        }
        if (!step) {
            // A missing row anywhere on the way up means the key, or one of its parents, has been
            // deleted.
            return Error(Reason::KeyDeleted, "key " + std::to_string(key));
        }
        path = path.empty() ? step->second : step->second + "\\" + path;
        current = step->first;
    }
    return path;
}

Result<RegistryValue> RegistryStore::queryValue(KeyId key, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = requireKey(key); !rc) {
        return rc.error();
    }
    std::optional<RegistryValue> found;
    auto rc = m_db->forEach(
        "SELECT name, type, data, terminated FROM vals WHERE key = ? AND folded = ?", [&](auto& q) { q.bind(1, key).bind(2, foldCase(name)); },
        [&](const auto& row) { found = valueOf(row); });
    if (!rc) {
        return rc.error();
    }
    if (!found) {
        return notFound(name);
    }
    return *found;
}

Status RegistryStore::setValue(KeyId key, std::string_view name, std::uint32_t type, std::string_view data, bool terminated)
{
    if (isReadOnlyRoot(key)) {
        return Error(Reason::ReadOnlyRoot, "set value");
    }
    return change([&]() -> Status {
        if (auto rc = requireKey(key); !rc) {
            return rc;
        }
        // An existing value keeps its place in the enumeration order and takes the new case.
        auto updated = m_db->run("UPDATE vals SET name = ?, type = ?, data = ?, terminated = ? WHERE key = ? AND folded = ?", [&](auto& q) {
            q.bind(1, name).bind(2, static_cast<std::int64_t>(type)).bindBlob(3, data).bind(4, std::int64_t(terminated)).bind(5, key).bind(6, foldCase(name));
        });
        // Returns on a database error or when a row was updated, so only a name that is not yet
        // present falls through to the insert.
        if (!updated || m_db->changes() > 0) {
            return updated;
        }
        // A new value goes last in its key's order: its seq is one more than the key's highest, so
        // the first value gets 1.
        return m_db->run("INSERT INTO vals(key, seq, name, folded, type, data, terminated)"
                         " VALUES (?1, (SELECT IFNULL(MAX(seq), 0) + 1 FROM vals WHERE key = ?1), ?2, ?3, ?4, ?5, ?6)",
                         [&](auto& q) {
                             q.bind(1, key).bind(2, name).bind(3, foldCase(name)).bind(4, static_cast<std::int64_t>(type)).bindBlob(5, data)
                                 .bind(6, std::int64_t(terminated));
                         });
    });
}

Status RegistryStore::deleteValue(KeyId key, std::string_view name)
{
    if (isReadOnlyRoot(key)) {
        return Error(Reason::ReadOnlyRoot, "delete value");
    }
    return change([&]() -> Status {
        if (auto rc = requireKey(key); !rc) {
            return rc;
        }
        auto removed = m_db->run("DELETE FROM vals WHERE key = ? AND folded = ?", [&](auto& q) { q.bind(1, key).bind(2, foldCase(name)); });
        if (!removed) {
            return removed;
        }
        // Deleting a value that is not there reports ENOENT, which the .reg import tolerates.
        return m_db->changes() > 0 ? success() : Status(notFound(name));
    });
}

Status RegistryStore::deleteTree(KeyId parent, std::string_view path)
{
    if (isReadOnlyRoot(parent)) {
        return Error(Reason::ReadOnlyRoot, "delete key");
    }
    return change([&]() -> Status {
        auto key = walk(parent, path);
        if (!key) {
            return key.error();
        }
        // Root keys have ids 1 to 7, so no id in that range is ever deleted here, even when an
        // empty path has led walk to a root.
        if (*key <= static_cast<KeyId>(kRootNames.size())) {
            return Error(EACCES, "a root key cannot be deleted");
        }
        // The values are deleted first, then the keys, each over the same recursive set made of
        // the key and all its descendants. Both deletes run inside one change, so the commit is
        // only reached when both succeed.
        for (const char* sql : {
                 "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id)"
                 " DELETE FROM vals WHERE key IN tree",
                 "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id)"
                 " DELETE FROM keys WHERE id IN tree",
             }) {
            if (auto rc = m_db->run(sql, [&](auto& q) { q.bind(1, *key); }); !rc) {
                return rc;
            }
        }
        return success();
    });
}

Status RegistryStore::deleteKey(KeyId parent, std::string_view path)
{
    if (isReadOnlyRoot(parent)) {
        return Error(Reason::ReadOnlyRoot, "delete key");
    }
    return change([&]() -> Status {
        auto key = walk(parent, path);
        if (!key) {
            return key.error();
        }
        bool hasChildren = false;
        auto rc = m_db->forEach("SELECT 1 FROM keys WHERE parent = ? LIMIT 1", [&](auto& q) { q.bind(1, *key); },
                                [&](const auto&) { hasChildren = true; });
        if (!rc) {
            return rc;
        }
        // Only a key without subkeys is deleted. Its values go with it through deleteTree, whose
        // nested change runs inside this one.
        if (hasChildren) {
            return Error(EACCES, "key has subkeys");
        }
        return deleteTree(parent, path);
    });
}

Result<std::vector<std::string>> RegistryStore::subkeys(KeyId key)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = requireKey(key); !rc) {
        return rc.error();
    }
    std::vector<std::string> names;
    // Ordering by id lists subkeys in the order they were created, which the export keeps.
    auto rc = m_db->forEach("SELECT name FROM keys WHERE parent = ? ORDER BY id", [&](auto& q) { q.bind(1, key); },
                            [&](const auto& row) { names.push_back(row.columnText(0)); });
    if (!rc) {
        return rc.error();
    }
    return names;
}

Result<std::vector<RegistryValue>> RegistryStore::values(KeyId key)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = requireKey(key); !rc) {
        return rc.error();
    }
    std::vector<RegistryValue> out;
    // seq order is the order in which values were first set, because an update keeps a value's
    // place.
    auto rc = m_db->forEach("SELECT name, type, data, terminated FROM vals WHERE key = ? ORDER BY seq", [&](auto& q) { q.bind(1, key); },
                            [&](const auto& row) { out.push_back(valueOf(row)); });
    if (!rc) {
        return rc.error();
    }
    return out;
}

Result<std::string> RegistryStore::integrityCheck()
{
    std::lock_guard lock(m_mutex);
    std::string text;
    // Unlike the quick check in checkWhole, this returns the full result text for the caller: ok,
    // or one line per problem.
    auto rc = m_db->forEach("PRAGMA integrity_check", [](auto&) {}, [&](const auto& row) {
        text += (text.empty() ? "" : "\n") + row.columnText(0);
    });
    if (!rc) {
        return rc.error();
    }
    return text;
}

} // namespace machine
