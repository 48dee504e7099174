// The counting operator new of every benchmark program and of the tests that count allocations: each
// form counts once and takes its memory from malloc, so the matching deletes free it.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCount.h"

namespace {

// Constant-initialised, so allocations made by static initialisers of other files are counted
// correctly too.
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    // Relaxed order is enough: the total must be exact, but no other data is published through it.
    // The count rises before the memory is requested, so a failed allocation counts as well.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which OrThrow would take for exhaustion; one byte gives the
    // distinct non-null pointer that new owes for size zero.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* memory = nullptr;
    // posix_memalign refuses alignments below a pointer's size: with 8-byte pointers a request for
    // 4 becomes 8, while 64 stays 64.
    std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    return posix_memalign(&memory, align, size == 0 ? 1 : size) == 0 ? memory : nullptr;
}

// Separates the throwing forms from the nothrow ones, which skip it and hand null to the caller.
void* OrThrow(void* memory) {
    if (!memory) throw std::bad_alloc();
    return memory;
}

}  // namespace

namespace benchsupport {

// Callers subtract two readings: 1000 before and 1300 after a loop of 100 iterations make
// CountAllocations report 3.
uint64_t AllocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace benchsupport

void* operator new(std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
    return OrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return OrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// Size and alignment are ignored in the forms below, since free also releases what posix_memalign
// returned.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
