#include "platform/d3d9/bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace d3d9 {

namespace {

// The draw waits for its bands, not for every worker. Workers that have nothing to draw sleep: what
// the user pays for is CPU time, and a thread that watched for the next draw burnt a core's worth
// between frames. The calling thread draws bands from the start, so a draw that is over before a
// worker wakes costs that worker's wake-up alone, and a worker that wakes to no bands left sleeps
// again.
//
// Each band has an owning thread that draws it unless another thread has run out of its own bands
// first. Bands of rows are owned by stripes of the target, the same thread's from draw to draw, so a
// frame's draws over the same target find their rows in the cache of the core that drew them last;
// handed to whichever thread came first, the rows of a full-screen target moved between the cores'
// caches at every draw, and a frame after the main loop's sleep took up to a quarter longer.
class Workers {
 public:
  explicit Workers(unsigned count) : wakes_(count), taken_(count + 1) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this, i] { Loop(i); });
  }

  unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  // At most `helpers` workers take part in the draw; owner(band) is the thread that takes the band
  // first: 0 the calling thread, i + 1 the worker i < helpers.
  void Run(int bands, unsigned helpers, const std::function<unsigned(int)>& owner,
           const std::function<void(int)>& work) {
    std::unique_lock lock(mutex_);
    // Each thread's bands in order: order_[start_[k] .. start_[k + 1]) are thread k's.
    threadsInDraw_ = helpers + 1;
    start_.assign(threadsInDraw_ + 1, 0);
    owners_.resize(static_cast<size_t>(bands));
    for (int band = 0; band < bands; ++band) {
      owners_[static_cast<size_t>(band)] = owner(band);
      ++start_[owners_[static_cast<size_t>(band)] + 1];
    }
    for (unsigned k = 0; k < threadsInDraw_; ++k) start_[k + 1] += start_[k];
    order_.resize(static_cast<size_t>(bands));
    for (unsigned k = 0; k < threadsInDraw_; ++k) taken_[k] = start_[k];
    for (int band = 0; band < bands; ++band) order_[static_cast<size_t>(taken_[owners_[static_cast<size_t>(band)]]++)] = band;
    for (unsigned k = 0; k < threadsInDraw_; ++k) taken_[k] = start_[k];
    work_ = &work;
    bands_ = bands;
    finished_ = 0;
    ++draw_;
    lock.unlock();
    // The workers that own bands are woken at once: in a chain, each worker waking the next, the
    // last of them started several wake-ups into the draw, a tenth of a full-screen draw's time on
    // eight threads.
    for (unsigned i = 0; i < helpers; ++i) {
      if (start_[i + 2] > start_[i + 1]) wakes_[i].notify_one();
    }
    Drain(0);
    lock.lock();
    done_.wait(lock, [this] { return finished_ == bands_ && active_ == 0; });
    work_ = nullptr;
  }

 private:
  // The thread's own bands, then those that other threads have not taken yet, from the next
  // thread's on.
  void Drain(unsigned self) {
    for (unsigned i = 0; i < threadsInDraw_; ++i) {
      const unsigned k = (self + i) % threadsInDraw_;
      for (int at = taken_[k]++; at < start_[k + 1]; at = taken_[k]++) {
        (*work_)(order_[static_cast<size_t>(at)]);
        ++finished_;
      }
    }
  }

  // Bands of the current draw that no thread has taken yet.
  bool Untaken() const {
    for (unsigned k = 0; k < threadsInDraw_; ++k) {
      if (taken_[k] < start_[k + 1]) return true;
    }
    return false;
  }

  void Loop(unsigned index) {
    std::unique_lock lock(mutex_);
    uint64_t joined = 0;  // the last draw this worker took part in
    for (;;) {
      wakes_[index].wait(lock, [&] {
        return work_ != nullptr && draw_ != joined && index + 1 < threadsInDraw_ && Untaken();
      });
      joined = draw_;
      ++active_;
      lock.unlock();
      Drain(index + 1);
      lock.lock();
      if (--active_ == 0 && finished_ == bands_) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::vector<std::condition_variable> wakes_;  // one for each worker
  std::condition_variable done_;
  // The current draw, written under the mutex before the workers are woken.
  const std::function<void(int)>* work_ = nullptr;
  int bands_ = 0;
  unsigned threadsInDraw_ = 1;
  uint64_t draw_ = 0;
  std::vector<unsigned> owners_;
  std::vector<int> order_;
  std::vector<int> start_;
  std::vector<std::atomic<int>> taken_;  // each thread's next band, an index into order_
  std::atomic<int> finished_{0};
  int active_ = 0;  // workers drawing bands of the current draw
};

Workers& Pool() {
  // Lives until the process ends; its threads wait for work and never touch freed state.
  static Workers* pool = new Workers(std::clamp(std::thread::hardware_concurrency(), 1u, 16u) - 1);
  return *pool;
}

std::mutex& RunMutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<unsigned> threadLimit{0};

// Runs the bands on the calling thread and at most `most` - 1 workers, band b owned by
// owner(b, threads).
void Share(int bands, const std::function<unsigned(int, unsigned)>& owner, const std::function<void(int)>& work,
           unsigned most = std::numeric_limits<unsigned>::max()) {
  const unsigned limit = threadLimit.load(std::memory_order_relaxed);
  // The pool is sized once: the processor count is read from a file each time it is asked for.
  if (bands <= 1 || limit == 1 || Pool().size() == 0) {
    for (int band = 0; band < bands; ++band) work(band);
    return;
  }
  // Devices on several threads share the workers one draw at a time.
  std::lock_guard lock(RunMutex());
  Workers& pool = Pool();
  const unsigned helpers = std::min(limit == 0 ? pool.size() : std::min(limit - 1, pool.size()), most - 1);
  pool.Run(bands, helpers, [&](int band) { return owner(band, helpers + 1); }, work);
}

// The thread of the stripe that row `row` lies on.
unsigned StripeOwner(int row, unsigned threads) { return static_cast<unsigned>(std::max(0, row) / kBandRows) % threads; }

}  // namespace

void ForEachBand(int bands, const std::function<void(int)>& work) {
  // Shares of work that no target's rows tie to a thread: each thread a run of them.
  Share(bands, [bands](int band, unsigned threads) { return static_cast<unsigned>(int64_t{band} * threads / bands); }, work);
}

void ForEachBandOfRows(int bands, const std::function<int(int)>& row, const std::function<void(int)>& work) {
  Share(bands, [&](int band, unsigned threads) { return StripeOwner(row(band), threads); }, work);
}

void ForEachRowBand(int top, int bottom, int width, const std::function<void(int, int)>& rows) {
  if (bottom <= top || width <= 0) return;
  // Below this many pixels waking the workers costs more than it saves.
  constexpr int64_t kParallelPixels = 16384;
  if (int64_t{bottom - top} * width < kParallelPixels) {
    rows(top, bottom);
    return;
  }
  // Bands of whole stripes where the rows make enough of them, from a stripe's first row.
  const int bandRows = std::clamp((bottom - top + kBandsWanted - 1) / kBandsWanted, 1, kBandRows);
  const int first = bandRows == kBandRows ? top - top % kBandRows : top;
  const int bands = (bottom - first + bandRows - 1) / bandRows;
  // Copies and fills go as fast as the memory does, which a few threads keep busy: more of them
  // spend CPU waiting on it.
  constexpr unsigned kMemoryThreads = 4;
  Share(
      bands, [&](int band, unsigned threads) { return StripeOwner(first + band * bandRows, threads); },
      [&](int band) {
        const int begin = first + band * bandRows;
        rows(std::max(top, begin), std::min(bottom, begin + bandRows));
      },
      kMemoryThreads);
}

void SetRenderThreads(unsigned count) { threadLimit.store(count, std::memory_order_relaxed); }

}  // namespace d3d9
