/*
 * Finds a control of a state snapshot by id with a linear search. The first match wins, and the
 * result is null if there is none.
 */
#include "afx/automation/Driver.h"

namespace afx::testing {

const ControlState* WindowState::Control(int id) const
{
    for (const ControlState& control : controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

}  // namespace afx::testing
