// vantrel-machine: create and inspect simulated machines.
#include "Commands.h"

int main(int argc, char** argv)
{
    return RunTool(argc, argv);
}
