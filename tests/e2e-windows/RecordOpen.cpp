// Stands in for the program a user has for web pages: registered for the follow-up target's
// file type, it writes what the shell asked it to open into a file the test reads.
// Usage: record-open RECORD-FILE ARGUMENT...
#include <windows.h>

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    std::string record;
    for (int i = 2; i < argc; ++i) {
        record += argv[i];
        record += "\n";
    }
    // Written whole under a temporary name and then renamed, so that a reader never sees half.
    const std::string target = argv[1];
    const std::string partial = target + ".partial";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    CloseHandle(file);
    return ok && MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
