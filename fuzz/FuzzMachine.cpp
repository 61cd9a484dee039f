/*
 * Creates one machine in a fresh temporary folder for the whole fuzzing process, removes that
 * folder at exit, and writes each input as a manifest file on the machine's C: drive.
 * UseFreshMachine must run before WriteManifest, because WriteManifest writes under the folder
 * that UseFreshMachine stores in g_root.
 */
#include "FuzzMachine.h"

#include "machine/Machine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fuzz {

namespace {

std::filesystem::path g_root;

void RemoveMachineFolder()
{
    machine::Machine::forgetCurrent();
    std::error_code ec;
    // Uses the error_code overload, so a folder that cannot be removed at exit is ignored instead
    // of throwing.
    std::filesystem::remove_all(g_root, ec);
}

}  // namespace

void UseFreshMachine(unsigned codePage)
{
    std::string templ = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_root = templ;
    std::atexit(RemoveMachineFolder);
    machine::MachineConfig config;
    config.codePage = codePage;
    if (!machine::Machine::create(g_root, config) || !machine::Machine::useFolder(g_root)) {
        std::fprintf(stderr, "cannot create the fuzzing machine in %s\n", g_root.c_str());
        std::abort();
    }
    ::setenv("VANTREL_MACHINE", g_root.c_str(), 1);
    ::setenv("VANTREL_OPENER", "none", 1);
    // WriteManifest opens its file without creating folders, so drive_c/Kit, which backs C:\Kit,
    // has to exist first.
    std::filesystem::create_directories(g_root / "drive_c" / "Kit");
}

const char* WriteManifest(std::string_view bytes)
{
    // The file is truncated, so each input fully replaces the previous one, including a shorter or
    // empty one.
    std::ofstream out(g_root / "drive_c" / "Kit" / "Uninstallerpathtn.ini", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return "C:\\Kit\\Uninstallerpathtn.ini";
}

}  // namespace fuzz
