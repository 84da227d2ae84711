// Allocator for the memory store's rings: tens of megabytes read at 48 scattered places at once.
// Large rings are aligned to 2 MB and offered to the kernel for huge pages, so a few TLB entries
// cover all of them and every instance gets the same page layout rather than whatever the heap
// hands out; the vector's zero fill in prepare then touches every page before audio runs.
// Construction only: never used on the audio thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

namespace vimo::zemb
{
template <typename T>
struct RingAllocator
{
    using value_type = T;

    static constexpr std::size_t hugePage = std::size_t (2) << 20;

    RingAllocator() noexcept = default;
    template <typename U>
    RingAllocator (const RingAllocator<U>&) noexcept {}

    T* allocate (std::size_t n)
    {
        const std::size_t bytes = n * sizeof (T);

        if (bytes < hugePage)
        {
            if (void* p = std::malloc (bytes > 0 ? bytes : 1))
                return static_cast<T*> (p);

            throw std::bad_alloc();
        }

        const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        void* p = std::aligned_alloc (hugePage, rounded);

        if (p == nullptr)
            throw std::bad_alloc();

#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise (p, rounded, MADV_HUGEPAGE);   // a hint: without huge pages the ring still works
#endif
        return static_cast<T*> (p);
    }

    void deallocate (T* p, std::size_t) noexcept { std::free (p); }

    template <typename U>
    bool operator== (const RingAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!= (const RingAllocator<U>&) const noexcept { return false; }
};
} // namespace vimo::zemb
