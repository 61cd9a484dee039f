// HKEY_CLASSES_ROOT as the platform shows it: no key of its own but a view that merges the
// machine's classes (HKLM\Software\Classes) with the user's (HKCU\Software\Classes). A key
// directly below the view comes whole from the user's classes when they have it, else from
// the machine's; the user's settings win. Keys written through the view go to the machine's
// classes unless the user's classes already hold that key.
#pragma once

#include "machine/RegistryStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace machine::classes {

// The key that stands for the view when `subKey` is opened, deleted or written below it: the
// user's or the machine's classes key. `create` makes the machine's classes key when missing.
Result<KeyId> sideFor(RegistryStore& store, std::string_view subKey, bool create);

// The view's own subkeys: the user's, then the machine's that the user's do not hide.
Result<std::vector<std::string>> subkeys(RegistryStore& store);

} // namespace machine::classes
