#include "machine/RegistryStore.h"

#include "machine/CodePage.h"
#include "machine/Database.h"

#include <array>

namespace machine {

namespace {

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

Error notFound(std::string_view what)
{
    return Error(ENOENT, std::string(what));
}

} // namespace

RegistryStore::RegistryStore(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

RegistryStore::~RegistryStore() = default;

Result<std::unique_ptr<RegistryStore>> RegistryStore::open(const std::filesystem::path& file)
{
    auto db = Database::open(file);
    if (!db) {
        return db.error();
    }
    std::unique_ptr<RegistryStore> store(new RegistryStore(std::move(*db)));
    if (auto schema = store->createSchema(); !schema) {
        return schema.error();
    }
    return store;
}

Status RegistryStore::createSchema()
{
    return change([&]() -> Status {
        if (auto rc = m_db->exec("CREATE TABLE IF NOT EXISTS keys("
                                 " id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
                                 " folded TEXT NOT NULL, UNIQUE(parent, folded));"
                                 "CREATE TABLE IF NOT EXISTS vals("
                                 " key INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL,"
                                 " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                                 " PRIMARY KEY(key, folded));");
            !rc) {
            return rc;
        }
        for (size_t i = 0; i < kRootNames.size(); ++i) {
            auto insert = m_db->prepare("INSERT OR IGNORE INTO keys(id, parent, name, folded) VALUES (?, 0, ?, ?)");
            if (!insert) {
                return insert.error();
            }
            insert->bind(1, static_cast<std::int64_t>(i + 1)).bind(2, kRootNames[i]).bind(3, kRootNames[i]);
            if (auto rc = insert->run(); !rc) {
                return rc;
            }
        }
        return success();
    });
}

const char* RegistryStore::rootName(RegistryRoot root)
{
    return kRootNames[static_cast<size_t>(root)];
}

Result<RegistryRoot> RegistryStore::parseRootName(std::string_view name)
{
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
    if (!result) {
        return result;
    }
    return transaction.commit();
}

Status RegistryStore::transaction(const std::function<Status()>& body)
{
    return change(body);
}

Result<KeyId> RegistryStore::findChild(KeyId parent, std::string_view name)
{
    auto query = m_db->prepare("SELECT id FROM keys WHERE parent = ? AND folded = ?");
    if (!query) {
        return query.error();
    }
    query->bind(1, parent).bind(2, foldCase(name));
    auto row = query->step();
    if (!row) {
        return row.error();
    }
    if (!*row) {
        return notFound(name);
    }
    return query->columnInt(0);
}

Status RegistryStore::requireKey(KeyId key)
{
    if (!keyExists(key)) {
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
    Created created{parent, false};
    Status rc = change([&]() -> Status {
        if (auto exists = requireKey(parent); !exists) {
            return exists;
        }
        KeyId key = parent;
        for (std::string_view part : splitKeyPath(path)) {
            auto child = findChild(key, part);
            if (child) {
                key = *child;
                continue;
            }
            if (child.error().code() != ENOENT) {
                return child.error();
            }
            auto insert = m_db->prepare("INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)");
            if (!insert) {
                return insert.error();
            }
            insert->bind(1, key).bind(2, part).bind(3, foldCase(part));
            if (auto done = insert->run(); !done) {
                return done;
            }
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

bool RegistryStore::keyExists(KeyId key)
{
    std::lock_guard lock(m_mutex);
    auto query = m_db->prepare("SELECT 1 FROM keys WHERE id = ?");
    if (!query) {
        return false;
    }
    query->bind(1, key);
    auto row = query->step();
    return row && *row;
}

Result<std::string> RegistryStore::keyPath(KeyId key)
{
    std::lock_guard lock(m_mutex);
    std::string path;
    KeyId current = key;
    while (current != 0) {
        auto query = m_db->prepare("SELECT parent, name FROM keys WHERE id = ?");
        if (!query) {
            return query.error();
        }
        query->bind(1, current);
        auto row = query->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return Error(Reason::KeyDeleted, "key " + std::to_string(key));
        }
        std::string name = query->columnText(1);
        path = path.empty() ? name : name + "\\" + path;
        current = query->columnInt(0);
    }
    return path;
}

Result<RegistryValue> RegistryStore::queryValue(KeyId key, std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = requireKey(key); !rc) {
        return rc.error();
    }
    auto query = m_db->prepare("SELECT name, type, data FROM vals WHERE key = ? AND folded = ?");
    if (!query) {
        return query.error();
    }
    query->bind(1, key).bind(2, foldCase(name));
    auto row = query->step();
    if (!row) {
        return row.error();
    }
    if (!*row) {
        return notFound(name);
    }
    return RegistryValue{query->columnText(0), static_cast<std::uint32_t>(query->columnInt(1)), query->columnBlob(2)};
}

Status RegistryStore::setValue(KeyId key, std::string_view name, std::uint32_t type, std::string_view data)
{
    if (isReadOnlyRoot(key)) {
        return Error(Reason::ReadOnlyRoot, "set value");
    }
    return change([&]() -> Status {
        if (auto rc = requireKey(key); !rc) {
            return rc;
        }
        // An existing value keeps its place in the enumeration order and takes the new case.
        auto update = m_db->prepare("UPDATE vals SET name = ?, type = ?, data = ? WHERE key = ? AND folded = ?");
        if (!update) {
            return update.error();
        }
        update->bind(1, name).bind(2, static_cast<std::int64_t>(type)).bindBlob(3, data).bind(4, key).bind(5, foldCase(name));
        if (auto rc = update->run(); !rc) {
            return rc;
        }
        if (m_db->changes() > 0) {
            return success();
        }
        auto insert = m_db->prepare("INSERT INTO vals(key, seq, name, folded, type, data)"
                                    " VALUES (?1, (SELECT IFNULL(MAX(seq), 0) + 1 FROM vals WHERE key = ?1), ?2, ?3, ?4, ?5)");
        if (!insert) {
            return insert.error();
        }
        insert->bind(1, key).bind(2, name).bind(3, foldCase(name)).bind(4, static_cast<std::int64_t>(type)).bindBlob(5, data);
        return insert->run();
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
        auto remove = m_db->prepare("DELETE FROM vals WHERE key = ? AND folded = ?");
        if (!remove) {
            return remove.error();
        }
        remove->bind(1, key).bind(2, foldCase(name));
        if (auto rc = remove->run(); !rc) {
            return rc;
        }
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
        if (*key <= static_cast<KeyId>(kRootNames.size())) {
            return Error(EACCES, "a root key cannot be deleted");
        }
        for (const char* sql : {
                 "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id)"
                 " DELETE FROM vals WHERE key IN tree",
                 "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN tree ON k.parent = tree.id)"
                 " DELETE FROM keys WHERE id IN tree",
             }) {
            auto remove = m_db->prepare(sql);
            if (!remove) {
                return remove.error();
            }
            remove->bind(1, *key);
            if (auto rc = remove->run(); !rc) {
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
        auto children = m_db->prepare("SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
        if (!children) {
            return children.error();
        }
        children->bind(1, *key);
        auto row = children->step();
        if (!row) {
            return row.error();
        }
        if (*row) {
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
    auto query = m_db->prepare("SELECT name FROM keys WHERE parent = ? ORDER BY id");
    if (!query) {
        return query.error();
    }
    query->bind(1, key);
    std::vector<std::string> names;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return names;
        }
        names.push_back(query->columnText(0));
    }
}

Result<std::vector<RegistryValue>> RegistryStore::values(KeyId key)
{
    std::lock_guard lock(m_mutex);
    if (auto rc = requireKey(key); !rc) {
        return rc.error();
    }
    auto query = m_db->prepare("SELECT name, type, data FROM vals WHERE key = ? ORDER BY seq");
    if (!query) {
        return query.error();
    }
    query->bind(1, key);
    std::vector<RegistryValue> out;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return out;
        }
        out.push_back({query->columnText(0), static_cast<std::uint32_t>(query->columnInt(1)), query->columnBlob(2)});
    }
}

Result<std::string> RegistryStore::integrityCheck()
{
    std::lock_guard lock(m_mutex);
    auto query = m_db->prepare("PRAGMA integrity_check");
    if (!query) {
        return query.error();
    }
    std::string text;
    for (;;) {
        auto row = query->step();
        if (!row) {
            return row.error();
        }
        if (!*row) {
            return text;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += query->columnText(0);
    }
}

} // namespace machine
