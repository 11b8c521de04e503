// Memory from malloc with a single owner that frees it. The tool allocates this way rather than
// with new, whose run-time support would bring the exception machinery, and the work it does at
// start-up, into every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(void* memory) const { free(memory); }
};

template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

// Returns room for `count` objects of T, not initialised, or null when memory runs out or their
// size in bytes does not fit in a size_t. A count of 0 gives a valid pointer to no objects, never
// null, since malloc(0) may return null.
template <typename T>
HeapPtr<T> Allocate(size_t count) {
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  return HeapPtr<T>(static_cast<T*>(malloc(count == 0 ? 1 : count * sizeof(T))));
}
