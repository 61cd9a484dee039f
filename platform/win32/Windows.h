// The Windows API subset the programs use, implemented on the simulated machine.
#pragma once

#include "win32/Types.h"
#include "win32/Errors.h"
#include "win32/Files.h"
#include "win32/System.h"
#include "win32/Registry.h"
#include "win32/Shell.h"
#include "win32/Mbcs.h"
#include "win32/Crt.h"
