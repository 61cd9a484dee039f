/*
 * Creates, opens and tracks the simulated machine folder, and translates paths between Windows and
 * host form. create() validates the config, builds the drive_c folders and the registry store,
 * writes the default registry and writes machine.conf last. open() only reads what is already
 * there. openCurrent() caches one process-wide machine in g_current under g_currentMutex, and
 * creates the default machine only when its folder is absent. resolve() and windowsPath() map C:
 * to drive_c and Z: to the host root, converting between the machine's ANSI code page and UTF-8.
 */
#include "machine/Machine.h"

#include "machine/AttributeTable.h"
#include "machine/CodePage.h"
#include "machine/DefaultRegistry.h"
#include "machine/PathResolver.h"
#include "machine/RegistryStore.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace machine {

namespace {

// Guards g_current. Callers receive a shared_ptr, so replacing or resetting g_current never
// destroys a machine that another caller still holds.
std::mutex g_currentMutex;
std::shared_ptr<Machine> g_current;

// The folders of a new machine, below drive_c (user folders below Users/<user>).
constexpr const char* kSystemFolders[] = {
    "Program Files/Common Files",
    "Windows/System32",
    "Users/Public/Documents",
};
// Created under drive_c/Users/<userName>.
constexpr const char* kUserFolders[] = {
    "Desktop",
    "Documents",
    "Favorites",
    "Templates",
    "AppData/Local/Temp",
    "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Startup",
    "AppData/Roaming/Microsoft/Internet Explorer/Quick Launch",
};

// `path` relative to `base` when it lies inside it, else nullopt.
std::optional<std::filesystem::path> inside(const std::filesystem::path& path, const std::filesystem::path& base)
{
    // The computation is purely lexical and touches no files. For example "/m/drive_c/x" against
    // "/m/drive_c" gives "x", while "/m/other" gives "../other" and so nullopt. A path equal to
    // the base gives ".", which is why windowsPath tests for equality first.
    auto rel = path.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") {
        return std::nullopt;
    }
    return rel;
}

} // namespace

Machine::Machine(std::filesystem::path root, MachineConfig config)
    : m_root(std::move(root)), m_config(std::move(config))
{
    // The callback captures this. It stays valid because the machine owns the resolver and copying
    // is deleted.
    m_resolver = std::make_unique<PathResolver>([this](char drive) { return drivePath(drive); });
    m_attributes = std::make_unique<AttributeTable>(m_root / "attributes.db");
}

Machine::~Machine() = default;

Result<std::shared_ptr<Machine>> Machine::create(const std::filesystem::path& root, const MachineConfig& config)
{
    std::error_code ec;
    // The root is made absolute and normalized once, because windowsPath compares paths lexically
    // against m_root / "drive_c".
    std::filesystem::path absolute = std::filesystem::absolute(root, ec).lexically_normal();
    if (ec) {
        return Error(ec.value(), "machine folder " + root.string());
    }
    for (const char* file : {"machine.conf", "registry.db"}) {
        // An error from exists() is treated like an existing file, so create refuses whenever it
        // cannot tell that the folder is free.
        if (std::filesystem::exists(absolute / file, ec) || ec) {
            return Error(EEXIST, "a machine already exists in " + absolute.string() + " (it has " + file + ")");
        }
    }
    // Validating before anything is written means a bad config leaves no folders behind.
    if (auto valid = config.validate(); !valid) {
        return valid.error();
    }
    std::filesystem::create_directories(absolute, ec);
    if (ec) {
        return Error(ec.value(), "cannot create machine folder " + absolute.string());
    }
    // Built with new because the constructor is private, and std::make_shared cannot reach it.
    std::shared_ptr<Machine> machine(new Machine(absolute, config));
    if (auto layout = machine->createLayout(); !layout) {
        return layout.error();
    }
    auto store = RegistryStore::create(absolute / "registry.db");
    if (!store) {
        return store.error();
    }
    machine->m_registry = std::move(*store);
    // The default registry is written before machine.conf, so the presence of machine.conf marks a
    // complete machine.
    Status finished = writeDefaultRegistry(*machine);
    if (finished) {
        // Written last: a folder with machine.conf holds a whole machine.
        finished = config.save(absolute / "machine.conf");
    }
    if (!finished) {
        // A store half made would keep the next create from trying again.
        machine->m_registry.reset();
        // The main SQLite file and its WAL and shared-memory companions are all removed. The
        // drive_c folders stay, and they do not stop a later create, which checks only
        // machine.conf and registry.db.
        for (const char* file : {"registry.db", "registry.db-wal", "registry.db-shm"}) {
            std::filesystem::remove(absolute / file, ec);
        }
        return finished.error();
    }
    return machine;
}

Result<std::shared_ptr<Machine>> Machine::open(const std::filesystem::path& root)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(root, ec).lexically_normal();
    if (ec) {
        return Error(ec.value(), "machine folder " + root.string());
    }
    std::filesystem::path confFile = absolute / "machine.conf";
    // A failed existence check also lands here and is reported as a missing machine.
    if (!std::filesystem::exists(confFile, ec)) {
        return Error(ENOENT, "no machine in " + absolute.string() + " (" + confFile.string() +
                                 " is missing; vantrel-machine create makes a machine)");
    }
    auto loaded = MachineConfig::load(confFile);
    if (!loaded) {
        return loaded.error();
    }
    // The config is loaded and validated before the registry store is opened, so a bad
    // machine.conf is reported first.
    std::shared_ptr<Machine> machine(new Machine(absolute, *loaded));
    auto store = RegistryStore::open(absolute / "registry.db");
    if (!store) {
        return store.error();
    }
    machine->m_registry = std::move(*store);
    return machine;
}

Status Machine::createLayout() const
{
    std::filesystem::path drive = m_root / "drive_c";
    std::filesystem::path user = drive / "Users" / m_config.userName;
    std::error_code ec;
    for (const char* folder : kSystemFolders) {
        std::filesystem::create_directories(drive / folder, ec);
        if (ec) {
            return Error(ec.value(), "cannot create " + (drive / folder).string());
        }
    }
    for (const char* folder : kUserFolders) {
        std::filesystem::create_directories(user / folder, ec);
        if (ec) {
            return Error(ec.value(), "cannot create " + (user / folder).string());
        }
    }
    return success();
}

std::filesystem::path Machine::defaultRoot()
{
    // XDG_DATA_HOME is used only when it is an absolute path; for example "/data" gives
    // /data/vantrel/machine.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        return std::filesystem::path(data) / "vantrel" / "machine";
    }
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the result is /.local/share/vantrel/machine.
    return std::filesystem::path(home && home[0] ? home : "/") / ".local" / "share" / "vantrel" / "machine";
}

Result<std::shared_ptr<Machine>> Machine::openCurrent()
{
    // The lock is held through open or create, so two threads cannot both try to create the
    // default machine.
    std::lock_guard lock(g_currentMutex);
    if (g_current) {
        return g_current;
    }
    const char* env = std::getenv("VANTREL_MACHINE");
    const bool named = env && env[0];
    std::filesystem::path root = named ? std::filesystem::path(env) : defaultRoot();
    std::error_code ec;
    // Only the default root is ever created, and only when it does not exist and the existence
    // check itself succeeded. A folder named by VANTREL_MACHINE is always opened, so a wrong name
    // is reported rather than filled with a new machine.
    auto opened = !named && !std::filesystem::exists(root, ec) && !ec ? create(root) : open(root);
    // create returns EEXIST when machine.conf or registry.db appeared after the existence check;
    // the machine found there is opened instead.
    if (!opened && opened.error().code() == EEXIST) {
        opened = open(root);  // another process made the default machine first
    }
    if (!opened) {
        return opened;
    }
    // Only success is cached. After a failure, the next call tries again.
    g_current = *opened;
    return g_current;
}

std::shared_ptr<Machine> Machine::current()
{
    auto opened = openCurrent();
    if (!opened) {
        static std::once_flag reported;
        // The reason is printed once per process, even though each call retries the open.
        std::call_once(reported, [&] {
            std::fprintf(stderr, "vantrel: cannot open the machine: %s\n", opened.error().describe().c_str());
        });
        return nullptr;
    }
    return *opened;
}

// The open runs outside the lock, and a failure leaves the current machine unchanged.
Result<std::shared_ptr<Machine>> Machine::useFolder(const std::filesystem::path& root)
{
    auto opened = open(root);
    if (!opened) {
        return opened;
    }
    std::lock_guard lock(g_currentMutex);
    g_current = *opened;
    return opened;
}

void Machine::forgetCurrent()
{
    std::lock_guard lock(g_currentMutex);
    g_current.reset();
}

// Only C: and Z: exist; any other letter yields an empty path.
std::filesystem::path Machine::drivePath(char drive) const
{
    switch (drive) {
    case 'C':
    case 'c': return m_root / "drive_c";
    case 'Z':
    case 'z': return "/";
    default: return {};
    }
}

std::string Machine::userProfileDirectory() const
{
    // The user name is converted to the code page's bytes, like every Windows path this class
    // returns.
    return "C:\\Users\\" + utf8ToAnsi(m_config.codePage, m_config.userName);
}

// For example, a working folder of /m/drive_c/Users gives "C:\Users"; any folder outside drive_c
// gives "C:\".
std::string Machine::currentDirectory() const
{
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec) {
        std::filesystem::path drive = m_root / "drive_c";
        if (inside(cwd, drive) || cwd == drive) {
            return windowsPath(cwd);
        }
    }
    return "C:\\";
}

// The strict conversion refuses bytes that are invalid in the code page before any parsing. A path
// such as "C:\Windows" or "D:/x" starts at a drive root, so the working folder is never looked up.
// A relative name such as "a.txt" uses currentDirectory() instead.
Result<HostPath> Machine::resolve(std::string_view windowsPath) const
{
    auto utf8 = ansiToUtf8Strict(m_config.codePage, windowsPath);
    if (!utf8) {
        return utf8.error();
    }
    // A path from a drive's root needs no current folder; finding it costs system calls.
    const bool fromDriveRoot = windowsPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(windowsPath[0])) &&
                               windowsPath[1] == ':' && (windowsPath[2] == '\\' || windowsPath[2] == '/');
    // currentDirectory() returns ANSI bytes, so it is turned back into UTF-8 for
    // PathResolver::parse.
    const std::string current = fromDriveRoot ? std::string("C:\\") : ansiToUtf8(m_config.codePage, currentDirectory());
    auto parsed = PathResolver::parse(*utf8, current);
    if (!parsed) {
        return parsed.error();
    }
    return m_resolver->resolve(*parsed);
}

// With root /m, "/m/drive_c/Windows/a.txt" becomes "C:\Windows\a.txt", "/m/drive_c" becomes "C:\",
// and "/etc/hosts" becomes "Z:\etc\hosts" after the slashes are turned around.
std::string Machine::windowsPath(const std::filesystem::path& hostPath) const
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec).lexically_normal();
    std::filesystem::path drive = m_root / "drive_c";
    std::optional<std::filesystem::path> rel = absolute == drive ? std::filesystem::path() : inside(absolute, drive);
    if (!rel) {
        // The machine folder may itself be reached through a symbolic link (a program's own
        // path comes back from the kernel with every link resolved).
        std::filesystem::path canonicalDrive = std::filesystem::weakly_canonical(drive, ec);
        if (!ec) {
            rel = absolute == canonicalDrive ? std::filesystem::path() : inside(absolute, canonicalDrive);
        }
    }
    std::string out;
    if (rel) {
        out = "C:\\" + rel->string();
    } else {
        out = "Z:" + absolute.string();
    }
    for (char& c : out) {
        if (c == '/') {
            c = '\\';
        }
    }
    // A trailing backslash is dropped except on a drive root of three characters: "C:\Users\"
    // becomes "C:\Users", while "C:\" and "Z:\" stay.
    if (out.size() > 3 && out.back() == '\\') {
        out.pop_back();
    }
    // The result is in the machine's ANSI code page, the form that resolve() accepts.
    return utf8ToAnsi(m_config.codePage, out);
}

} // namespace machine
