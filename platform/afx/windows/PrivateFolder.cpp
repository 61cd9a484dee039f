// On Windows a folder's protection is its security descriptor. Private means: owned by the
// user, SYSTEM or the Administrators, and no access-allowed entry that lets anyone else
// create, rename or delete entries, or change the folder's protection.
#include "afx/PrivateFolder.h"

#include "win32/Windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct LocalDeleter {
    void operator()(void* p) const { LocalFree(p); }
};

// The security identifier of the user who runs the program, from the process token.
std::vector<BYTE> CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::vector<BYTE> sid;
    if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + GetLengthSid(user));
    }
    CloseHandle(token);
    return sid;
}

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

// The user, SYSTEM and the Administrators: whom the folder may trust.
bool IsTrusted(PSID sid, const std::vector<BYTE>& user)
{
    return (!user.empty() && EqualSid(sid, const_cast<BYTE*>(user.data()))) || IsWellKnown(sid, WinLocalSystemSid) ||
           IsWellKnown(sid, WinBuiltinAdministratorsSid);
}

// Rights that let a holder change what the folder holds or who may.
constexpr ACCESS_MASK kChangingRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                        WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

}  // namespace

BOOL MakeFolderPrivate(LPCSTR pszFolder)
{
    const std::vector<BYTE> user = CurrentUserSid();
    LPSTR userText = nullptr;
    if (user.empty() || !ConvertSidToStringSidA(const_cast<BYTE*>(user.data()), &userText)) {
        return FALSE;
    }
    const std::unique_ptr<char, LocalDeleter> ownedUserText(userText);
    // Full control for the user, SYSTEM and the Administrators, inherited by what the folder
    // will hold; nothing inherited from the parent.
    const std::string sddl = std::string("D:P(A;OICI;FA;;;") + userText + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return FALSE;
    }
    const std::unique_ptr<void, LocalDeleter> ownedDescriptor(descriptor);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) {
        return FALSE;
    }
    const DWORD rc = SetNamedSecurityInfoA(const_cast<LPSTR>(pszFolder), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, dacl, nullptr);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL OthersCanWriteFolder(LPCSTR pszFolder)
{
    if (GetFileAttributesA(pszFolder) == INVALID_FILE_ATTRIBUTES) {
        return FALSE;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(pszFolder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return TRUE;  // a protection that cannot be read is not trusted
    }
    const std::unique_ptr<void, LocalDeleter> ownedDescriptor(descriptor);
    const std::vector<BYTE> user = CurrentUserSid();
    // An owner may always rewrite the protection; no protection at all lets everyone in.
    if ((owner != nullptr && !IsTrusted(owner, user)) || dacl == nullptr) {
        return TRUE;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) {
            continue;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & kChangingRights) != 0 && !IsTrusted(sid, user)) {
            return TRUE;
        }
    }
    return FALSE;
}
