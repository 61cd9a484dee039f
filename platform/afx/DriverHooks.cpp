/*
 * Holds the installed driver hooks in one atomic pointer, so any thread reads what Install last
 * stored.
 */
#include "afx/DriverHooks.h"

#include <atomic>

namespace afx {
namespace {

std::atomic<DriverHooks*> g_hooks{nullptr};

}  // namespace

void DriverHooks::Install(DriverHooks* hooks)
{
    g_hooks.store(hooks);
}

DriverHooks* DriverHooks::Installed()
{
    return g_hooks.load();
}

}  // namespace afx
