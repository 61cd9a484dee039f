// The driver's view of a dialog as JSON, for scripts' dump command and for tests.
#include "afx/automation/Driver.h"

#include <nlohmann/json.hpp>

namespace afx::testing {

std::string WindowState::ToJson() const
{
    using Json = nlohmann::ordered_json;
    Json controlList = Json::array();
    for (const ControlState& c : controls) {
        Json control = {{"id", c.id},
                        {"class", c.className},
                        {"text", c.text},
                        {"visible", c.visible},
                        {"enabled", c.enabled},
                        {"focused", c.focused},
                        {"rect", {c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}}};
        if (c.className == "SysListView32") {
            control["columns"] = c.columns;
            control["rows"] = c.rows;
        }
        controlList.push_back(std::move(control));
    }
    Json state = {{"title", title},
                  {"visible", visible},
                  {"client", {clientWidth, clientHeight}},
                  {"controls", std::move(controlList)}};
    // Window texts may hold bytes that are not UTF-8; they are replaced, never thrown on.
    return state.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace afx::testing
