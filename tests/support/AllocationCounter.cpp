/*
 * Replaces every global operator new and delete so that each allocation and each non-null free on
 * a thread bumps thread-local counters, but only while that thread's counting flag is on. An
 * `AllocationCounter` records the counts on construction, turns counting on, and reports the
 * differences since then. Its destructor puts back the flag it found, so a counter made inside
 * another leaves the outer one still counting.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that timers or other threads of a test cannot pollute an audio-thread count.
thread_local bool counting = false;
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t freeCount = 0;

// The count is raised before `malloc` runs, so a failed request is counted too. A size of 0 asks
// for 1 byte so that a distinct pointer comes back. A null result throws, as a throwing operator
// new must.
void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationCount;

    const auto align = static_cast<std::size_t> (alignment);
    // `aligned_alloc` takes a size that is a multiple of the alignment, so the size is rounded up.
    // For example, 20 bytes at alignment 16 gives (20 + 15) / 16 * 16 = 32, and a size of 0 gives
    // 16.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}

// Blocks from both `malloc` and `aligned_alloc` are given back with `free`, so one release serves
// every delete. Null pointers are never counted.
void release (void* p) noexcept
{
    if (p != nullptr && counting)
        ++freeCount;

    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn the `bad_alloc` from `allocate` into a null result.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace vimo::test
{
// Counts are kept from the moment of construction, so `allocations()` and `frees()` report only
// what happened since then on this thread.
AllocationCounter::AllocationCounter()
    : allocationsAtStart (allocationCount), freesAtStart (freeCount), wasCounting (counting)
{
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = wasCounting; }

std::int64_t AllocationCounter::allocations() const { return allocationCount - allocationsAtStart; }
std::int64_t AllocationCounter::frees() const { return freeCount - freesAtStart; }
} // namespace vimo::test
