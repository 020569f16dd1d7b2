#include "objects/discharge_glow_programs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "objects/effect_program_values.h"
#include "platform/d3dx9/effect_programs.h"

// The blocks are compiled once per instruction set below (their loops then run on the widest
// registers the machine has); what they read is declared once, here.
#ifndef OBJECTS_DISCHARGE_GLOW_PROGRAMS_ONCE
#define OBJECTS_DISCHARGE_GLOW_PROGRAMS_ONCE
namespace glow_program {

constexpr DWORD kPictureStage = 0;
constexpr DWORD kGlowStage = 1;
constexpr int kLanes = d3d9::kBlockPixels;

struct Tint {
  float r, g, b, strength;
};

}  // namespace glow_program
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "objects/discharge_glow_programs.cpp"
#include <hwy/foreach_target.h>  // compiles this file once per instruction set
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace glow_program {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using effect_values::Saturate;
using effect_values::SaturateLane;

// Whether every texel that the block's lookups of `view` can read has red, green and blue 0, so that
// each lookup, point or bilinear, gives exactly 0 there: the gathered glow is dark over most of the
// screen, where reading it costs more than a look at its texels. Only footprints inside a 32-bit
// texture are looked at, where no address mode applies; any other block is sampled.
bool DarkUnder(const d3d9::TextureView& view, const d3d9::PixelBlock& in) {
  const hn::ScalableTag<float> df;
  const hn::RebindToUnsigned<decltype(df)> du;
  const hn::RebindToSigned<decltype(df)> di;
  const int lanes = static_cast<int>(hn::Lanes(df));
  if (!view.bound() || (view.format != D3DFMT_A8R8G8B8 && view.format != D3DFMT_X8R8G8B8) || view.width < lanes) {
    return false;
  }
  // Every lane of the block, those past the row's end too: their coordinates go on along the row.
  auto uLeast = hn::Set(df, HUGE_VALF);
  auto uMost = hn::Set(df, -HUGE_VALF);
  auto vLeast = uLeast;
  auto vMost = uMost;
  auto finite = hn::FirstN(df, static_cast<size_t>(lanes));
  for (int i = 0; i < kLanes; i += lanes) {
    const auto u = hn::Load(df, in.u[0] + i);
    const auto v = hn::Load(df, in.v[0] + i);
    finite = hn::And(finite, hn::And(hn::IsFinite(u), hn::IsFinite(v)));
    uLeast = hn::Min(uLeast, u);
    uMost = hn::Max(uMost, u);
    vLeast = hn::Min(vLeast, v);
    vMost = hn::Max(vMost, v);
  }
  if (!hn::AllTrue(df, finite)) return false;
  const float width = static_cast<float>(view.width);
  const float height = static_cast<float>(view.height);
  // Bilinear lookups read texels floor(u * size - 0.5) and the next, rounded as the sampler rounds
  // them, point lookups floor(u * size), which lies among those two where u * size - 0.5 is exact
  // (inside the texture). The lookups' least and most lie at the least and most coordinates.
  const float left = std::floor(hn::GetLane(hn::MinOfLanes(df, uLeast)) * width - 0.5f);
  const float right = std::floor(hn::GetLane(hn::MaxOfLanes(df, uMost)) * width - 0.5f) + 1.f;
  const float top = std::floor(hn::GetLane(hn::MinOfLanes(df, vLeast)) * height - 0.5f);
  const float bottom = std::floor(hn::GetLane(hn::MaxOfLanes(df, vMost)) * height - 0.5f) + 1.f;
  if (!(left >= 0.f && top >= 0.f && right < width && bottom < height)) return false;
  const int first = static_cast<int>(left);
  const int last = static_cast<int>(right);
  // Made once: a register made lane by lane and read back at once waits for the stores.
  const auto iota = hn::Iota(di, 0);
  auto lit = hn::Zero(du);
  for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(view.bits + static_cast<size_t>(y) * view.pitch);
    for (int x = first; x <= last; x += lanes) {
      // A register inside the row, its lanes outside first .. last left out.
      const int start = std::min(x, view.width - lanes);
      const auto column = hn::Add(iota, hn::Set(di, start));
      const auto inside = hn::And(hn::Gt(column, hn::Set(di, x - 1)), hn::Lt(column, hn::Set(di, last + 1)));
      lit = hn::Or(lit, hn::IfThenElseZero(hn::RebindMask(du, inside), hn::LoadU(du, row + start)));
    }
  }
  return hn::AllTrue(du, hn::Eq(hn::And(lit, hn::Set(du, 0x00FFFFFFu)), hn::Zero(du)));
}

// The gathered glow's strength in each lane, times the tint's strength: its brightest channel (it
// was gathered as a grey light). Where the glow is dark under the whole block that is 0 in every
// lane, as the lookups would give it.
void GlowWeights(const Tint& tint, const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler, float* weight) {
  const d3d9::TextureView* view = sampler.View(kGlowStage);
  if (view != nullptr && DarkUnder(*view, in)) {
    for (int i = 0; i < kLanes; ++i) weight[i] = 0.0f;
    return;
  }
  d3d9::ColorBlock glow;
  sampler.SampleColour(kGlowStage, in.u[0], in.v[0], glow);
  const float strength = tint.strength;
  for (int i = 0; i < kLanes; ++i) {
    const float rg = std::max(glow.r[i], glow.g[i]);
    weight[i] = Saturate(SaturateLane(std::max(rg, glow.b[i])) * strength);
  }
}

void GatherBlock(const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler, d3d9::ColorBlock& out) {
  float alpha[kLanes];
  sampler.Sample(kPictureStage, in.u[0], in.v[0], out);
  for (int i = 0; i < kLanes; ++i) alpha[i] = out.a[i] * in.diffuse[3][i];
  // Colour weighted by coverage: a transparent corner of the picture adds no light.
  for (int i = 0; i < kLanes; ++i) {
    out.r[i] *= alpha[i];
    out.g[i] *= alpha[i];
    out.b[i] *= alpha[i];
    out.a[i] = alpha[i];
  }
}

void ScreenBlock(const Tint& tint, const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler,
                 d3d9::ColorBlock& out) {
  float g[kLanes];
  GlowWeights(tint, in, sampler, g);
  sampler.SampleColour(kPictureStage, in.u[0], in.v[0], out);
  for (int i = 0; i < kLanes; ++i) {
    out.r[i] = 1.0f - (1.0f - out.r[i]) * (1.0f - tint.r * g[i]);
    out.g[i] = 1.0f - (1.0f - out.g[i]) * (1.0f - tint.g * g[i]);
    out.b[i] = 1.0f - (1.0f - out.b[i]) * (1.0f - tint.b * g[i]);
    out.a[i] = 1.0f;
  }
}

void NormalBlock(const Tint& tint, const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler,
                 d3d9::ColorBlock& out) {
  float g[kLanes];
  GlowWeights(tint, in, sampler, g);
  sampler.SampleColour(kPictureStage, in.u[0], in.v[0], out);
  for (int i = 0; i < kLanes; ++i) {
    out.r[i] = out.r[i] + (tint.r - out.r[i]) * g[i];
    out.g[i] = out.g[i] + (tint.g - out.g[i]) * g[i];
    out.b[i] = out.b[i] + (tint.b - out.b[i]) * g[i];
    out.a[i] = 1.0f;
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace glow_program
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace glow_program {
HWY_EXPORT(GatherBlock);
HWY_EXPORT(ScreenBlock);
HWY_EXPORT(NormalBlock);
}  // namespace glow_program

namespace {

const bool g_GlowGatherRegistered = d3dx9::RegisterEffectProgram("glow_gather", &GlowGatherProgram);
const bool g_GlowScreenRegistered = d3dx9::RegisterEffectProgram("glow_screen", &GlowScreenProgram);
const bool g_GlowNormalRegistered = d3dx9::RegisterEffectProgram("glow_normal", &GlowNormalProgram);

glow_program::Tint TintOf(const std::vector<d3dx9::EffectValue>& values) {
  using effect_values::Saturate;
  const std::vector<float> c = effect_values::Floats(values, "BlendColor", 4);
  return {Saturate(c[0]), Saturate(c[1]), Saturate(c[2]), std::max(0.0f, c[3])};
}

}  // namespace

d3d9::PixelProgram GlowGatherProgram(const std::vector<d3dx9::EffectValue>&) {
  return [](const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler, d3d9::ColorBlock& out) {
    HWY_DYNAMIC_DISPATCH(glow_program::GatherBlock)(in, sampler, out);
  };
}

d3d9::PixelProgram GlowScreenProgram(const std::vector<d3dx9::EffectValue>& values) {
  return [tint = TintOf(values)](const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler,
                                 d3d9::ColorBlock& out) {
    HWY_DYNAMIC_DISPATCH(glow_program::ScreenBlock)(tint, in, sampler, out);
  };
}

d3d9::PixelProgram GlowNormalProgram(const std::vector<d3dx9::EffectValue>& values) {
  return [tint = TintOf(values)](const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler,
                                 d3d9::ColorBlock& out) {
    HWY_DYNAMIC_DISPATCH(glow_program::NormalBlock)(tint, in, sampler, out);
  };
}
#endif  // HWY_ONCE
