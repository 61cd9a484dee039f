// The subcommands of vantrel-machine. Each takes its own arguments (argv[0] is the
// subcommand's name) and returns the exit status: 0 done, 1 failed, 2 usage error. Messages
// go to stderr; nothing is half-written when a command fails.
#pragma once

int RunCreateCommand(int argc, char** argv);
int RunPathCommand(int argc, char** argv);
int RunListCommand(int argc, char** argv);
int RunAttribCommand(int argc, char** argv);
int RunRegCommand(int argc, char** argv);
int RunTraceCommand(int argc, char** argv);
