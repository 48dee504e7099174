#pragma once

namespace engine::test {

/// Calls of the plain and array operator new in this test executable since it started (it links a
/// counting operator new), so a test can tell whether a call allocated.
unsigned long AllocationCount();

}  // namespace engine::test
