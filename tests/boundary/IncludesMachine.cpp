// A program that reaches for the simulated machine beneath the platform API: must not compile.
#include "machine/Machine.h"
