// The kit's programs run as separate processes against a test machine, the way a person starts
// them: offscreen, unpaced, driven by an automation script, their output and error output in a
// log, every wait bounded. For the fault tests of the launcher, which cannot run in-process
// beside the wizard's code.
#pragma once

#include "support/ProgramRun.h"
#include "support/TestMachine.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kit {

using Environment = ProgramRun::Environment;

// Starts `program` with this process's environment plus `env` (whose variables win), input
// from /dev/null, output and error output appended to `log`, and waits at most `limit`. The
// exit status, 128 + signal, or -1 when it had not ended in time (it is then killed). *pPid
// gets its process id.
int RunAndWait(const std::filesystem::path& program, const Environment& env, const std::filesystem::path& log,
               std::chrono::seconds limit, int* pPid = nullptr);

// What the programs of an automated run need: the script, the offscreen platform, no pauses.
Environment AutomatedRun(const std::filesystem::path& script);

// The message boxes an automated run reported in its log, each as "<caption>: <text>".
std::vector<std::string> MessageBoxesIn(const std::filesystem::path& log);

// The host path of a Windows path on drive C: of the machine, composed without resolving it,
// so that it also serves for paths too long to resolve.
std::filesystem::path HostPathOnC(const TestMachine& machine, const std::string& windowsPath);

// Copies Uninstaller.exe or Vantrel.exe as built into `windowsFolder` (created if missing).
void CopyKitProgram(const TestMachine& machine, const char* pszName, const std::string& windowsFolder);

// A Windows path of exactly `length` bytes that starts with `start` (which ends with a
// backslash): names of at most 200 letters, separated by backslashes, none of them empty.
std::string PathOfLength(const std::string& start, std::size_t length, char letter = 'a');

}  // namespace kit
