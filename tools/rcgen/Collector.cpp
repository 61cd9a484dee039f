// The registration functions a res/ table calls, gathering into one ResourceSet. The tool
// links these instead of the framework's registry: it needs the tables, not a running program.
#include "ResourceSet.h"

namespace rcgen {
namespace {

// Registrations come from static objects, before main() and in any order.
ResourceSet& Store()
{
    static ResourceSet set;
    return set;
}

}  // namespace

const ResourceSet& CollectedResources()
{
    return Store();
}

}  // namespace rcgen

namespace afx {

void RegisterDialog(int id, DialogTemplate tmpl)
{
    rcgen::Store().dialogs[id] = std::move(tmpl);
}

void RegisterString(int id, std::string text)
{
    rcgen::Store().strings[id] = std::move(text);
}

void RegisterBinary(BinaryKind kind, int id, const unsigned char* data, std::size_t size)
{
    auto& files = kind == BinaryKind::Icon ? rcgen::Store().icons : rcgen::Store().bitmaps;
    files[id] = std::vector<unsigned char>(data, data + size);
}

void RegisterManifest(std::string xml)
{
    rcgen::Store().manifest = std::move(xml);
}

void RegisterVersionInfo(VersionInfo info)
{
    rcgen::Store().version = std::move(info);
}

}  // namespace afx
