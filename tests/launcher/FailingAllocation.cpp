/*
 * Replaces the test program's global allocation and deallocation functions with versions built on
 * malloc and free, gated by a per-thread budget. A FailingAllocation object arms its thread's
 * budget with a count of allocations still allowed. Each allocation on that thread uses up one,
 * and once none are left, Refuse counts it and refuses it. Destruction disarms the thread, but the
 * refusal count stays readable until the thread is armed again.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

// The test program's own global allocation functions: plain malloc and free, with a
// per-thread budget that can run out.
namespace {

thread_local bool t_armed = false;
thread_local int t_allowed = 0;
thread_local int t_refused = 0;

bool Refuse()
{
    if (!t_armed) {
        return false;
    }
    if (t_allowed > 0) {
        --t_allowed;
        return false;
    }
    ++t_refused;
    return true;
}

void* Allocate(std::size_t size) noexcept
{
    if (Refuse()) {
        return nullptr;
    }
    // A zero-byte request still takes one byte from malloc, so a successful new never yields null
    // for size 0.
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

FailingAllocation::FailingAllocation(int allowed)
{
    t_allowed = allowed;
    t_refused = 0;
    t_armed = true;
}

FailingAllocation::~FailingAllocation()
{
    t_armed = false;
}

int FailingAllocation::refused() const
{
    return t_refused;
}

void* operator new(std::size_t size)
{
    void* p = Allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
