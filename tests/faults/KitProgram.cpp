#include "KitProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kit {

int RunAndWait(const std::filesystem::path& program, const Environment& env, const std::filesystem::path& log,
               std::chrono::seconds limit, int* pPid)
{
    std::vector<std::string> argv = {program.string()};
    std::vector<std::string> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string_view name = text.substr(0, text.find('='));
        bool bReplaced = false;
        for (const auto& [extraName, value] : env) {
            bReplaced = bReplaced || name == extraName;
        }
        if (!bReplaced) {
            envp.emplace_back(text);
        }
    }
    for (const auto& [name, value] : env) {
        envp.push_back(name + "=" + value);
    }
    std::vector<char*> argvPtr;
    std::vector<char*> envPtr;
    for (std::string& a : argv) {
        argvPtr.push_back(a.data());
    }
    argvPtr.push_back(nullptr);
    for (std::string& e : envp) {
        envPtr.push_back(e.data());
    }
    envPtr.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPtr.data(), envPtr.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
    if (pPid != nullptr) {
        *pPid = pid;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Environment AutomatedRun(const std::filesystem::path& script)
{
    return {{"VANTREL_AUTOMATION", script.string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"VANTREL_TIME_SCALE", "0"}};
}

std::vector<std::string> MessageBoxesIn(const std::filesystem::path& log)
{
    // message box "<caption>": <text> -> <answer>
    constexpr std::string_view kStart = "message box \"";
    std::vector<std::string> boxes;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kStart, 0) != 0) {
            continue;
        }
        const std::size_t captionEnd = line.find("\": ", kStart.size());
        const std::size_t answer = line.rfind(" -> ");
        if (captionEnd == std::string::npos || answer == std::string::npos || answer < captionEnd) {
            boxes.push_back(line);
            continue;
        }
        boxes.push_back(line.substr(kStart.size(), captionEnd - kStart.size()) + ": " +
                        line.substr(captionEnd + 3, answer - captionEnd - 3));
    }
    return boxes;
}

std::filesystem::path HostPathOnC(const TestMachine& machine, const std::string& windowsPath)
{
    std::string relative = windowsPath.substr(std::string_view("C:\\").size());
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    return machine.machine().root() / "drive_c" / relative;
}

void CopyKitProgram(const TestMachine& machine, const char* pszName, const std::string& windowsFolder)
{
    const std::filesystem::path folder = HostPathOnC(machine, windowsFolder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(VANTREL_BIN_DIR) / pszName, folder / pszName,
                               std::filesystem::copy_options::overwrite_existing);
}

std::string PathOfLength(const std::string& start, std::size_t length, char letter)
{
    if (length <= start.size()) {
        throw std::invalid_argument("a path of " + std::to_string(length) + " bytes cannot start with " + start);
    }
    std::string path = start;
    std::size_t remaining = length - start.size();
    while (remaining > 200) {
        // Leave room for a backslash and at least one letter behind it.
        const std::size_t name = std::min<std::size_t>(200, remaining - 2);
        path.append(name, letter);
        path += '\\';
        remaining -= name + 1;
    }
    path.append(remaining, letter);
    return path;
}

}  // namespace kit
