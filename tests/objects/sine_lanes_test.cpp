#include "objects/sine_lanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/raster_wide.h"

namespace {

constexpr int kLanes = d3d9::kBlockPixels;

float FromBits(uint32_t bits) { return std::bit_cast<float>(bits); }

// Every lane must be the library's own sine, bit for bit, on every instruction set: the lanes worked
// out together round a double to the nearest float, and for about one argument in 400 of this range
// the library's float is the other one beside the true sine, where that lies near a midpoint between
// floats. A million arguments spread over the range worked out together, both signs, and the
// arguments either side of that range, zeros, tiny and huge ones, infinities and not-a-number, which
// go to the library.
TEST(SineLanesTest, EveryLaneIsTheLibrarysSineOnEveryInstructionSet) {
  std::vector<float> arguments;
  for (uint32_t bits = 0x35800000u; bits < 0x49800000u; bits += 331) {
    arguments.push_back(FromBits(bits));
    arguments.push_back(-FromBits(bits ^ 0x5au));
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (const float x : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 0x1p-20f, 0x1.fffffep-21f,
                        0x1p20f, 0x1.fffffep19f, -0x1p20f, 3.14159274f, 1.57079637f, 355.0f, 710.0f, 1e30f,
                        std::numeric_limits<float>::max(), inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
    arguments.push_back(x);
  }
  arguments.resize((arguments.size() + kLanes - 1) / kLanes * kLanes, 1.0f);
  for (const std::string& target : d3d9::WideTargets()) {
    SCOPED_TRACE(target);
    d3d9::UseWideTarget(target);
    int wrong = 0;
    for (size_t block = 0; block < arguments.size(); block += kLanes) {
      float out[kLanes];
      effect_values::SinLanes(arguments.data() + block, kLanes, out);
      for (int i = 0; i < kLanes; ++i) {
        const float x = arguments[block + static_cast<size_t>(i)];
        const float expected = std::sin(x);
        if (std::bit_cast<uint32_t>(out[i]) != std::bit_cast<uint32_t>(expected) && wrong++ < 5) {
          ADD_FAILURE() << "sin " << std::hexfloat << x << ": " << out[i] << " against " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  d3d9::UseWideTarget("");
}

// A block of one argument throughout (a wave that follows v alone) takes one call: only the covered
// lanes count towards it, and a covered lane that differs in any bit (-0 beside +0) is its own.
TEST(SineLanesTest, OneArgumentInEveryCoveredLane) {
  struct Case {
    const char* what;
    int count;
    int changed;  // a lane given `value` instead of 2.5, or -1
    float value;
  };
  const Case cases[] = {
      {"whole block", kLanes, -1, 0.0f},
      {"a lane past the covered ones differs", 37, 50, 9.0f},
      {"a covered lane differs", 37, 20, 9.0f},
      {"-0 beside +0", kLanes, 3, -0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float x[kLanes];
    for (float& lane : x) lane = c.changed == 3 ? 0.0f : 2.5f;
    if (c.changed >= 0) x[c.changed] = c.value;
    float out[kLanes];
    effect_values::SinLanes(x, c.count, out);
    for (int i = 0; i < kLanes; ++i) {
      const float expected = i < c.count ? std::sin(x[i]) : 0.0f;
      EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected)) << i;
    }
  }
}

}  // namespace
