// What CreateProcessA takes from a test program: a command line whose arguments the child's
// run-time reads back unchanged, and an environment block of this process with a few
// variables set.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One argument as the run-time's command-line parser reads it back.
std::string QuotedArgument(const std::string& arg);

// The program and its arguments as one command line, each quoted where it needs it.
std::string CommandLineFor(const std::string& program, const std::vector<std::string>& args);

// This process's environment block with `env` set: "NAME=value\0...\0\0".
std::string EnvironmentBlockWith(const std::vector<std::pair<std::string, std::string>>& env);
