// The scratch place on Linux: a fresh machine per case, so the folder and key can sit at
// fixed names on it.
#include "conformance/Scratch.h"

#include "machine/Process.h"
#include "support/TestMachine.h"
#include "win32/Windows.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Both names can be fixed because each Scratch owns a fresh TestMachine, so nothing else on it
// holds them; path("A\\B") gives "C:\\Scratch\\A\\B".
const char* const kFolder = "C:\\Scratch";
const char* const kKey = "Software\\Vantrel Tests\\Scratch";

// An empty relative part yields the base alone, so path() and key() with no argument name the
// scratch folder and key themselves; otherwise exactly one backslash joins the two.
std::string joined(const char* base, std::string_view relative)
{
    return relative.empty() ? std::string(base) : std::string(base) + "\\" + std::string(relative);
}
} // namespace

struct Scratch::Place {
    TestMachine machine;
};

// The machine exists before the folder and key are made on it. A failure to create the key fails
// the running test through EXPECT_EQ, but construction still completes. The destructor removes
// nothing itself: the folder and key live on the machine held in m_place.
Scratch::Scratch() : m_place(std::make_unique<Place>())
{
    m_place->machine.makeFolder(kFolder);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

Scratch::~Scratch() = default;

std::string Scratch::path(std::string_view relative) const { return joined(kFolder, relative); }
std::string Scratch::key(std::string_view relative) const { return joined(kKey, relative); }
std::string Scratch::unique(std::string_view base) const { return std::string(base); }

void Scratch::writeFile(std::string_view relative, std::string_view content) const
{
    m_place->machine.writeFile(path(relative), content);
}

void Scratch::makeFolder(std::string_view relative) const { m_place->machine.makeFolder(path(relative)); }
std::string Scratch::readFile(std::string_view relative) const { return m_place->machine.readFile(path(relative)); }
bool Scratch::exists(std::string_view relative) const { return m_place->machine.exists(path(relative)); }

// The copy goes to the host file that stands for the scratch path on the machine, and owner
// execute is added so it can be started. With default options copy_file throws if the target
// already exists.
void Scratch::copyTestProgram(std::string_view relative) const
{
    const std::filesystem::path target = m_place->machine.hostPath(path(relative));
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(ChildProcess::self(), target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
}

// An empty relative starts this test program itself; otherwise the host path of the copy at that
// scratch path is started.
ChildProcess Scratch::startHelper(const std::string& role, const std::vector<std::string>& args, std::string_view relative) const
{
    return ChildProcess::helper(role, args, relative.empty() ? std::filesystem::path() : m_place->machine.hostPath(path(relative)));
}

void startAsProgram()
{
    machine::attachProcess();
}
