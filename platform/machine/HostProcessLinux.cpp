#include "machine/HostProcess.h"

#include "machine/Process.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace machine::host {

namespace {

// Where a child finds the descriptor of its held image: high, clear of the standard ones.
constexpr int kChildImageFd = 100;

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& extra)
{
    std::map<std::string, std::string> overrides(extra.begin(), extra.end());
    std::vector<std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text = *entry;
        std::string name(text.substr(0, text.find('=')));
        if (overrides.find(name) == overrides.end()) {
            out.emplace_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        out.push_back(name + "=" + value);
    }
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) {
        out.push_back(s.data());
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

Result<int> spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::filesystem::path& workDir,
                          const std::vector<std::pair<std::string, std::string>>& extraEnv, int imageHold)
{
    std::vector<std::string> argv;
    argv.push_back(program.string());
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::pair<std::string, std::string>> env = extraEnv;
    if (imageHold >= 0) {
        env.emplace_back(kImageHoldVariable, std::to_string(kChildImageFd));
    }
    std::vector<std::string> envp = environmentWith(env);
    std::vector<char*> argvPtr = pointers(argv);
    std::vector<char*> envPtr = pointers(envp);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the child outlives us and is not hit by signals sent to our group.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    }
    // A program started through the shell has no console of ours: it must not read our input
    // or hold our output open after we end. Errors still reach our stderr for diagnosis.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (imageHold >= 0) {
        // dup2 gives the child a copy without close-on-exec of the same open file
        // description, so the hold recorded on it lives on in the child.
        posix_spawn_file_actions_adddup2(&actions, imageHold, kChildImageFd);
    }
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argvPtr.data(), envPtr.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        return Error(rc, "spawn " + program.string());
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<int>(pid);
}

std::filesystem::path hostOpener()
{
    if (const char* chosen = std::getenv("VANTREL_OPENER")) {
        std::string_view value = chosen;
        if (value.empty() || value == "none") {
            return {};
        }
        return std::filesystem::path(value);
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        std::filesystem::path candidate = std::filesystem::path(folder) / "xdg-open";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

bool isHostProgram(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, 4) && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

} // namespace machine::host
