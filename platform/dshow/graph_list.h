// The live graphs, which the clock thread services.
#pragma once

namespace dshow {

class FilterGraph;

void AddLiveGraph(FilterGraph* graph);
void RemoveLiveGraph(FilterGraph* graph);
// Tells the clock thread that a graph's end may have come nearer than it last found; never with a
// graph's lock held.
void RescheduleLiveGraphs();
// Whether QueryInterface for `iid` is refused by the tests' switch.
bool InterfaceRefused(const IID& iid);

}  // namespace dshow
