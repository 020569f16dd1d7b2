#include "platform/d3d9/raster_wide.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/d3d9/raster_wide_rows.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/d3d9/raster_wide.cpp"
#include <hwy/foreach_target.h>  // compiles this file once per instruction set
#include <hwy/highway.h>

#include "platform/d3d9/raster_wide-inl.h"

HWY_BEFORE_NAMESPACE();
namespace d3d9 {
namespace HWY_NAMESPACE {

// Bilinear lookups that all lie on one pair of texel rows, as where a pixel program reads a texture
// laid square over its quad along a row of pixels (every lane's v the same): the rows and their
// weight are found once for the block, and each register whose footprints lie within two registers'
// width of texels reads its four texels from the two rows with loads and lookups, with none of the
// per-lane checks of a general lookup; a texture no wider than a register is read whole. Columns
// may run right to left (a mirrored read) and lie in any repeat of a repeating texture. A register
// whose footprints lie otherwise (across an edge, or spread wider, as where the texture is minified
// by more than two) is sampled as any other. The same operations, in the same order, as
// Texture::Linear; for the 32-bit and V8U8 formats. False where the block's lookups do not lie so;
// nothing is stored then.
template <class Store>
HWY_INLINE bool SampleFlat(const Texture& texture, const float* u, const float* v, Store store) {
  const DF df;
  const DI di;
  const DU du;
  const TextureView& view = texture.view;
  const int lanes = static_cast<int>(hn::Lanes(df));
  const bool halves = texture.kind == Texture::kSignedBytes;
  if (texture.kind != Texture::kColour && texture.kind != Texture::kSigned && !halves) return false;
  const VF first = hn::Set(df, v[0]);
  for (int i = 0; i < kBlockPixels; i += lanes) {
    if (!hn::AllTrue(df, hn::Eq(hn::LoadU(df, v + i), first))) return false;
  }
  const VF half = hn::Set(df, 0.5f);
  const VF fv = hn::Sub(Hold(df, hn::Mul(first, hn::Set(df, static_cast<float>(view.height)))), half);
  const VI y = FloorToInt(df, fv);
  const int top = hn::GetLane(y);
  const int row0 = Address(top, view.height, view.addressV);
  const int row1 = Address(top + 1, view.height, view.addressV);
  if (row0 < 0 || row1 < 0) return false;  // the border's colour
  const uint8_t* upper = view.bits + static_cast<size_t>(row0) * view.pitch;
  const uint8_t* lower = view.bits + static_cast<size_t>(row1) * view.pitch;
  // A register of texels from column `at` of a row: V8U8 texels each in the low half of a lane,
  // as Channel reads them.
  const hn::Rebind<uint16_t, DU> dh;
  auto load = [&](const uint8_t* row, int at) __attribute__((always_inline)) {
    if (halves) return hn::PromoteTo(du, hn::LoadU(dh, reinterpret_cast<const uint16_t*>(row) + at));
    return hn::LoadU(du, reinterpret_cast<const uint32_t*>(row) + at);
  };
  const VF one = hn::Set(df, 1.f);
  const VF wy = hn::Sub(fv, hn::ConvertTo(df, y));
  const VF below = hn::Sub(one, wy);
  // The texels of corners a, b (the upper row) and c, d (the lower), weighed as Texture::Linear does.
  auto weigh = [&](size_t i, VF wx, auto&& corner) __attribute__((always_inline)) {
    const VF w00 = hn::Mul(hn::Sub(one, wx), below);
    const VF w10 = hn::Mul(wx, below);
    const VF w01 = hn::Mul(hn::Sub(one, wx), wy);
    const VF w11 = hn::Mul(wx, wy);
    Channels out;
    auto channel = [&](auto k) __attribute__((always_inline)) {
      return hn::Add(hn::Add(hn::Add(hn::Mul(corner(k, 0), w00), hn::Mul(corner(k, 1), w10)), hn::Mul(corner(k, 2), w01)),
                     hn::Mul(corner(k, 3), w11));
    };
    out.c[0] = channel(std::integral_constant<int, 0>());
    out.c[1] = channel(std::integral_constant<int, 1>());
    out.c[2] = channel(std::integral_constant<int, 2>());
    out.c[3] = channel(std::integral_constant<int, 3>());
    store(i, out);
  };
  // Every register's columns and weights, and the least and most column of the block.
  const VF width = hn::Set(df, static_cast<float>(view.width));
  HWY_ALIGN int32_t columns[kBlockPixels];
  HWY_ALIGN float weights[kBlockPixels];
  VI least = hn::Set(di, std::numeric_limits<int32_t>::max());
  VI most = hn::Set(di, std::numeric_limits<int32_t>::min());
  for (int i = 0; i < kBlockPixels; i += lanes) {
    const VF fu = hn::Sub(Hold(df, hn::Mul(hn::LoadU(df, u + i), width)), half);
    const VI x = FloorToInt(df, fu);
    hn::Store(x, di, columns + i);
    hn::Store(hn::Sub(fu, hn::ConvertTo(df, x)), df, weights + i);
    least = hn::Min(least, x);
    most = hn::Max(most, x);
  }
  const int lo = hn::GetLane(hn::MinOfLanes(di, least));
  const int hi = hn::GetLane(hn::MaxOfLanes(di, most));
  // Where a register holds every texel the block reads, the two rows' texels are decoded once for
  // the block, and each register looks up its left and right texels (lanes of those registers)
  // decoded.
  VF decoded[2][4];
  auto decode = [&](const uint8_t* row0Texels, const uint8_t* row1Texels, int start) __attribute__((always_inline)) {
    const VU raw[2] = {load(row0Texels, start), load(row1Texels, start)};
    for (int r = 0; r < 2; ++r) {
      decoded[r][0] = texture.Channel<0>(df, raw[r]);
      decoded[r][1] = texture.Channel<1>(df, raw[r]);
      decoded[r][2] = texture.Channel<2>(df, raw[r]);
      decoded[r][3] = texture.Channel<3>(df, raw[r]);
    }
  };
  auto lookUp = [&](int i, VI left, VI right) __attribute__((always_inline)) {
    const auto at = hn::IndicesFromVec(df, left);
    const auto next = hn::IndicesFromVec(df, right);
    weigh(i, hn::Load(df, weights + i), [&](auto k, int corner) __attribute__((always_inline)) {
      return hn::TableLookupLanes(decoded[corner >> 1][k], (corner & 1) != 0 ? next : at);
    });
  };
  // A register whose footprints lie otherwise is sampled as any other.
  const MF valid = hn::FirstN(df, static_cast<size_t>(lanes));
  auto general = [&](int i) { store(i, texture.Linear(df, hn::LoadU(df, u + i), hn::LoadU(df, v + i), valid)); };
  if (view.width <= lanes) {
    // A texture no wider than a register, as a gradient that changes only down the picture: its
    // rows are copied whole, and each lane's two columns found through the address mode. A
    // register that reaches the border is sampled as any other.
    const size_t rowBytes = static_cast<size_t>(view.width) * (halves ? 2 : 4);
    HWY_ALIGN uint8_t copies[2][kMostLanes * sizeof(uint32_t)] = {};
    std::memcpy(copies[0], upper, rowBytes);
    std::memcpy(copies[1], lower, rowBytes);
    decode(copies[0], copies[1], 0);
    for (int i = 0; i < kBlockPixels; i += lanes) {
      const VI x = hn::Load(di, columns + i);
      const VI left = AddressLanes(x, view.width, view.addressU);
      const VI right = AddressLanes(hn::Add(x, hn::Set(di, 1)), view.width, view.addressU);
      if (!hn::AllTrue(di, hn::Gt(hn::Min(left, right), hn::Set(di, -1)))) {
        general(i);
        continue;
      }
      lookUp(i, left, right);
    }
    return true;
  }
  if (lo >= 0 && hi + 1 < view.width && hi + 1 - lo < lanes) {
    // The whole block's footprints lie within one register of texels: the texture is magnified
    // along the row.
    const int start = std::min(lo, view.width - lanes);
    decode(upper, lower, start);
    for (int i = 0; i < kBlockPixels; i += lanes) {
      const VI left = hn::Sub(hn::Load(di, columns + i), hn::Set(di, start));
      lookUp(i, left, hn::Add(left, hn::Set(di, 1)));
    }
    return true;
  }
  const int lastStart = view.width - lanes - 1;
  // A register whose footprints spread over more than a register of texels (a picture read a little
  // smaller than it is drawn) reads two registers of each row and takes each lane's texel from the
  // one that holds it.
  const int lastWideStart = view.width - 2 * lanes - 1;
  const VI laneMask = hn::Set(di, lanes - 1);
  // Whether every lane's left column lies within `count` texels of the loads' start.
  auto within = [&](VI left, int count) __attribute__((always_inline)) {
    return hn::AllTrue(di, hn::And(hn::Gt(left, hn::Set(di, -1)), hn::Lt(left, hn::Set(di, count))));
  };
  const bool repeats = Repeats(view.addressU);
  // A register whose footprints cross an edge of the texture (the seam between two tiles, where a
  // mirrored read turns, a clamped edge) reads its columns through the address mode, each lane's
  // two as Texture::Linear addresses them. Where every column it reads lies within a register's
  // width of the row's start or end (the footprints spread over no more than a register or so), the
  // texels come from the first and last registers of the two rows, looked up as above.
  const int lastRegister = view.width - lanes;
  auto acrossEdge = [&](int i, VI x) __attribute__((always_inline)) {
    if (view.addressU == D3DTADDRESS_BORDER) return false;
    const VI left = AddressLanes(x, view.width, view.addressU);
    const VI right = AddressLanes(hn::Add(x, hn::Set(di, 1)), view.width, view.addressU);
    const VI firstEnd = hn::Set(di, lanes);
    const VI lastStart = hn::Set(di, lastRegister);
    const VI beforeLast = hn::Set(di, lastRegister - 1);
    auto held = [&](VI column) { return hn::Or(hn::Lt(column, firstEnd), hn::Gt(column, beforeLast)); };
    if (!hn::AllTrue(di, hn::And(held(left), held(right)))) return false;
    const VU rowEnds[2][2] = {{load(upper, 0), load(upper, lastRegister)}, {load(lower, 0), load(lower, lastRegister)}};
    auto pick = [&](int row, VI column) __attribute__((always_inline)) {
      const auto inFirst = hn::Lt(column, firstEnd);
      const VI index = hn::IfThenElse(inFirst, column, hn::Sub(column, lastStart));
      const auto at = hn::IndicesFromVec(du, hn::BitCast(du, index));
      return hn::IfThenElse(hn::RebindMask(du, inFirst), hn::TableLookupLanes(rowEnds[row][0], at),
                            hn::TableLookupLanes(rowEnds[row][1], at));
    };
    const VU texels[4] = {pick(0, left), pick(0, right), pick(1, left), pick(1, right)};
    weigh(i, hn::Load(df, weights + i), [&](auto k, int corner) __attribute__((always_inline)) {
      return texture.Channel<k>(df, texels[corner]);
    });
    return true;
  };
  for (int i = 0; i < kBlockPixels; i += lanes) {
    VI x = hn::Load(di, columns + i);
    // The loads start at the least of the first and last lanes' columns (the last lane's where the
    // texture is read mirrored, as a reflection reads it), moved inside the row; every lane's
    // footprint must then lie within them. In a repeating texture a register off the first repeat
    // reads the texels of its place in the first (columns are held within +-2^20, so the shift
    // cannot overflow).
    int least = std::min(hn::GetLane(x), hn::ExtractLane(x, static_cast<size_t>(lanes - 1)));
    if (repeats) {
      const int shift = least - Address(least, view.width, view.addressU);  // whole repeats
      x = hn::Sub(x, hn::Set(di, shift));
      least -= shift;
    }
    int start = std::clamp(least, 0, lastStart);
    VI left = hn::Sub(x, hn::Set(di, start));
    const bool narrow = within(left, lanes);
    if (!narrow) {
      if (lastWideStart >= 0) {
        start = std::clamp(least, 0, lastWideStart);
        left = hn::Sub(x, hn::Set(di, start));
      }
      if (lastWideStart < 0 || !within(left, 2 * lanes)) {
        if (!acrossEdge(i, x)) general(i);
        continue;
      }
    }
    const auto at = hn::IndicesFromVec(du, hn::BitCast(du, hn::And(left, laneMask)));
    const auto low = hn::RebindMask(du, hn::Lt(left, hn::Set(di, lanes)));
    auto pick = [&](const uint8_t* row, int from) __attribute__((always_inline)) {
      if (narrow) return hn::TableLookupLanes(load(row, from), at);
      return hn::IfThenElse(low, hn::TableLookupLanes(load(row, from), at),
                            hn::TableLookupLanes(load(row, from + lanes), at));
    };
    const VU texels[4] = {pick(upper, start), pick(upper, start + 1), pick(lower, start), pick(lower, start + 1)};
    weigh(i, hn::Load(df, weights + i), [&](auto k, int corner) __attribute__((always_inline)) {
      return texture.Channel<k>(df, texels[corner]);
    });
  }
  return true;
}

// A texture's lookups at every lane of a block, each register's texels handed to `store` with the
// index of its first lane. What `store` does not keep is neither decoded nor weighed.
template <class Store>
HWY_INLINE void SampleLanes(const TextureView& view, const float* u, const float* v, Store store) {
  const DF df;
  const size_t lanes = hn::Lanes(df);
  const Texture texture(view);
  const bool linear = view.magFilter == D3DTEXF_LINEAR || view.minFilter == D3DTEXF_LINEAR;
  if (linear && SampleFlat(texture, u, v, store)) return;
  const MF valid = hn::FirstN(df, lanes);
  for (size_t i = 0; i < kBlockPixels; i += lanes) {
    store(i, texture.Sample(df, hn::LoadU(df, u + i), hn::LoadU(df, v + i), valid, lanes, linear));
  }
}

void SampleBlockOn(const TextureView& view, const float* u, const float* v, ColorBlock& out) {
  const DF df;
  SampleLanes(view, u, v, [&](size_t i, const Channels& c) {
    hn::Store(c.c[2], df, out.r + i);
    hn::Store(c.c[1], df, out.g + i);
    hn::Store(c.c[0], df, out.b + i);
    hn::Store(c.c[3], df, out.a + i);
  });
}

void SampleBlockColourOn(const TextureView& view, const float* u, const float* v, ColorBlock& out) {
  const DF df;
  SampleLanes(view, u, v, [&](size_t i, const Channels& c) {
    hn::Store(c.c[2], df, out.r + i);
    hn::Store(c.c[1], df, out.g + i);
    hn::Store(c.c[0], df, out.b + i);
  });
}

void SampleBlockRedOn(const TextureView& view, const float* u, const float* v, float* red) {
  const DF df;
  SampleLanes(view, u, v, [&](size_t i, const Channels& c) { hn::StoreU(c.c[2], df, red + i); });
}

void SampleBlockRedGreenOn(const TextureView& view, const float* u, const float* v, float* red, float* green) {
  const DF df;
  SampleLanes(view, u, v, [&](size_t i, const Channels& c) {
    hn::StoreU(c.c[2], df, red + i);
    hn::StoreU(c.c[1], df, green + i);
  });
}

}  // namespace HWY_NAMESPACE
}  // namespace d3d9
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace d3d9 {

HWY_EXPORT(SampleBlockOn);
HWY_EXPORT(SampleBlockColourOn);
HWY_EXPORT(SampleBlockRedOn);
HWY_EXPORT(SampleBlockRedGreenOn);

void SampleBlockRed(const TextureView& view, const float* u, const float* v, float* red) {
  HWY_DYNAMIC_DISPATCH(SampleBlockRedOn)(view, u, v, red);
}

void SampleBlockRedGreen(const TextureView& view, const float* u, const float* v, float* red, float* green) {
  HWY_DYNAMIC_DISPATCH(SampleBlockRedGreenOn)(view, u, v, red, green);
}

void SampleBlock(const TextureView& view, const float* u, const float* v, ColorBlock& out) {
  HWY_DYNAMIC_DISPATCH(SampleBlockOn)(view, u, v, out);
}

void SampleBlockColour(const TextureView& view, const float* u, const float* v, ColorBlock& out) {
  HWY_DYNAMIC_DISPATCH(SampleBlockColourOn)(view, u, v, out);
}

void WideRows(const PixelState& pixels, const Triangle& triangle, int top, const RowSpan* spans, int count) {
  if (pixels.program != nullptr) {
    ProgramRows(pixels, triangle, top, spans, count);
  } else if (pixels.span.rich && pixels.blend) {
    if (pixels.depth != nullptr) {
      RichBlendedDepthRows(pixels, triangle, top, spans, count);
    } else {
      RichBlendedNoDepthRows(pixels, triangle, top, spans, count);
    }
  } else if (pixels.span.rich) {
    if (pixels.depth != nullptr) {
      RichOpaqueDepthRows(pixels, triangle, top, spans, count);
    } else {
      RichOpaqueNoDepthRows(pixels, triangle, top, spans, count);
    }
  } else if (!pixels.span.texel) {
    UntexturedRows(pixels, triangle, top, spans, count);
  } else if (triangle.linear[0]) {
    LinearRows(pixels, triangle, top, spans, count);
  } else {
    PointRows(pixels, triangle, top, spans, count);
  }
}

std::vector<std::string> WideTargets() {
  std::vector<std::string> names;
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) names.emplace_back(hwy::TargetName(target));
  return names;
}

void UseWideTarget(const std::string& name) {
  int64_t chosen = 0;
  hwy::SetSupportedTargetsForTest(0);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    if (name == hwy::TargetName(target)) chosen = target;
  }
  hwy::SetSupportedTargetsForTest(chosen);
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

}  // namespace d3d9
#endif
