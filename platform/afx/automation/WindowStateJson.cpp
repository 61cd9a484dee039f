// The driver's view of a dialog as JSON, for scripts' dump command and for tests.
#include "afx/automation/Driver.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace afx::testing {
namespace {

std::string JsonString(const std::string& utf8)
{
    return nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string WindowState::ToJson() const
{
    std::ostringstream out;
    out << "{\"title\":" << JsonString(title) << ",\"visible\":" << (visible ? "true" : "false") << ",\"client\":["
        << clientWidth << "," << clientHeight << "],\"controls\":[";
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlState& c = controls[i];
        out << (i == 0 ? "" : ",") << "{\"id\":" << c.id << ",\"class\":" << JsonString(c.className)
            << ",\"text\":" << JsonString(c.text) << ",\"visible\":" << (c.visible ? "true" : "false")
            << ",\"enabled\":" << (c.enabled ? "true" : "false") << ",\"focused\":" << (c.focused ? "true" : "false")
            << ",\"rect\":[" << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << "]";
        if (c.className == "SysListView32") {
            out << ",\"columns\":[";
            for (std::size_t k = 0; k < c.columns.size(); ++k) {
                out << (k == 0 ? "" : ",") << JsonString(c.columns[k]);
            }
            out << "],\"rows\":[";
            for (std::size_t r = 0; r < c.rows.size(); ++r) {
                out << (r == 0 ? "" : ",") << "[";
                for (std::size_t k = 0; k < c.rows[r].size(); ++k) {
                    out << (k == 0 ? "" : ",") << JsonString(c.rows[r][k]);
                }
                out << "]";
            }
            out << "]";
        }
        out << "}";
    }
    out << "]}";
    return out.str();
}

}  // namespace afx::testing
