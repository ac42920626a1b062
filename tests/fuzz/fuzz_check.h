/*
 * Gives the fuzz targets one check macro, which prints the failed condition and its place to
 * stderr before aborting.
 */
#pragma once
// Fuzz oracles abort with a message, so libFuzzer saves the input.

#include <cstdio>
#include <cstdlib>

// The do/while makes this a single statement, so it can follow an unbraced if.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
