// The framework core's view of the API on Windows: the system's own headers.
#pragma once

#include "win32/Windows.h"
