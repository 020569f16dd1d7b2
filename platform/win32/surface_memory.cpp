#include "platform/win32/surface_memory.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <map>
#include <mutex>

#include "platform/win32/x11_display.h"

namespace win32 {

namespace {

// The surfaces of controls and of small windows are not worth a segment each.
constexpr size_t kSegmentFrom = 256 * 1024;

struct Segments {
  std::mutex mutex;
  std::map<const void*, int> ids;  // where each segment is mapped
};

Segments& Held() {
  static Segments* segments = new Segments;  // surfaces may be freed as the process ends
  return *segments;
}

}  // namespace

void* AllocateSurfaceMemory(size_t bytes) {
  if (bytes >= kSegmentFrom && x11::SharesMemory()) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id >= 0) {
      void* memory = shmat(id, nullptr, 0);
      // Marked for removal at once, the segment goes when the program and the server have let go
      // of it, however the program ends; the server may still map it until then.
      shmctl(id, IPC_RMID, nullptr);
      if (memory != reinterpret_cast<void*>(-1)) {
        Segments& segments = Held();
        std::lock_guard lock(segments.mutex);
        segments.ids[memory] = id;
        return memory;
      }
    }
  }
  return ::operator new(bytes);
}

void FreeSurfaceMemory(void* memory, size_t) {
  int id = -1;
  {
    Segments& segments = Held();
    std::lock_guard lock(segments.mutex);
    const auto it = segments.ids.find(memory);
    if (it != segments.ids.end()) {
      id = it->second;
      segments.ids.erase(it);
    }
  }
  if (id < 0) {
    ::operator delete(memory);
    return;
  }
  x11::ForgetSegment(id);  // the server lets go first
  shmdt(memory);
}

int SurfaceSegment(const void* memory) {
  Segments& segments = Held();
  std::lock_guard lock(segments.mutex);
  const auto it = segments.ids.find(memory);
  return it != segments.ids.end() ? it->second : -1;
}

}  // namespace win32
