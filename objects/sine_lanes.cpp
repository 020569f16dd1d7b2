#include "objects/sine_lanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/pixel_program.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "objects/sine_lanes.cpp"
#include <hwy/foreach_target.h>  // compiles this file once per instruction set
#include <hwy/highway.h>

// sin is the dearest call the effect programs make, once for every pixel of a wave, so the lanes of
// a block are worked out together in double precision, where a float's sine comes out far closer
// than a float can hold. The C library's float sine lies within 0.5607 units in the last place of
// the true sine, so wherever the true sine lies further than 0.0607 of a unit from the midpoint
// between two floats, it gives the nearest float, and so does the rounded double. A lane whose
// double lies nearer a midpoint than that (about one in seven), or whose argument lies outside the
// range worked out here, takes the library's own call: every lane is what std::sin gives.
HWY_BEFORE_NAMESPACE();
namespace effect_values {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// pi / 2 in three parts: the first two of 33 bits, so that a quarter-turn count below 2^20 times
// either is exact in a double, and the reduction below loses nothing where it cancels.
constexpr double kQuarterTurn1 = 0x1.921fb544p+0;
constexpr double kQuarterTurn2 = 0x1.0b4611a6p-34;
constexpr double kQuarterTurn3 = 0x1.3198a2e037073p-69;
// Arguments of this size and more, tiny ones, zeros and not-a-number go to the library.
constexpr double kLargest = 0x1p20;
constexpr double kLeast = 0x1p-20;
// How near a midpoint between floats, in units of the last place, a result must not lie: the
// library's 0.0607 and room for the double's own error (under 2^-20 units).
constexpr double kMargin = 0.07;

// Whether every covered lane holds the same argument as lane 0, bit for bit.
HWY_INLINE bool OneArgument(const float* x, int count) {
  const hn::ScalableTag<float> df;
  const hn::RebindToUnsigned<decltype(df)> du;
  const int lanes = static_cast<int>(hn::Lanes(du));
  const auto first = hn::Set(du, std::bit_cast<uint32_t>(x[0]));
  auto differ = hn::FirstN(du, 0);
  for (int i = 0; i < count; i += lanes) {
    const auto bits = hn::BitCast(du, hn::LoadU(df, x + i));
    differ = hn::Or(differ, hn::And(hn::FirstN(du, static_cast<size_t>(count - i)), hn::Ne(bits, first)));
  }
  return hn::AllFalse(du, differ);
}

void SinLanesOn(const float* x, int count, float* out) {
  // A wave whose argument follows v alone gives a whole row one argument: one call serves it.
  if (count > 0 && OneArgument(x, count)) {
    const float value = std::sin(x[0]);
    for (int i = 0; i < d3d9::kBlockPixels; ++i) out[i] = i < count ? value : 0.0f;
    return;
  }
  const hn::ScalableTag<double> dd;
  const hn::Rebind<float, decltype(dd)> df;
  const hn::RebindToUnsigned<decltype(dd)> du;
  const int lanes = static_cast<int>(hn::Lanes(dd));
  // Adding 1.5 x 2^52 rounds to a whole number and leaves it in the low bits of the sum.
  const auto shifter = hn::Set(dd, 0x1.8p52);
  const auto exponent = hn::Set(du, 0x7ff0000000000000ull);
  uint64_t library = 0;  // the lanes that take the library's call, a bit each
  for (int i = 0; i < d3d9::kBlockPixels; i += lanes) {
    const auto covered = hn::FirstN(dd, static_cast<size_t>(std::clamp(count - i, 0, lanes)));
    const auto a = hn::PromoteTo(dd, hn::LoadU(df, x + i));
    const auto size = hn::Abs(a);
    const auto inRange = hn::And(hn::Ge(size, hn::Set(dd, kLeast)), hn::Lt(size, hn::Set(dd, kLargest)));
    const auto arg = hn::IfThenElseZero(inRange, a);
    // The nearest quarter turn q, and the argument's distance r from it, |r| <= pi / 4.
    const auto shifted = hn::MulAdd(arg, hn::Set(dd, 0x1.45f306dc9c883p-1), shifter);
    const auto q = hn::Sub(shifted, shifter);
    auto r = hn::NegMulAdd(q, hn::Set(dd, kQuarterTurn1), arg);
    r = hn::NegMulAdd(q, hn::Set(dd, kQuarterTurn2), r);
    r = hn::NegMulAdd(q, hn::Set(dd, kQuarterTurn3), r);
    const auto r2 = hn::Mul(r, r);
    // Taylor series to the 13th and 14th powers: within 2^-45 of sin r and cos r for |r| <= pi / 4.
    auto s = hn::Set(dd, 1.0 / 6227020800.0);
    s = hn::MulAdd(s, r2, hn::Set(dd, -1.0 / 39916800.0));
    s = hn::MulAdd(s, r2, hn::Set(dd, 1.0 / 362880.0));
    s = hn::MulAdd(s, r2, hn::Set(dd, -1.0 / 5040.0));
    s = hn::MulAdd(s, r2, hn::Set(dd, 1.0 / 120.0));
    s = hn::MulAdd(s, r2, hn::Set(dd, -1.0 / 6.0));
    const auto sine = hn::MulAdd(hn::Mul(r, r2), s, r);
    auto c = hn::Set(dd, -1.0 / 87178291200.0);
    c = hn::MulAdd(c, r2, hn::Set(dd, 1.0 / 479001600.0));
    c = hn::MulAdd(c, r2, hn::Set(dd, -1.0 / 3628800.0));
    c = hn::MulAdd(c, r2, hn::Set(dd, 1.0 / 40320.0));
    c = hn::MulAdd(c, r2, hn::Set(dd, -1.0 / 720.0));
    c = hn::MulAdd(c, r2, hn::Set(dd, 1.0 / 24.0));
    c = hn::MulAdd(c, r2, hn::Set(dd, -0.5));
    const auto cosine = hn::MulAdd(c, r2, hn::Set(dd, 1.0));
    // sin(q pi / 2 + r) by the quarter: sin r, cos r, -sin r, -cos r.
    const auto quarter = hn::BitCast(du, shifted);
    const auto odd = hn::RebindMask(dd, hn::Ne(hn::And(quarter, hn::Set(du, 1)), hn::Zero(du)));
    const auto back = hn::RebindMask(dd, hn::Ne(hn::And(quarter, hn::Set(du, 2)), hn::Zero(du)));
    auto y = hn::IfThenElse(odd, cosine, sine);
    y = hn::IfThenElse(back, hn::Neg(y), y);
    hn::StoreU(hn::DemoteTo(df, hn::IfThenElseZero(covered, y)), df, out + i);
    // Where |y| lies between floats, in units of their spacing: 2^23 .. 2^24 for |y| in its binade
    // (a scale by a power of two, exact). A y of 0 comes only from an argument out of range (a
    // float in range is never a whole number of quarter turns), which goes to the library anyway.
    const auto field = hn::And(hn::BitCast(du, y), exponent);
    const auto scale = hn::BitCast(dd, hn::Sub(hn::Set(du, uint64_t{2069} << 52), field));
    const auto units = hn::Mul(hn::Abs(y), scale);
    const auto fraction = hn::Sub(units, hn::Floor(units));
    const auto clear = hn::Ge(hn::Abs(hn::Sub(fraction, hn::Set(dd, 0.5))), hn::Set(dd, kMargin));
    uint8_t bits[8] = {};
    hn::StoreMaskBits(dd, hn::AndNot(hn::And(inRange, clear), covered), bits);
    uint64_t word = 0;
    std::memcpy(&word, bits, sizeof word);
    library |= word << i;
  }
  for (; library != 0; library &= library - 1) {
    const int i = std::countr_zero(library);
    out[i] = std::sin(x[i]);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace effect_values
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace effect_values {

HWY_EXPORT(SinLanesOn);

void SinLanes(const float* x, int count, float* out) { HWY_DYNAMIC_DISPATCH(SinLanesOn)(x, count, out); }

}  // namespace effect_values
#endif
