// The reader's malloc, calloc and realloc are glibc's own, seen on their way
// out: glibc lets a program replace them so, and its other allocation
// functions serve the same heap. Not in the sanitizer build, whose own
// allocator stands in for them.
#include "AllocationWatch.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<bool> s_fFailed{false};
} // namespace

namespace iconreader {

bool TakeAllocationFailure()
{
    return s_fFailed.exchange(false, std::memory_order_relaxed);
}

} // namespace iconreader

#ifndef HV_SANITIZE
extern "C" {

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    if (!p && size != 0)
        s_fFailed.store(true, std::memory_order_relaxed);
    return p;
}

void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    if (!p && count != 0 && size != 0)
        s_fFailed.store(true, std::memory_order_relaxed);
    return p;
}

void* realloc(void* old, size_t size)
{
    void* p = __libc_realloc(old, size);
    if (!p && size != 0)
        s_fFailed.store(true, std::memory_order_relaxed);
    return p;
}

} // extern "C"
#endif
