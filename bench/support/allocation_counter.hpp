#pragma once

#include <cstdint>

namespace bench_support {

// Every operator new of the benchmark process counts here.
uint64_t allocationCount();

}  // namespace bench_support
