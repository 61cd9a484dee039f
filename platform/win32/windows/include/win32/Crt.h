// The Windows build: the system's own headers (see Windows.h beside this file).
#pragma once

#include "win32/Windows.h"
