// `vantrel-machine install MANIFEST [--kit DIR]`: the inverse of a removal run. Materialises
// in the current machine what the manifest lists, read through the wizard's own manifest
// rules: every file (with some content) and folder of the file section, the install folder,
// every shortcut as a .lnk file in its location (program-group folders created), every
// registry key and value (a value gets string data). With --kit, Uninstaller.exe and
// Vantrel.exe from DIR and the manifest itself are copied into the install folder.
//
// Everything is checked before anything is written, the free space included, so bad input
// leaves the machine as it was; a write that fails all the same (a disk filled meanwhile, a
// file that cannot be replaced) undoes what the install wrote: the registry entries land in
// one transaction after the files, and new files and folders are removed again, replaced files
// get their content back. MANIFEST and DIR are host paths; everything the manifest names must lie on the
// machine's own drives (never on Z:, the host).
#pragma once

#include "Commands.h"

// The command as a program of its own, for tests that lay products out in-process: argv[0]
// is the word "install"; the arguments follow it. Returns 0 when installed, 1 for bad input
// or a failed write, 2 for a usage error; messages go to stderr.
int RunInstallCommand(int argc, char** argv);
