// Memory from malloc with a single owner that frees it. The tool allocates this way rather than
// with new, whose run-time support would bring the exception machinery, and the work it does at
// start-up, into every run.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(void* memory) const { free(memory); }
};

template <typename T>
using HeapPtr = std::unique_ptr<T, FreeDeleter>;

// Returns room for `count` objects of T, not initialised, or null when memory runs out.
template <typename T>
HeapPtr<T> Allocate(size_t count) {
  return HeapPtr<T>(static_cast<T*>(malloc(count * sizeof(T))));
}
