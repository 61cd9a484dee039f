// An item that another run removes first. Two wizards over overlapping manifests race for the
// same files: one checks that a file is there, the other deletes it, and the first one's own
// deletion then fails with "file not found". What was listed is gone all the same, so the run
// must not count it as not removed.
//
// The other wizard is stood in for by the host calls themselves: while a test arms it, the
// host's unlink and rmdir of a name containing "vanishing" first remove that name and then do
// what they were asked, which finds it gone. That is exactly the moment of the race, every
// time.
#include "RemovalRunFixture.h"

#include "win32/Windows.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<bool> g_bOtherRunActive{false};
constexpr char kVanishingMark[] = "vanishing";

using HostPathCall = int (*)(const char*);

HostPathCall HostCall(const char* pszName)
{
    return reinterpret_cast<HostPathCall>(dlsym(RTLD_NEXT, pszName));
}

int RacedCall(HostPathCall real, const char* path)
{
    if (g_bOtherRunActive && path != nullptr && std::strstr(path, kVanishingMark) != nullptr) {
        real(path);  // the other run got there first
    }
    return real(path);
}

}  // namespace

extern "C" int unlink(const char* path)
{
    static const HostPathCall real = HostCall("unlink");
    return RacedCall(real, path);
}

extern "C" int rmdir(const char* path)
{
    static const HostPathCall real = HostCall("rmdir");
    return RacedCall(real, path);
}

namespace {

struct VanishingCase {
    const char* name;
    std::string item;     // created before the run; a trailing backslash makes a folder
    std::string section;  // the manifest's sections naming it
    const char* call;     // the removal call that finds it gone
    const char* argument;
};

void PrintTo(const VanishingCase& c, std::ostream* os)
{
    *os << c.name;
}

const VanishingCase kVanishingCases[] = {
    {"ListedFile", "C:\\App\\vanishing.txt", "[files]\r\nC:\\App\\vanishing.txt\r\n[/files]\r\n", "DeleteFileA",
     "lpFileName"},
    {"ListedFolder", "C:\\App\\vanishing\\", "[files]\r\nC:\\App\\vanishing\\\r\n[/files]\r\n", "RemoveDirectoryA",
     "lpPathName"},
    {"Shortcut", "C:\\Users\\user\\Desktop\\vanishing.lnk", "[shrt]\r\nDesktop|vanishing\r\n[/shrt]\r\n", "_unlink",
     "path"},
};

class VanishingItem : public RemovalRunFixture, public ::testing::WithParamInterface<VanishingCase> {
protected:
    ~VanishingItem() override { g_bOtherRunActive = false; }
};

TEST_P(VanishingItem, RemovedByAnotherRunJustBeforeItsActionIsNoFailure)
{
    const VanishingCase& c = GetParam();
    if (c.item.back() == '\\') {
        m_machine.makeFolder(c.item);
    } else {
        m_machine.writeFile(c.item, "content");
    }
    WriteManifest("Tidemark Notes\r\nProduct\r\n2.1\r\nHarbor Works\r\nTitle\r\nhttp://example.com/a.html\r\n" +
                  c.section + "[regst]\r\n[/regst]\r\nGroup\r\n");

    g_bOtherRunActive = true;
    const Outcome outcome = RunRemoval();
    g_bOtherRunActive = false;

    EXPECT_FALSE(m_machine.exists(c.item));
    // The race did happen: the run's own call found nothing to remove.
    const std::vector<machine::TraceEvent> events = m_machine.trace(c.call);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].arg(c.argument).get<std::string>(), c.item);
    if (c.call == std::string("_unlink")) {
        EXPECT_EQ(events[0].arg("errno").get<std::int64_t>(), ENOENT);
    } else {
        EXPECT_EQ(events[0].value.at("error").get<std::int64_t>(), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(outcome.Text(IDC_DONE_SUBHEADING), "Uninstall was completed successfully. ");
}

INSTANTIATE_TEST_SUITE_P(Items, VanishingItem, ::testing::ValuesIn(kVanishingCases),
                         [](const ::testing::TestParamInfo<VanishingCase>& info) { return std::string(info.param.name); });

}  // namespace
