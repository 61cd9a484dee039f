// plan: the wizard's removal run with actions that only decide, on this machine as it is.
#include "Commands.h"
#include "PlannedActions.h"

#include "ManifestRules.h"
#include "RemovalWorker.h"

#include "machine/CodePage.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The progress list and completion texts as the page would end up showing them.
class CPlannedProgress : public IRemovalProgress {
public:
    // Rows start with kFirstProgressRow and the texts with the success texts for the product.
    // SetIncompleteTexts later replaces only the message and subheading, so the heading printed is
    // always the one SuccessTexts gave.
    explicit CPlannedProgress(const CString& strProductName)
        : m_rows{kFirstProgressRow}, m_texts(SuccessTexts(strProductName))
    {
    }

    const std::vector<std::string>& Rows() const { return m_rows; }
    const CompletionTexts& Texts() const { return m_texts; }

    // BeginRun, Pause and ShowCompletion do nothing: the preview has no page to refresh and
    // nothing to wait on, so only the inserted rows and the texts matter.
    void BeginRun() override {}
    int GetRowCount() override { return static_cast<int>(m_rows.size()); }
    void InsertRow(int nIndex, LPCSTR pszText) override
    {
        // The index is clamped, never rejected: a negative index inserts at the front and one past
        // the end appends. With 2 rows, index 5 inserts at position 2.
        const size_t at = nIndex < 0 ? 0 : std::min(static_cast<size_t>(nIndex), m_rows.size());
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), pszText);
    }
    void Pause() override {}
    void SetIncompleteTexts(const CString& strMessage, const CString& strSubheading) override
    {
        m_texts.message = strMessage;
        m_texts.subheading = strSubheading;
    }
    void ShowCompletion() override {}

private:
    std::vector<std::string> m_rows;
    CompletionTexts m_texts;
};

// The wizard's strings are ANSI in the machine's code page; both overloads turn them into UTF-8
// for the terminal and for JSON, which needs valid UTF-8.
std::string Utf8(const std::string& ansi)
{
    return machine::ansiToUtf8(ansi);
}

std::string Utf8(const CString& ansi)
{
    return machine::ansiToUtf8(static_cast<LPCSTR>(ansi));
}

// Output order: every progress row first, then the actions in the order the run took them, then
// heading, subheading and message. A value name appears in brackets only for actions that carry
// one.
void PrintText(const CPlannedProgress& progress, const std::vector<PlannedAction>& actions)
{
    for (const std::string& row : progress.Rows()) {
        std::printf("row: %s\n", Utf8(row).c_str());
    }
    for (const PlannedAction& action : actions) {
        const std::string value = action.value.empty() ? "" : " [" + Utf8(action.value) + "]";
        std::printf("action: %s %s%s: %s\n", action.action.c_str(), Utf8(action.target).c_str(), value.c_str(),
                    action.outcome.c_str());
    }
    std::printf("heading: %s\n", Utf8(progress.Texts().heading).c_str());
    std::printf("subheading: %s\n", Utf8(progress.Texts().subheading).c_str());
    std::printf("message: %s\n", Utf8(progress.Texts().message).c_str());
}

void PrintJson(const CPlannedProgress& progress, const std::vector<PlannedAction>& actions)
{
    // ordered_json keeps keys in insertion order, so each action line reads action, target, the
    // optional value, then outcome.
    const auto line = [](const nlohmann::ordered_json& json) { std::printf("%s\n", json.dump().c_str()); };
    for (const std::string& row : progress.Rows()) {
        line({{"row", Utf8(row)}});
    }
    for (const PlannedAction& action : actions) {
        nlohmann::ordered_json json = {{"action", action.action}, {"target", Utf8(action.target)}};
        if (!action.value.empty()) {
            json["value"] = Utf8(action.value);
        }
        json["outcome"] = action.outcome;
        line(json);
    }
    line({{"heading", Utf8(progress.Texts().heading)},
          {"subheading", Utf8(progress.Texts().subheading)},
          {"message", Utf8(progress.Texts().message)}});
}

// Returns 0 whatever the actions decide: refusals and absences are part of the printed plan, not
// failures. Only a missing machine or an unreadable manifest header fails.
int RunPlan(const std::string& manifestUtf8, bool json)
{
    auto m = machine::Machine::current();
    if (!m) {
        return Fail("plan", "no machine (see the message above)");
    }
    // The argument arrives as UTF-8, but the wizard's code reads ANSI paths, so it is converted
    // once here and the ANSI form is used everywhere below.
    const std::string manifest = machine::utf8ToAnsi(manifestUtf8);
    CString strProductName;
    if (!ReadManifestHeader(manifest.c_str(), 1, &strProductName)) {
        return Fail("plan", manifestUtf8 + ": the manifest is missing or cannot be read");
    }
    CPlannedActions actions(*m, manifest.c_str());
    CPlannedProgress progress(strProductName);
    // The worker gets planned actions, so the run reaches the machine only through reading calls.
    // Its results are read back from actions and progress afterwards.
    CRemovalWorker(actions, progress, manifest.c_str(), strProductName).Run();
    if (json) {
        PrintJson(progress, actions.Actions());
    } else {
        PrintText(progress, actions.Actions());
    }
    return 0;
}

} // namespace

void AddPlanCommand(CLI::App& tool, CommandTable& table)
{
    // Held in a shared_ptr because CLI11 writes parsed values into these fields and the command
    // lambda reads them after this function has returned.
    struct Args {
        std::string manifest;
        bool json = false;
    };
    auto args = std::make_shared<Args>();
    CLI::App* plan = tool.add_subcommand(
        "plan", "Preview the uninstall a manifest asks for on this machine, changing nothing.");
    plan->add_option("MANIFEST", args->manifest, "the uninstall manifest as the wizard reads it: a Windows path (a host file is Z: and its path)")->required();
    plan->add_flag("--json", args->json, "one JSON object a line instead of text");
    plan->footer("Prints the wizard's progress rows in the order the page shows them (row:), then every action in\n"
                 "the order the run takes it with what it would do here (action: ... deleted, not found, kept,\n"
                 "not empty, refused, ..., absent), then the completion texts (heading:, subheading:, message:).");
    table.add(plan, [args] { return RunPlan(args->manifest, args->json); });
}
