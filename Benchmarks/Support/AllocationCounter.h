#pragma once
// Counts the heap allocations of a benchmark binary: linking this replaces the
// global operator new with one that counts before it allocates.

#include <cstdint>

namespace BenchmarkSupport
{
// Allocations through operator new since the program started.
uint64_t AllocationCount();
} // namespace BenchmarkSupport
