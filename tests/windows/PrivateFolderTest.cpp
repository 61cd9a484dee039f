// The staging folder's protection on Windows: what the folder's security descriptor lets others
// do decides whether the launcher trusts it.
#include "ProgramWindows.h"

#include "afx/PrivateFolder.h"

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

using namespace testing_windows;

namespace {

// Replaces the folder's access list with the one an SDDL string gives ("D:P(...)").
bool SetAccess(const std::string& folder, const char* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    const bool set = SetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor) != FALSE;
    LocalFree(descriptor);
    return set;
}

// The folder's access list as SDDL, as the system reads it back.
std::string AccessOf(const std::string& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    LPSTR text = nullptr;
    std::string sddl;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &text, nullptr)) {
        sddl = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sddl;
}

struct AccessCase {
    const char* what;
    const char* sddl;
    const char* kept;  // what the list read back holds when the file system kept it
    BOOL othersCanWrite;
};

// SY: SYSTEM, BA: Administrators, WD: Everyone, BU: the Users group.
const AccessCase kAccessCases[] = {
    {"OnlySystemAndAdministrators", "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", "BA", FALSE},
    {"EveryoneMayRead", "D:P(A;OICI;FA;;;BA)(A;OICI;FR;;;WD)", "WD", FALSE},
    {"EveryoneHasFullControl", "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)", "WD", TRUE},
    {"TheUsersMayAddFiles", "D:P(A;OICI;FA;;;BA)(A;;0x2;;;BU)", "BU", TRUE},
    {"TheUsersMayDeleteEntries", "D:P(A;OICI;FA;;;BA)(A;;0x40;;;BU)", "BU", TRUE},
    {"EveryonesWriteIsForWhatTheFolderWillHoldOnly", "D:P(A;OICI;FA;;;BA)(A;OICIIO;FA;;;WD)", "IO", FALSE},
    {"NoAccessListAtAll", "D:NO_ACCESS_CONTROL", "NO_ACCESS_CONTROL", TRUE},
};

// Names the case in test output instead of its bytes.
void PrintTo(const AccessCase& c, std::ostream* os)
{
    *os << c.what;
}

class FolderAccess : public ::testing::TestWithParam<AccessCase> {};

}  // namespace

TEST_P(FolderAccess, WhoElseMayDoWhatDecidesTrust)
{
    const AccessCase& c = GetParam();
    ScratchFolder scratch(std::string("vantrel-access-") + c.what);
    const std::string folder = scratch.Path() + "\\staging";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(SetAccess(folder, c.sddl));
    if (AccessOf(folder).find(c.kept) == std::string::npos) {
        // Wine keeps only what the host's permission bits can say of a folder.
        GTEST_SKIP() << "the file system did not keep the access list " << c.sddl << "; it reads back as "
                     << AccessOf(folder);
    }

    EXPECT_EQ(OthersCanWriteFolder(folder.c_str()), c.othersCanWrite);
}

INSTANTIATE_TEST_SUITE_P(PrivateFolder, FolderAccess, ::testing::ValuesIn(kAccessCases),
                         [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.what); });

TEST(PrivateFolder, AFolderThatDoesNotExistIsNothingToDistrust)
{
    ScratchFolder scratch("vantrel-missing");
    EXPECT_FALSE(OthersCanWriteFolder((scratch.Path() + "\\absent").c_str()));
    EXPECT_FALSE(MakeFolderPrivate((scratch.Path() + "\\absent").c_str()));
}
