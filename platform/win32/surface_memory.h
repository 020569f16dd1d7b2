// Memory for the pixels of windows' surfaces. While frames go to an X server that shares memory
// with the program, a surface of a frame's size lives in a segment the server maps as well, so that
// a frame is shown without being copied (x11_display); otherwise it is ordinary memory.
#pragma once
#include <cstddef>
#include <new>

namespace win32 {

void* AllocateSurfaceMemory(size_t bytes);
void FreeSurfaceMemory(void* memory, size_t bytes);

// The segment that holds `memory`, or -1 where it is ordinary memory.
int SurfaceSegment(const void* memory);

template <class T>
struct SurfaceAllocator {
  using value_type = T;
  SurfaceAllocator() = default;
  template <class U>
  SurfaceAllocator(const SurfaceAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateSurfaceMemory(n * sizeof(T)));
  }
  void deallocate(T* memory, size_t n) { FreeSurfaceMemory(memory, n * sizeof(T)); }
  template <class U>
  bool operator==(const SurfaceAllocator<U>&) const {
    return true;
  }
};

}  // namespace win32
