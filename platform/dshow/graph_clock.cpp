// The graphs' clock thread: it lets each live graph notice that its file has ended on the machine's
// clock (real or virtual). On the real clock it sleeps until the soonest end, woken early when a
// graph starts or seeks; on a virtual clock, which a test moves on at will, it looks every few
// milliseconds of real time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dshow/filter_graph.h"
#include "platform/dshow/graph_list.h"
#include "platform/dshow/graph_probe.h"
#include "platform/machine/clock.h"

namespace dshow {

namespace {

constexpr int64_t kPollNanoseconds = 2'000'000;
// A wait is never longer than this, whatever the graphs say.
constexpr int64_t kLongestWaitNanoseconds = 1'000'000'000;

struct LiveGraphs {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<FilterGraph*> graphs;
  std::thread poller;
  bool quitting = false;
  uint64_t changes = 0;  // schedule changes told so far
  std::optional<IID> refused;

  ~LiveGraphs() {
    {
      std::lock_guard guard(lock);
      quitting = true;
    }
    wake.notify_all();
    if (poller.joinable()) poller.join();
  }

  void Poll() {
    std::unique_lock guard(lock);
    while (!quitting) {
      int64_t due = FilterGraph::kNothingDue;
      for (FilterGraph* graph : graphs) due = std::min(due, graph->Service());
      const int64_t wait =
          machine::clock::IsVirtual() ? kPollNanoseconds : std::clamp(due, kPollNanoseconds, kLongestWaitNanoseconds);
      const uint64_t seen = changes;
      wake.wait_for(guard, std::chrono::nanoseconds(wait), [&] { return quitting || changes != seen; });
    }
  }
};

LiveGraphs& Live() {
  static LiveGraphs live;
  return live;
}

}  // namespace

void AddLiveGraph(FilterGraph* graph) {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  live.graphs.push_back(graph);
  if (!live.poller.joinable()) live.poller = std::thread([&live] { live.Poll(); });
}

void RescheduleLiveGraphs() {
  LiveGraphs& live = Live();
  {
    std::lock_guard guard(live.lock);
    ++live.changes;
  }
  live.wake.notify_all();
}

void RemoveLiveGraph(FilterGraph* graph) {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  live.graphs.erase(std::remove(live.graphs.begin(), live.graphs.end(), graph), live.graphs.end());
}

bool InterfaceRefused(const IID& iid) {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  return live.refused && *live.refused == iid;
}

void RefuseInterface(const IID* iid) {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  live.refused.reset();
  if (iid != nullptr) live.refused = *iid;
}

void ServiceClock() {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  for (FilterGraph* graph : live.graphs) graph->Service();
}

std::vector<GraphProbe> Graphs() {
  LiveGraphs& live = Live();
  std::lock_guard guard(live.lock);
  std::vector<GraphProbe> probes;
  for (FilterGraph* graph : live.graphs) probes.push_back(graph->Probe());
  return probes;
}

}  // namespace dshow
