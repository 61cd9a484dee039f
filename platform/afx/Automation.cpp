/*
 * Reads an automation script, keeps the steps meant for the running program, and plays them
 * through a testing driver. Load reads the file whole and hands it to Parse. Parse splits each
 * line into words, checks the command against a table of argument counts and then Validate, and
 * sorts the steps into a common list and a list for the program's own section. Run executes the
 * kept steps in order and stops at the first failure. RunStep dereferences numbers, keys and
 * answers without checking, because Parse already refused any that do not parse. The follow-rows
 * command installs a list observer that writes through a shared, mutex-guarded RowFollower.
 */
#include "afx/Automation.h"

#include "afx/ListViewWindow.h"
#include "afx/WinUser.h"
#include "machine/CodePage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace afx {
namespace {

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The executable's name, with or without ".exe", compared without regard to case.
bool SameProgram(const std::string& a, const std::string& b)
{
    // Example: "Uninstaller.EXE" and "uninstaller" both become "uninstaller". The size test keeps
    // a bare ".exe" as it is, so it never becomes an empty name.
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
    // Example: wait-text 1001 "Hello \"you\"" gives three words: wait-text, 1001 and Hello "you".
    // A quoted "" gives an empty word. On false, the words gathered so far stay in the vector, and
    // Parse discards them.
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
                // A backslash takes the next character literally, whatever it is. A backslash that
                // is the last character of the line is kept as it is.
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
            if (!closed) {
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                word += line[i++];
            }
        }
        words.push_back(word);
    }
    return true;
}

struct CommandSpec {
    std::size_t minArgs;
    std::size_t maxArgs;
};

const std::map<std::string, CommandSpec>& Commands()
{
    // The bounds count the arguments after the command word. Parse checks them before Validate, so
    // Validate and RunStep can index a[0] and a[1] within these counts.
    static const std::map<std::string, CommandSpec> commands = {
        {"timeout", {1, 1}},      {"wait-dialog", {0, 1}},  {"wait-closed", {0, 0}},   {"wait-visible", {1, 1}},
        {"wait-hidden", {1, 1}},  {"wait-enabled", {1, 1}}, {"wait-disabled", {1, 1}}, {"wait-rows", {2, 2}},
        {"wait-text", {2, 2}},    {"click", {1, 1}},        {"key", {1, 1}},           {"close", {0, 0}},
        {"sysmenu", {1, 1}},      {"answer", {1, 1}},       {"dump", {0, 1}},          {"screenshot", {1, 1}},
        {"follow-rows", {1, 2}},  {"print", {1, 1}},        {"wait-painted", {0, 0}},
    };
    return commands;
}

std::optional<int> Number(const std::string& s)
{
    if (s.empty()) {
        return std::nullopt;
    }
    try {
        std::size_t used = 0;
        // Base 0 accepts "0x10" as 16 and "010" as 8. A used count short of the size refuses
        // trailing text such as "12ab". A value out of range for long throws and gives nullopt.
        const long value = std::stol(s, &used, 0);
        if (used != s.size()) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::pair<UINT, unsigned>> KeyOf(const std::string& keyName)
{
    // Example: "Ctrl+Shift+F4" is lowered, gains Control and Shift, and leaves "f4", which maps to
    // VK_F4. A plus that ends the text stops the loop, so "ctrl++" leaves "+", which is refused.
    std::string rest = Lower(keyName);
    unsigned mods = testing::NoModifier;
    for (;;) {
        const std::size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) {
            break;
        }
        const std::string mod = rest.substr(0, plus);
        if (mod == "shift") {
            mods |= testing::Shift;
        } else if (mod == "ctrl" || mod == "control") {
            mods |= testing::Control;
        } else if (mod == "alt") {
            mods |= testing::Alt;
        } else {
            return std::nullopt;
        }
        rest = rest.substr(plus + 1);
    }
    static const std::map<std::string, UINT> names = {
        {"enter", VK_RETURN}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"tab", VK_TAB},      {"space", VK_SPACE},   {"backspace", VK_BACK}, {"left", VK_LEFT},
        {"right", VK_RIGHT},  {"up", VK_UP},         {"down", VK_DOWN},      {"f1", VK_F1},
        {"f4", VK_F4},
    };
    if (auto it = names.find(rest); it != names.end()) {
        return std::make_pair(it->second, mods);
    }
    // A single letter or digit becomes its upper-case character code. On Windows this is the
    // virtual-key code for A–Z and 0–9, so "shift+a" gives 'A' with Shift.
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        return std::make_pair(static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0]))), mods);
    }
    return std::nullopt;
}

std::optional<int> AnswerOf(const std::string& word)
{
    // Names are matched without regard to case. Any other word must be a number, which is passed
    // on as the button id itself.
    static const std::map<std::string, int> answers = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                       {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                       {"no", IDNO}};
    if (auto it = answers.find(Lower(word)); it != answers.end()) {
        return it->second;
    }
    return Number(word);
}

// Checks a step's arguments when the script is read, so that a typo fails at once and not
// in the middle of a run.
std::string Validate(const Automation::Step& step)
{
    const auto& a = step.args;
    const std::string& c = step.command;
    // An empty string means the argument parses. Commands not named below, such as print, dump or
    // wait-dialog, have nothing to check and get an empty string.
    auto needId = [&](std::size_t i) { return Number(a[i]) ? std::string() : "not a number: " + a[i]; };
    if (c == "wait-visible" || c == "wait-hidden" || c == "wait-enabled" || c == "wait-disabled" || c == "click" ||
        c == "sysmenu" || c == "follow-rows" || c == "wait-text") {
        return needId(0);
    }
    if (c == "wait-rows") {
        std::string e = needId(0);
        return e.empty() ? needId(1) : e;
    }
    if (c == "timeout") {
        // Zero and negative seconds are refused here, so the timeout step can call SetTimeout
        // without checking.
        return Number(a[0]) && *Number(a[0]) > 0 ? std::string() : "not a positive number of seconds: " + a[0];
    }
    if (c == "key") {
        return KeyOf(a[0]) ? std::string() : "unknown key: " + a[0];
    }
    if (c == "answer") {
        return AnswerOf(a[0]) ? std::string() : "unknown answer: " + a[0];
    }
    return {};
}

// Rows of the followed lists go to one stream, line by line, as they are inserted.
struct RowFollower {
    // Guards both maps, because follow-rows registers lists while FollowRow writes rows.
    std::mutex mutex;
    // Each pointer goes either to the run's output stream or to a file owned by files. A second
    // follow-rows for the same list replaces its target.
    std::map<int, std::ostream*> lists;  // list id -> where its rows go
    // Owns the files opened by follow-rows, so their streams outlive the step that opened them.
    std::vector<std::unique_ptr<std::ofstream>> files;
};

RowFollower& Follower()
{
    // Created on first use and kept for the rest of the program.
    static RowFollower follower;
    return follower;
}

std::string RowLine(int id, int index, const std::vector<std::string>& texts)
{
    // Example: row 1001 3: Name | Size. The cell texts are converted from the ANSI code page to
    // UTF-8.
    std::string line = "row " + std::to_string(id) + " " + std::to_string(index) + ":";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        line += (i == 0 ? " " : " | ") + machine::ansiToUtf8(texts[i]);
    }
    return line;
}

void FollowRow(const ListViewWindow& list, int row)
{
    RowFollower& f = Follower();
    // The lock is held while the line is written, so lines from different insertions never
    // interleave. A list that is not followed is ignored.
    std::lock_guard lock(f.mutex);
    auto it = f.lists.find(list.Id());
    if (it != f.lists.end()) {
        *it->second << RowLine(list.Id(), row, list.Row(row)) << std::endl;
    }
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
        // Stripping the carriage return lets scripts with Windows line ends be read the same way.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t first = line.find_first_not_of(" \t");
        // Blank lines and # comments are skipped, but number still counts them, so error messages
        // give the file's own line numbers.
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        const std::size_t last = line.find_last_not_of(" \t");
        const std::string trimmed = line.substr(first, last - first + 1);
        if (trimmed.front() == '[') {
            // "[]" and a header without its closing bracket are both refused.
            if (trimmed.back() != ']' || trimmed.size() < 3) {
                error = "line " + std::to_string(number) + ": a section is written [Program.exe]";
                return std::nullopt;
            }
            const bool isMine = SameProgram(trimmed.substr(1, trimmed.size() - 2), program);
            sawMySection = sawMySection || isMine;
            // Steps under another program's section are still parsed and validated, so a typo
            // there fails every program's run. They are dropped at the end of the loop.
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
        // The command is lowered so that "Click" works, while the error message quotes the word as
        // written.
        step.command = Lower(words.front());
        step.args.assign(words.begin() + 1, words.end());
        auto command = Commands().find(step.command);
        if (command == Commands().end()) {
            error = "line " + std::to_string(number) + ": unknown command: " + words.front();
            return std::nullopt;
        }
        // The count is checked before Validate, which indexes the arguments without bounds checks.
        if (step.args.size() < command->second.minArgs || step.args.size() > command->second.maxArgs) {
            error = "line " + std::to_string(number) + ": wrong number of arguments for " + step.command;
            return std::nullopt;
        }
        if (std::string problem = Validate(step); !problem.empty()) {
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
    // Binary mode leaves line ends as they are; Parse strips the carriage returns itself.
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

bool Automation::RunStep(const Step& step, testing::Driver& d, std::ostream& out, std::string& failure)
{
    const std::string& c = step.command;
    const auto& a = step.args;
    // Safe only because Validate refused any id argument that is not a number.
    auto id = [&](std::size_t i) { return *Number(a[i]); };
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            failure = what;
        }
        return ok;
    };
    if (c == "timeout") {
        d.SetTimeout(std::chrono::seconds(id(0)));
        return true;
    }
    if (c == "wait-dialog") {
        // With no argument, an empty name is passed to the driver.
        return check(d.WaitForDialog(a.empty() ? std::string() : a[0]), "no such dialog appeared in time");
    }
    if (c == "wait-painted") {
        return check(d.WaitPainted(), "the dialog was not painted in time");
    }
    if (c == "wait-closed") {
        return check(d.WaitForDialogToClose(), "the dialog did not close in time");
    }
    if (c == "wait-visible") {
        return check(d.WaitVisible(id(0)), "the control did not become visible in time");
    }
    if (c == "wait-hidden") {
        return check(d.WaitHidden(id(0)), "the control did not become hidden in time");
    }
    if (c == "wait-enabled") {
        return check(d.WaitEnabled(id(0)), "the control did not become enabled in time");
    }
    if (c == "wait-disabled") {
        return check(d.WaitDisabled(id(0)), "the control did not become disabled in time");
    }
    if (c == "wait-rows") {
        return check(d.WaitForRows(id(0), id(1)), "the list did not get that many rows in time");
    }
    if (c == "wait-text") {
        const int control = id(0);
        const std::string text = a[1];
        // Each evaluation takes a fresh state and compares the text exactly. A control that does
        // not exist yet counts as not matching.
        return check(d.WaitUntil([&] {
            const testing::WindowState state = d.State();
            const testing::ControlState* cs = state.Control(control);
            return cs != nullptr && cs->text == text;
        }),
                     "the control did not show that text in time");
    }
    if (c == "click") {
        // The && means Click is tried only once the control is visible within the timeout.
        return check(d.WaitVisible(id(0)) && d.Click(id(0)), "no such visible control to click");
    }
    if (c == "key") {
        const auto key = KeyOf(a[0]);
        // KeyOf gives a value here because Validate already checked the same key name.
        return check(d.PressKey(key->first, key->second), "no dialog to press the key in");
    }
    if (c == "close") {
        return check(d.Close(), "no dialog to close");
    }
    if (c == "sysmenu") {
        return check(d.ChooseSystemMenu(static_cast<UINT>(id(0))), "the system menu has no such enabled item");
    }
    if (c == "answer") {
        // This only sets up the answer for the next message box. Whether a box ever appears is not
        // checked here.
        d.AnswerNextMessageBox(*AnswerOf(a[0]));
        return true;
    }
    if (c == "dump") {
        if (!d.WaitForDialog()) {
            failure = "no dialog to dump";
            return false;
        }
        const std::string json = d.DumpJson();
        if (a.empty()) {
            out << json << std::endl;
            return true;
        }
        // Truncation replaces an earlier dump. The stream state tested below catches both a failed
        // open and a failed write.
        std::ofstream file(a[0], std::ios::binary | std::ios::trunc);
        file << json << '\n';
        return check(static_cast<bool>(file), "cannot write the file");
    }
    if (c == "screenshot") {
        if (!d.WaitForDialog()) {
            failure = "no dialog to take a screenshot of";
            return false;
        }
        return check(d.Grab().save(QString::fromStdString(a[0]), "PNG"), "cannot write the PNG file");
    }
    if (c == "print") {
        out << a[0] << std::endl;
        return true;
    }
    if (c == "follow-rows") {
        const int list = id(0);
        std::ostream* target = &out;
        RowFollower& f = Follower();
        // The file is opened before anything is registered, so a file that cannot be opened leaves
        // the follower untouched.
        if (a.size() == 2) {
            auto file = std::make_unique<std::ofstream>(a[1], std::ios::binary | std::ios::trunc);
            if (!*file) {
                failure = "cannot write the file";
                return false;
            }
            target = file.get();
            std::lock_guard lock(f.mutex);
            // Moving the file into files keeps the target pointer valid after this step returns.
            f.files.push_back(std::move(file));
        }
        // The rows already there first, then each row as it is inserted; both on the
        // user-interface thread, so that no row is missed or printed twice.
        d.OnUi([&] {
            // The lock covers both the registration and the writing of the existing rows, so a
            // FollowRow call waits until those rows are out.
            std::lock_guard lock(f.mutex);
            f.lists[list] = target;
            // The observer serves every list; FollowRow writes only the rows of lists registered
            // in lists.
            ListViewWindow::SetRowObserver(&FollowRow);
            const testing::WindowState state = d.State();
            if (const testing::ControlState* cs = state.Control(list)) {
                for (std::size_t r = 0; r < cs->rows.size(); ++r) {
                    std::string line = "row " + std::to_string(list) + " " + std::to_string(r) + ":";
                    for (std::size_t k = 0; k < cs->rows[r].size(); ++k) {
                        line += (k == 0 ? " " : " | ") + cs->rows[r][k];
                    }
                    *target << line << std::endl;
                }
            }
        });
        return true;
    }
    // Reached only by a command in the table that has no branch above, because Parse refuses any
    // command not in the table.
    failure = "unknown command";
    return false;
}

}  // namespace afx
