// The tool's reference page and bash completion, written from the same definitions that
// parse the command line, so neither can fall behind. The hidden command `docs` prints them;
// a test holds the committed copies to what it prints.
#include "Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Commands with an empty group are hidden (docs sets one), so only grouped commands appear in the
// page and the completion.
std::vector<const CLI::App*> VisibleCommands(const CLI::App& command)
{
    std::vector<const CLI::App*> visible;
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App* app) { return !app->get_group().empty(); })) {
        visible.push_back(sub);
    }
    return visible;
}

std::string CommandPath(const CLI::App& command)
{
    // Joins names from the root down with spaces, e.g. "vantrel-machine diff".
    return command.get_parent() ? CommandPath(*command.get_parent()) + " " + command.get_name() : command.get_name();
}

void WritePage(const CLI::App& command, std::string& page)
{
    // Depth-first, each command's section before its subcommands', each holding its --help text in
    // a text fence.
    page += "\n## " + CommandPath(command) + "\n\n```text\n" + command.help() + "```\n";
    for (const CLI::App* sub : VisibleCommands(command)) {
        WritePage(*sub, page);
    }
}

// The words that may follow a command: its commands and its options.
std::string CompletionWords(const CLI::App& command)
{
    std::string words;
    // Space-separated; the first word gets no leading space.
    auto add = [&](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
    for (const CLI::App* sub : VisibleCommands(command)) {
        add(sub->get_name());
    }
    for (const CLI::Option* option : command.get_options()) {
        // Long names get "--", short names "-", for the command's own options only.
        for (const std::string& name : option->get_lnames()) add("--" + name);
        for (const std::string& name : option->get_snames()) add("-" + name);
    }
    return words;
}

// Paths are built with slashes from an empty root, e.g. "/reg" then "/reg/query"; `paths` collects
// them joined by "|" as one bash case pattern, and `cases` gets one branch per path setting its
// words.
void WriteCompletionCases(const CLI::App& command, const std::string& path, std::string& paths, std::string& cases)
{
    cases += "    \"" + path + "\") words=\"" + CompletionWords(command) + "\" ;;\n";
    for (const CLI::App* sub : VisibleCommands(command)) {
        const std::string subPath = path + "/" + sub->get_name();
        paths += (paths.empty() ? "" : "|") + subPath;
        WriteCompletionCases(*sub, subPath, paths, cases);
    }
}

int PrintPage()
{
    // A fresh tool is defined here rather than the running one, so the output depends only on the
    // definitions; the table is filled but not used.
    CLI::App tool{"", "vantrel-machine"};
    CommandTable table;
    DefineTool(tool, table);
    std::string page = "# vantrel-machine reference\n\n"
                       "Every command and its options, as `--help` prints them. Written by "
                       "`vantrel-machine docs --page`; edit the definitions in `tools/vantrel-machine/`, not this page.\n";
    WritePage(tool, page);
    std::fputs(page.c_str(), stdout);
    return 0;
}

int PrintCompletion()
{
    CLI::App tool{"", "vantrel-machine"};
    CommandTable table;
    DefineTool(tool, table);
    std::string paths;
    std::string cases;
    WriteCompletionCases(tool, "", paths, cases);
    // The script walks the words before the cursor, extending the path while "path/word" is a
    // known command path, then offers that path's words; e.g. "reg qu" offers reg's words, and
    // when none match the current word it falls back to file names.
    std::printf("# bash completion for vantrel-machine. Written by `vantrel-machine docs --completion`.\n"
                "# Source it, or install it as /usr/share/bash-completion/completions/vantrel-machine.\n"
                "_vantrel_machine()\n"
                "{\n"
                "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" path=\"\" word words=\"\"\n"
                "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
                "        case \"$path/$word\" in\n"
                "        %s) path=\"$path/$word\" ;;\n"
                "        esac\n"
                "    done\n"
                "    case \"$path\" in\n"
                "%s"
                "    esac\n"
                "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
                "    if [ ${#COMPREPLY[@]} -eq 0 ]; then\n"
                "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                "    fi\n"
                "}\n"
                "complete -o filenames -F _vantrel_machine vantrel-machine\n",
                paths.c_str(), cases.c_str());
    return 0;
}

} // namespace

void AddDocsCommand(CLI::App& tool, CommandTable& table)
{
    CLI::App* docs = tool.add_subcommand("docs", "Print the reference page or the bash completion script.");
    // The empty group keeps docs out of VisibleCommands and so out of the page and completion it
    // prints.
    docs->group(""); // hidden: for the build and its tests
    auto page = std::make_shared<bool>(false);
    auto completion = std::make_shared<bool>(false);
    CLI::Option* pageFlag = docs->add_flag("--page", *page, "the reference page (Markdown)");
    // excludes makes giving both flags a parse error.
    docs->add_flag("--completion", *completion, "the bash completion script")->excludes(pageFlag);
    table.add(docs, [page, completion] {
        if (*page) return PrintPage();
        if (*completion) return PrintCompletion();
        // Neither flag: wrong usage, status 2.
        return UsageError("docs", "--page or --completion");
    });
}
