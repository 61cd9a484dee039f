// What a program may include: the framework and the platform API. Must compile, so that the
// two refusals beside it are refusals of the header and not of a broken include path.
#include "afx/Afx.h"
#include "win32/Windows.h"
