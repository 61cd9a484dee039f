/*
 * Renders an Error as its context, a colon and a reason: a phrase for each Reason code, strerror's
 * text for any other code.
 */
#include "machine/Error.h"

#include <cstring>

namespace machine {

namespace {

const char* reasonText(int code)
{
    switch (static_cast<Reason>(code)) {
    case Reason::SharingViolation: return "in use by another open without sharing";
    case Reason::PathNotFound: return "path not found";
    case Reason::InvalidName: return "invalid name";
    case Reason::NoTranslation: return "not valid in the machine's code page";
    case Reason::KeyDeleted: return "key was deleted";
    case Reason::ReadOnlyRoot: return "registry root refuses changes";
    }
    // Codes outside Reason, which are host errno values, end up here and fall to strerror in
    // describe.
    return nullptr;
}

} // namespace

std::string Error::describe() const
{
    const char* text = reasonText(m_errno);
    std::string out = m_context;
    out += ": ";
    out += text ? text : std::strerror(m_errno);
    return out;
}

} // namespace machine
