/*
 * Gives each test its own machine in a fresh temporary folder and lets the test reach that
 * machine's files through Windows paths. The constructor saves the three VANTREL_ variables before
 * changing them, and the destructor puts each back exactly as it was, unset included. Path helpers
 * go through the machine's resolve. For a path whose folders are missing, hostPath resolves the
 * part that exists and appends the rest. Helpers report problems with ADD_FAILURE and carry on, so
 * the failure is recorded without throwing. The trace helpers read the machine's trace file, so
 * they see what this process and its children wrote.
 */
#include "TestMachine.h"

#include "machine/CodePage.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace {

// An unset variable gives nothing rather than an empty string, so restoreEnv can tell "was empty"
// from "was absent".
std::optional<std::string> getEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A variable that was absent before construction is removed again instead of being left with the
// test's value.
void restoreEnv(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// mkdtemp fills in the XXXXXX of the pattern in place, so after success the string holds the name
// of the folder it created.
std::filesystem::path makeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

} // namespace

TestMachine::TestMachine() : TestMachine(Options{}) {}

// The saved values are read in the initializer list, before the body overwrites the variables;
// reading them afterwards would save the test's own values.
TestMachine::TestMachine(const Options& options)
    : m_root(makeTempFolder()), m_savedMachineEnv(getEnv("VANTREL_MACHINE")), m_savedTraceEnv(getEnv("VANTREL_TRACE")),
      m_savedOpenerEnv(getEnv("VANTREL_OPENER"))
{
    auto created = machine::Machine::create(m_root / "machine", options.config);
    // Opening is tried only when creation succeeded; otherwise `opened` is the failed creation, so
    // the error below describes whichever step failed.
    auto opened = created ? machine::Machine::useFolder(m_root / "machine") : created;
    // A constructor that throws runs no destructor, so the temporary folder has to be removed
    // here.
    if (!opened) {
        std::filesystem::remove_all(m_root);
        throw std::runtime_error("cannot create test machine: " + opened.error().describe());
    }
    m_machine = *opened;
    // m_root is taken from the machine's own root, so root() agrees with the path the machine
    // reports.
    m_root = m_machine->root().parent_path();
    ::setenv("VANTREL_MACHINE", m_machine->root().c_str(), 1);
    ::setenv("VANTREL_OPENER", "none", 1);
    if (options.trace) {
        ::setenv("VANTREL_TRACE", "1", 1);
    } else {
        ::unsetenv("VANTREL_TRACE");
    }
}

TestMachine::~TestMachine()
{
    // Every variable is restored whether or not construction set it, because the saved copies were
    // made before any change.
    restoreEnv("VANTREL_MACHINE", m_savedMachineEnv);
    restoreEnv("VANTREL_TRACE", m_savedTraceEnv);
    restoreEnv("VANTREL_OPENER", m_savedOpenerEnv);
    m_machine.reset();
    // Clears the process's current machine once this object's reference is gone, so the next
    // TestMachine starts without it.
    machine::Machine::forgetCurrent();
    // Every filesystem call below uses the error_code overloads, so clean-up never throws from the
    // destructor.
    std::error_code ec;
    // Read-only files and folders inside must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(m_root, ec); !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Adds owner read, write and execute to each entry so remove_all can descend into and
        // delete entries a test made read-only; the loop stops at the first error.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_root, ec);
}

// resolve reports PathNotFound only when a folder on the way is missing; a missing last name still
// resolves. Example: with C:\Stage absent, "C:\Stage\New\a.txt" splits at its last separator into
// "C:\Stage\New". That splits again into "C:\Stage", which resolves. "New", then "a.txt", are
// appended to that host path as written.
std::filesystem::path TestMachine::hostPath(std::string_view windowsPath) const
{
    auto resolved = m_machine->resolve(windowsPath);
    if (!resolved && resolved.error().is(machine::Reason::PathNotFound)) {
        // Folders that do not exist yet: resolve what exists and append the rest as written.
        size_t split = std::string_view::npos;
        for (size_t i = 0; i < windowsPath.size(); ++i) {
            auto byte = static_cast<unsigned char>(windowsPath[i]);
            // In a double-byte code page a trail byte can equal 0x5C, the byte of a backslash, so
            // the byte after a lead byte is skipped and not taken for a separator.
            if (machine::isLeadByte(m_machine->config().codePage, byte)) {
                ++i; // a trail byte 0x5C is no separator
            } else if (byte == '\\' || byte == '/') {
                split = i;
            }
        }
        // A separator at index 0 would leave an empty parent, so it ends the fallback. An empty
        // result from the recursive call means that deeper call already reported its failure, so
        // the empty path is passed up unchanged.
        if (split != std::string_view::npos && split > 0) {
            std::filesystem::path parent = hostPath(windowsPath.substr(0, split));
            return parent.empty() ? parent : parent / machine::ansiToUtf8(windowsPath.substr(split + 1));
        }
    }
    if (!resolved) {
        ADD_FAILURE() << "cannot resolve " << windowsPath << ": " << resolved.error().describe();
        return {};
    }
    return resolved->host;
}

std::string TestMachine::windowsPath(const std::filesystem::path& hostPath) const
{
    return m_machine->windowsPath(hostPath);
}

void TestMachine::makeFolder(std::string_view windowsPath) const
{
    std::error_code ec;
    // Creates every missing folder on the way, so an existing folder is not an error.
    std::filesystem::create_directories(hostPath(windowsPath), ec);
    if (ec) {
        ADD_FAILURE() << "cannot create folder " << windowsPath << ": " << ec.message();
    }
}

void TestMachine::writeFile(std::string_view windowsPath, std::string_view content) const
{
    std::filesystem::path path = hostPath(windowsPath);
    std::error_code ec;
    // Errors from creating the parents are not reported here; if they stop the file from opening,
    // the check of the stream below catches it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // The stream state covers both a failed open and a short write.
    if (!out) {
        ADD_FAILURE() << "cannot write " << windowsPath;
    }
}

std::string TestMachine::readFile(std::string_view windowsPath) const
{
    std::ifstream in(hostPath(windowsPath), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << windowsPath;
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TestMachine::exists(std::string_view windowsPath) const
{
    // Failure to resolve counts as "does not exist" and is not reported as a test failure.
    auto resolved = m_machine->resolve(windowsPath);
    return resolved && resolved->exists;
}

std::vector<machine::TraceEvent> TestMachine::trace() const
{
    return machine::readTrace(m_machine->tracePath());
}

// Keeps the trace's order and moves each matching event out of the temporary vector returned by
// trace().
std::vector<machine::TraceEvent> TestMachine::trace(std::string_view call) const
{
    std::vector<machine::TraceEvent> selected;
    for (auto& event : trace()) {
        if (event.call() == call) {
            selected.push_back(std::move(event));
        }
    }
    return selected;
}

void TestMachine::clearTrace() const
{
    std::error_code ec;
    // A trace file that is already missing is not an error, so clearing twice is harmless.
    std::filesystem::remove(m_machine->tracePath(), ec);
}
