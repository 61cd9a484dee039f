// Internal (Windows): the device-context wrappers that CDC::FromHandle makes for the handles
// a message carries. They live until the outermost window procedure of the thread returns.
#pragma once

namespace afx {

void DropTemporaryDcs();

}  // namespace afx
