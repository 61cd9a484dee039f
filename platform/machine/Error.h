// The one error shape inside the machine layer: an errno value and a few words of context.
// The Windows surface converts it to a Windows error code in exactly one place
// (win32/ErrorMapping), so the mapping can be read and tested as one table.
#pragma once

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace machine {

// Conditions that POSIX has no errno for but the platform reports distinctly. They travel in
// the errno slot with values far above the host's errno range.
enum class Reason : int {
    SharingViolation = 100001, // someone holds the file open without sharing
    PathNotFound,              // a folder above the last component is missing
    InvalidName,               // the name cannot exist (bad characters, file used as folder)
    NoTranslation,             // bytes invalid in the machine's code page
    KeyDeleted,                // the registry key behind a handle was deleted
    ReadOnlyRoot,              // a registry root that refuses changes
};

class Error {
public:
    Error(int errnoValue, std::string context) : m_errno(errnoValue), m_context(std::move(context)) {}
    Error(Reason reason, std::string context) : Error(static_cast<int>(reason), std::move(context)) {}

    static Error fromErrno(std::string context) { return Error(errno, std::move(context)); }

    int code() const { return m_errno; }
    bool is(Reason reason) const { return m_errno == static_cast<int>(reason); }
    const std::string& context() const { return m_context; }
    std::string describe() const;

private:
    int m_errno;
    std::string m_context;
};

// A value or an error. Small on purpose: the layer needs only ok(), value() and error().
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(m_state); }
    const T& value() const { return std::get<0>(m_state); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

struct Ok {};
using Status = Result<Ok>;
inline Status success() { return Ok{}; }

} // namespace machine
