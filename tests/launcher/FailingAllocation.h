// Makes allocations of the calling thread fail while an object of this class lives, to see how
// code meets running out of memory. The first `allowed` allocations still succeed; every one
// after them fails (operator new throws std::bad_alloc, the nothrow form returns null).
// Other threads are not affected.
#pragma once

class FailingAllocation {
public:
    explicit FailingAllocation(int allowed = 0);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Allocations refused so far.
    int refused() const;
};
