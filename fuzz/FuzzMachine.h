// One machine for the whole fuzzing process, in a temporary folder removed at exit, so every
// reader runs against the same platform calls the programs use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// Creates the machine with the given ANSI code page and makes it current. Call once, from
// LLVMFuzzerInitialize; a reader that needs windows starts the application itself.
void UseFreshMachine(unsigned codePage);

// Writes the bytes as the wizard's manifest, C:\Kit\Uninstallerpathtn.ini, and returns that
// Windows path.
const char* WriteManifest(std::string_view bytes);

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Ends the run as a crash when an invariant of a reader does not hold.
inline void Require(bool condition)
{
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace fuzz
