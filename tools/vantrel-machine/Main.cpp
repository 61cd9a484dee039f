// vantrel-machine: create and inspect simulated machines.
#include "Commands.h"
#include "Install.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: vantrel-machine [--machine DIR] COMMAND ...\n"
                 "  create [--user NAME] [--computer NAME] [--codepage N] [--language ID] [DIR]\n"
                 "  path WINDOWS-PATH | path --windows HOST-PATH\n"
                 "  ls [WINDOWS-PATH]\n"
                 "  attrib [+R|-R|+H|-H|+S|-S|+A|-A ...] WINDOWS-PATH\n"
                 "  reg query KEY [NAME] | reg set KEY NAME TYPE DATA | reg delete KEY [NAME]\n"
                 "  reg import FILE | reg export FILE [--regedit4] [KEY ...]\n"
                 "  trace [--call NAME] [--clear]\n"
                 "  install MANIFEST [--kit DIR]\n"
                 "The machine is DIR, else $VANTREL_MACHINE, else the default machine of this user.\n");
    return 2;
}

struct Command {
    const char* name;
    int (*run)(int, char**);
};

constexpr Command kCommands[] = {
    {"create", RunCreateCommand}, {"path", RunPathCommand}, {"ls", RunListCommand},      {"attrib", RunAttribCommand},
    {"reg", RunRegCommand},       {"trace", RunTraceCommand}, {"install", RunInstallCommand},
};

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    while (first < argc && argv[first][0] == '-') {
        if (std::strcmp(argv[first], "--machine") == 0 && first + 1 < argc) {
            ::setenv("VANTREL_MACHINE", argv[first + 1], 1);
            first += 2;
        } else {
            return Usage();
        }
    }
    if (first >= argc) {
        return Usage();
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[first], command.name) == 0) {
            return command.run(argc - first, argv + first);
        }
    }
    std::fprintf(stderr, "vantrel-machine: unknown command '%s'\n", argv[first]);
    return Usage();
}
