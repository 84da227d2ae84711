// Counts heap allocations made on the current thread while a counter is alive, so a test can prove
// that rendering audio allocates nothing. The test binaries replace the global operator new to feed it.
#pragma once

#include <cstdint>

namespace vimo::test
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // Allocations and frees seen on this thread since construction.
    std::int64_t allocations() const;
    std::int64_t frees() const;

private:
    std::int64_t allocationsAtStart;
    std::int64_t freesAtStart;
    bool wasCounting;
};
} // namespace vimo::test
