// std::sqrt of every lane of a block, for the pixel programs compiled once per instruction set.
// Included inside each instruction set's pass of a program's file, after hwy/highway.h.
#if defined(OBJECTS_SQRT_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef OBJECTS_SQRT_LANES_INL_H_
#undef OBJECTS_SQRT_LANES_INL_H_
#else
#define OBJECTS_SQRT_LANES_INL_H_
#endif

#include <hwy/highway.h>

#include "platform/d3d9/pixel_program.h"

HWY_BEFORE_NAMESPACE();
namespace effect_values {
namespace HWY_NAMESPACE {

// std::sqrt of every lane of a block, in place (aligned to the register). The square-root
// instruction gives the same floats; the compiler keeps std::sqrt a call per lane, for the error
// it reports on a negative argument.
HWY_INLINE void SqrtLanes(float* x) {
  namespace hn = hwy::HWY_NAMESPACE;
  const hn::ScalableTag<float> df;
  for (size_t i = 0; i < d3d9::kBlockPixels; i += hn::Lanes(df)) {
    hn::Store(hn::Sqrt(hn::Load(df, x + i)), df, x + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace effect_values
HWY_AFTER_NAMESPACE();

#endif  // OBJECTS_SQRT_LANES_INL_H_
