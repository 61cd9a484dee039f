/*
 * Runs the kit's programs as separate processes and reads back what they leave. RunAndWait drives
 * a ProgramRun with a bounded wait, usually with the environment from AutomatedRun, and
 * MessageBoxesIn parses the log it wrote. HostPathOnC composes host paths under drive_c, which
 * CopyKitProgram uses to place a built program, and PathOfLength builds the exact-length paths the
 * long-path tests need.
 */
#include "KitProgram.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace kit {

int RunAndWait(const std::filesystem::path& program, const Environment& env, const std::filesystem::path& log,
               std::chrono::seconds limit, int* pPid)
{
    ProgramRun run(program, {}, env, log);
    // The process id is handed out before the wait, while the run is still alive.
    if (pPid != nullptr) {
        *pPid = run.pid();
    }
    // A run that has not ended in time is killed when `run` goes.
    return run.WaitForExit(limit).value_or(-1);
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
        // The caption ends at the first `": ` after the prefix, and the answer is found from the
        // end, so ` -> ` inside the text stays in it. For example, `message box "Uninstaller": Too
        // long -> OK` gives "Uninstaller: Too long". A line that does not parse is kept whole.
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
    // This drops the first three bytes, so windowsPath must start with "C:\".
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
    // For example, a 5-byte start with length 450 leaves 445 bytes. That becomes 200 letters and a
    // backslash, then 200 letters and a backslash, then 43 letters. Subtracting 2 keeps a
    // remaining of 201 from ending in an empty last name.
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
