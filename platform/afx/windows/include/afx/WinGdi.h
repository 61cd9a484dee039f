// The Windows build: the GDI declarations are the system's own.
#pragma once

#include "win32/Windows.h"
