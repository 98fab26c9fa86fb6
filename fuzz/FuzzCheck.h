#pragma once
// A property that a fuzz target checks: when it does not hold, the input is reported as a finding.
#include <cstdio>
#include <cstdlib>

#define VX_FUZZ_CHECK(condition)                                                                   \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)
