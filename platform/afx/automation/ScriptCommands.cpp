/*
 * Holds the script language's command table and its helpers. Validators parse arguments into
 * numbers, keys and message-box answers when a script is read, and the run functions use the same
 * parsers when a step executes, working through the StepContext's driver and output stream.
 * FindCommand looks a name up in the table. Followed list rows are written from callbacks to
 * standard output or to files that a static RowFiles keeps open.
 */
#include "afx/automation/ScriptCommands.h"

#include "afx/automation/Png.h"
#include "afx/automation/WindowApi.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace afx::automation {
namespace {

std::optional<int> Number(const std::string& s)
{
    if (s.empty()) {
        return std::nullopt;
    }
    try {
        std::size_t used = 0;
        // Base 0 accepts decimal, 0x hex and leading-zero octal: "0x10" gives 16 and "010" gives
        // 8. Text with trailing characters, such as "12a", is refused, and the exceptions stol
        // throws on no digits or overflow become nullopt.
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
    // Modifiers are peeled off the front one at a time: "ctrl+shift+a" gives Control | Shift with
    // the key 'A'.
    std::string rest = Lower(keyName);
    unsigned mods = testing::NoModifier;
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A '+' that is the last character ends the loop, so it stays as part of the key name.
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
    // A single letter or digit maps to its upper-case character code, so "a" gives 'A' (0x41).
    if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        return std::make_pair(static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0]))), mods);
    }
    return std::nullopt;
}

std::optional<int> AnswerOf(const std::string& word)
{
    static const std::map<std::string, int> answers = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                       {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                       {"no", IDNO}};
    if (auto it = answers.find(Lower(word)); it != answers.end()) {
        return it->second;
    }
    // Any other word that parses as a number is passed on as a raw answer code.
    return Number(word);
}

// Where followed rows go: standard output or files the script named, kept open until the
// process ends because rows keep coming after the script is done.
struct RowFiles {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::ofstream>> files;
};

RowFiles& OpenRowFiles()
{
    // The static instance is shared by every FollowRows call, so one mutex and one file list serve
    // all followers until the process exits.
    static RowFiles files;
    return files;
}

// texts: UTF-8.
std::string RowLine(int id, std::size_t index, const std::vector<std::string>& texts)
{
    // For example, id 7, index 2 and texts {"a", "b"} give "row 7 2: a | b"; with no texts the
    // line ends at the colon.
    std::string line = "row " + std::to_string(id) + " " + std::to_string(index) + ":";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        line += (i == 0 ? " " : " | ") + texts[i];
    }
    return line;
}

// Argument checks, run when the script is read so that a typo fails at once and not in the
// middle of a run: empty when the arguments are fine.
std::string NoCheck(const Args&)
{
    return {};
}

std::string NeedNumber(const std::string& word)
{
    return Number(word) ? std::string() : "not a number: " + word;
}

std::string FirstIsNumber(const Args& a)
{
    // Reads a[0] without a size check; every table entry that uses this validator has minArgs of
    // at least 1.
    return NeedNumber(a[0]);
}

std::string BothAreNumbers(const Args& a)
{
    const std::string first = NeedNumber(a[0]);
    // The first argument's error is reported in preference to the second's.
    return first.empty() ? NeedNumber(a[1]) : first;
}

std::string PositiveSeconds(const Args& a)
{
    // Zero and negative values are refused along with non-numbers.
    return Number(a[0]) && *Number(a[0]) > 0 ? std::string() : "not a positive number of seconds: " + a[0];
}

std::string KnownKey(const Args& a)
{
    return KeyOf(a[0]) ? std::string() : "unknown key: " + a[0];
}

std::string KnownAnswer(const Args& a)
{
    return AnswerOf(a[0]) ? std::string() : "unknown answer: " + a[0];
}

int Id(const Args& a, std::size_t i)
{
    // Dereferences without a check. Each command that calls it uses a validator that has already
    // checked that same argument with Number.
    return *Number(a[i]);
}

bool Dump(StepContext& c, const Args& a)
{
    // With no title this waits, up to the driver's timeout, for any dialog.
    if (!c.driver.WaitForDialog()) {
        c.failure = "no dialog to dump";
        return false;
    }
    const std::string json = c.driver.DumpJson();
    if (a.empty()) {
        c.out << json << std::endl;
        return true;
    }
    // Writing to a named file truncates it, and success is judged from the stream's state after
    // the write.
    std::ofstream file(a[0], std::ios::binary | std::ios::trunc);
    file << json << '\n';
    return c.Check(static_cast<bool>(file), "cannot write the file");
}

bool Screenshot(StepContext& c, const Args& a)
{
    if (!c.driver.WaitForDialog()) {
        c.failure = "no dialog to take a screenshot of";
        return false;
    }
    // WritePng also fails when Grab returns an empty image.
    return c.Check(testing::WritePng(c.driver.Grab(), a[0]), "cannot write the PNG file");
}

bool FollowRows(StepContext& c, const Args& a)
{
    const int list = Id(a, 0);
    std::ostream* target = &c.out;
    RowFiles& files = OpenRowFiles();
    if (a.size() == 2) {
        // The file is opened before anything is registered, so a failed open leaves neither a file
        // entry nor a follower behind.
        auto file = std::make_unique<std::ofstream>(a[1], std::ios::binary | std::ios::trunc);
        if (!*file) {
            c.failure = "cannot write the file";
            return false;
        }
        // The raw pointer stays valid because the unique_ptr is moved into the static list, which
        // is never emptied.
        target = file.get();
        std::lock_guard lock(files.mutex);
        files.files.push_back(std::move(file));
    }
    // The callback captures the target pointer and the list id by value, so it does not refer to
    // this step's context except through target.
    c.driver.FollowRows(list, [target, list](int row, const std::vector<std::string>& texts) {
        // The same mutex that guards the file list serialises lines from all followers, so lines
        // written to one stream never interleave.
        std::lock_guard lock(OpenRowFiles().mutex);
        *target << RowLine(list, static_cast<std::size_t>(row), texts) << std::endl;
    });
    return true;
}

// FindCommand searches this table in order. Each entry gives name, minArgs, maxArgs, validator and
// run function.
const Command kCommands[] = {
    {"timeout", 1, 1, PositiveSeconds,
     [](StepContext& c, const Args& a) {
         // The seconds convert implicitly to the driver's millisecond timeout.
         c.driver.SetTimeout(std::chrono::seconds(Id(a, 0)));
         return true;
     }},
    {"wait-dialog", 0, 1, NoCheck,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitForDialog(a.empty() ? std::string() : a[0]), "no such dialog appeared in time");
     }},
    {"wait-painted", 0, 0, NoCheck,
     [](StepContext& c, const Args&) { return c.Check(c.driver.WaitPainted(), "the dialog was not painted in time"); }},
    {"wait-closed", 0, 0, NoCheck,
     [](StepContext& c, const Args&) {
         return c.Check(c.driver.WaitForDialogToClose(), "the dialog did not close in time");
     }},
    {"wait-visible", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitVisible(Id(a, 0)), "the control did not become visible in time");
     }},
    {"wait-hidden", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitHidden(Id(a, 0)), "the control did not become hidden in time");
     }},
    {"wait-enabled", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitEnabled(Id(a, 0)), "the control did not become enabled in time");
     }},
    {"wait-disabled", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitDisabled(Id(a, 0)), "the control did not become disabled in time");
     }},
    {"wait-rows", 2, 2, BothAreNumbers,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.WaitForRows(Id(a, 0), Id(a, 1)), "the list did not get that many rows in time");
     }},
    {"wait-text", 2, 2, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         const int control = Id(a, 0);
         // Each poll takes a full State snapshot and compares the control's UTF-8 text exactly
         // with the argument.
         const bool shown = c.driver.WaitUntil([&] {
             const testing::WindowState state = c.driver.State();
             const testing::ControlState* cs = state.Control(control);
             return cs != nullptr && cs->text == a[1];
         });
         return c.Check(shown, "the control did not show that text in time");
     }},
    {"click", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         // Waiting for visibility first lets a click on a control that appears later still succeed
         // within the timeout. The && stops there if it never does.
         return c.Check(c.driver.WaitVisible(Id(a, 0)) && c.driver.Click(Id(a, 0)), "no such visible control to click");
     }},
    {"key", 1, 1, KnownKey,
     [](StepContext& c, const Args& a) {
         const auto key = KeyOf(a[0]);
         // KnownKey has already checked that the same argument parses, so key holds a value.
         return c.Check(c.driver.PressKey(key->first, key->second), "no dialog to press the key in");
     }},
    {"close", 0, 0, NoCheck, [](StepContext& c, const Args&) { return c.Check(c.driver.Close(), "no dialog to close"); }},
    {"sysmenu", 1, 1, FirstIsNumber,
     [](StepContext& c, const Args& a) {
         return c.Check(c.driver.ChooseSystemMenu(static_cast<UINT>(Id(a, 0))), "the system menu has no such enabled item");
     }},
    {"answer", 1, 1, KnownAnswer,
     [](StepContext& c, const Args& a) {
         // KnownAnswer has already accepted the word, so AnswerOf has a value; the answer is
         // queued for the next message box.
         c.driver.AnswerNextMessageBox(*AnswerOf(a[0]));
         return true;
     }},
    {"dump", 0, 1, NoCheck, Dump},
    {"screenshot", 1, 1, NoCheck, Screenshot},
    {"follow-rows", 1, 2, FirstIsNumber, FollowRows},
    {"print", 1, 1, NoCheck,
     [](StepContext& c, const Args& a) {
         c.out << a[0] << std::endl;
         return true;
     }},
};

}  // namespace

std::string Lower(std::string s)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

const Command* FindCommand(const std::string& name)
{
    // The comparison is exact, so names in mixed case find nothing.
    for (const Command& command : kCommands) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace afx::automation
