// The sines a pixel program works out for a whole block of lanes at once.
#pragma once

namespace effect_values {

// std::sin of lanes 0 .. count - 1 of `x` into `out`, bit for bit, and 0 into the lanes after them
// (their results are thrown away). `x` and `out` hold d3d9::kBlockPixels lanes.
void SinLanes(const float* x, int count, float* out);

}  // namespace effect_values
