/*
 * Turns an automation script into the steps meant for one program and runs them through the test
 * driver. Parse reads the script line by line. It skips blank and '#' lines, switches section at
 * each [Name] header, splits a line into words and checks them against the command table (name,
 * argument count, validate). It keeps the steps of the common part or of the program's own
 * section. Load reads a file and hands its bytes to Parse. Run executes the kept steps in order
 * through RunStep and stops at the first failure.
 */
#include "afx/automation/Automation.h"

#include "afx/automation/ScriptCommands.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace afx {
namespace {

using automation::Command;
using automation::FindCommand;
using automation::Lower;

// The executable's name, with or without ".exe", compared without regard to case.
bool SameProgram(const std::string& a, const std::string& b)
{
    // Lowercases and drops a trailing ".exe" only when something comes before it, so "Vantrel.EXE"
    // becomes "vantrel" while ".exe" alone stays ".exe".
    auto stem = [](std::string s) {
        s = Lower(s);
        if (s.size() > 4 && s.compare(s.size() - 4, 4, ".exe") == 0) {
            s.resize(s.size() - 4);
        }
        return s;
    };
    return stem(a) == stem(b);
}

// Words separated by blanks; a word in double quotes may hold blanks (\" and \\ inside).
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                } else if (line[i] == '"') {
                    ++i;
                    closed = true;
                    break;
                } else {
                    word += line[i++];
                }
            }
            // An opening quote never closed fails the whole line, and Parse reports it.
            if (!closed) {
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                word += line[i++];
            }
        }
        // A quoted word may be empty (""), and text right after a closing quote starts a new word:
        // "ab"cd gives ab and cd.
        words.push_back(word);
    }
    return true;
}

}  // namespace

std::optional<Automation> Automation::Parse(const std::string& script, const std::string& program, std::string& error)
{
    Automation automation;
    automation.m_program = program;
    std::vector<Step> common;
    std::vector<Step> mine;
    bool sawMySection = false;
    enum class Section { Common, Mine, Other } section = Section::Common;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Dropping the CR makes CRLF scripts parse like LF ones.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t first = line.find_first_not_of(" \t");
        // Only a '#' as the first non-blank character makes a comment; a '#' later in the line is
        // part of a word.
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const std::size_t last = line.find_last_not_of(" \t");
        const std::string trimmed = line.substr(first, last - first + 1);
        if (trimmed.front() == '[') {
            // At least three characters, so "[]" is refused; the name inside is not trimmed, so "[
            // Vantrel.exe ]" matches no program.
            if (trimmed.back() != ']' || trimmed.size() < 3) {
                error = "line " + std::to_string(number) + ": a section is written [Program.exe]";
                return std::nullopt;
            }
            // Sections of other programs are still parsed and validated, so an error anywhere
            // fails the script for every program; their steps are then dropped.
            const bool isMine = SameProgram(trimmed.substr(1, trimmed.size() - 2), program);
            sawMySection = sawMySection || isMine;
            section = isMine ? Section::Mine : Section::Other;
            continue;
        }
        Step step;
        step.line = number;
        std::vector<std::string> words;
        if (!SplitWords(trimmed, words)) {
            error = "line " + std::to_string(number) + ": a quoted word is not closed";
            return std::nullopt;
        }
        if (words.empty()) {
            continue;  // only blanks the trim above does not know (a vertical tab, say)
        }
        // Matching is case-insensitive, but the unknown-command error shows the word as written.
        step.command = Lower(words.front());
        step.args.assign(words.begin() + 1, words.end());
        const Command* command = FindCommand(step.command);
        if (command == nullptr) {
            error = "line " + std::to_string(number) + ": unknown command: " + words.front();
            return std::nullopt;
        }
        if (step.args.size() < command->minArgs || step.args.size() > command->maxArgs) {
            error = "line " + std::to_string(number) + ": wrong number of arguments for " + step.command;
            return std::nullopt;
        }
        if (std::string problem = command->validate(step.args); !problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        if (section == Section::Common) {
            common.push_back(step);
        } else if (section == Section::Mine) {
            mine.push_back(step);
        }
    }
    // The lines before the first section are for every program without a section of its own.
    automation.m_steps = sawMySection ? mine : common;
    return automation;
}

std::optional<Automation> Automation::Load(const std::string& path, const std::string& program, std::string& error)
{
    // Binary mode hands the bytes over unchanged; Parse removes the CRs itself.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the automation script " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str(), program, error);
}

bool Automation::Run(testing::Driver& driver, std::ostream& out, std::ostream& err)
{
    for (const Step& step : m_steps) {
        std::string failure;
        // The first failing step ends the run; the later steps never run.
        if (!RunStep(step, driver, out, failure)) {
            err << "automation: " << m_program << ": line " << step.line << ": " << step.command;
            for (const std::string& arg : step.args) {
                err << " " << arg;
            }
            err << ": " << failure << std::endl;
            return false;
        }
    }
    return true;
}

bool Automation::RunStep(const Step& step, testing::Driver& driver, std::ostream& out, std::string& failure)
{
    const Command* command = FindCommand(step.command);
    if (command == nullptr) {
        failure = "unknown command";
        return false;
    }
    // The command writes its reason into context.failure, which is copied out whether or not run
    // succeeded.
    automation::StepContext context{driver, out, {}};
    const bool ok = command->run(context, step.args);
    failure = context.failure;
    return ok;
}

}  // namespace afx
