#pragma once

#include <cstdint>

namespace benchsupport {

/// Calls of operator new (every form, every thread) since the program started. The benchmark programs and
/// the tests that check a call allocates nothing link the counting operator new (AllocationCounter.cpp),
/// so any of them can tell what a stretch of code allocated.
uint64_t AllocationCount();

}  // namespace benchsupport
