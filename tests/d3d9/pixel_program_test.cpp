// A pixel program's pixels through the rest of the pixel stage. The usual blend (SRCALPHA and
// INVSRCALPHA) is written out for programs; the same factors given as a separate alpha blend go
// through the general blend, and the two pictures must agree bit for bit.
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/raster_span.h"

namespace {

class PixelProgramTest : public DeviceTest {
 protected:
  // A render-target texture of the given size, made the device's target with depth off.
  void DrawInto(UINT width, UINT height, Holder<IDirect3DTexture9>& texture, Holder<IDirect3DSurface9>& target) {
    EXPECT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     texture.Out(), nullptr),
              S_OK);
    EXPECT_EQ(texture->GetSurfaceLevel(0, target.Out()), S_OK);
    device_->SetRenderTarget(0, target.Get());
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }
};

uint32_t Hash(UINT x, UINT y, uint32_t salt) {
  uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ salt;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

TEST_F(PixelProgramTest, TheWrittenOutAlphaBlendMatchesTheGeneralBlend) {
  constexpr UINT kWidth = 97;
  constexpr UINT kHeight = 61;
  Open(kWidth, kHeight);
  // Alphas of every kind, 0 and 255 included, over colours of every kind.
  Holder<IDirect3DTexture9> under(MakeArgbTexture(kWidth, kHeight, [](UINT x, UINT y) { return Hash(x, y, 1); }));
  Holder<IDirect3DTexture9> over(MakeArgbTexture(kWidth, kHeight, [](UINT x, UINT y) {
    const uint32_t c = Hash(x, y, 2);
    return x % 7 == 0 ? c | 0xff000000u : (x % 11 == 0 ? c & 0x00ffffffu : c);
  }));
  const d3d9::PixelProgram copy = [](const d3d9::PixelBlock& in, const d3d9::TextureSampler& sampler,
                                     d3d9::ColorBlock& out) { sampler.Sample(0, in.u[0], in.v[0], out); };

  auto draw = [&](bool separateAlpha) {
    Holder<IDirect3DTexture9> texture;
    Holder<IDirect3DSurface9> target;
    DrawInto(kWidth, kHeight, texture, target);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d3d9::SetPixelProgram(device_, copy);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetTexture(0, under.Get());
    EXPECT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffffu)),
              S_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, separateAlpha);
    device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_INVSRCALPHA);
    device_->SetTexture(0, over.Get());
    EXPECT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffffu)),
              S_OK);
    d3d9::SetPixelProgram(device_, nullptr);
    device_->SetTexture(0, nullptr);
    return Read(target.Get());
  };

  const std::vector<uint32_t> written = draw(false);
  const std::vector<uint32_t> general = draw(true);
  ASSERT_EQ(written.size(), size_t{kWidth} * kHeight);
  ASSERT_EQ(written, general);
  // The picture is a blend of the two, not either one alone.
  size_t blended = 0;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) {
      const uint32_t pixel = written[static_cast<size_t>(y) * kWidth + x];
      if (pixel != Hash(x, y, 1) && pixel != Hash(x, y, 2)) ++blended;
    }
  EXPECT_GT(blended, written.size() / 2);
}

// Channels a program may give beyond 0..1: each must make the byte the general stage makes of it,
// with and without the usual blend (whose alpha test for exactly 1 NaN and 1 + ulp must fail).
TEST_F(PixelProgramTest, ChannelsBeyondTheByteRangeEncodeAsTheGeneralStageEncodesThem) {
  constexpr UINT kWidth = 53;
  constexpr UINT kHeight = 9;
  Open(kWidth, kHeight);
  static constexpr float kValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                      -std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      -0.f,
                                      0.f,
                                      -1e-30f,
                                      1e-30f,
                                      0.5f / 255.f,
                                      0.99f / 255.f,
                                      0.5f,
                                      254.5f / 255.f,
                                      0.9999999f,
                                      1.f,
                                      1.0000001f,
                                      2.f,
                                      3e9f};
  constexpr int kCount = static_cast<int>(std::size(kValues));
  const d3d9::PixelProgram special = [](const d3d9::PixelBlock& in, const d3d9::TextureSampler&,
                                        d3d9::ColorBlock& out) {
    for (int i = 0; i < in.count; ++i) {
      const int at = in.x + i + 7 * in.y;
      out.r[i] = kValues[at % kCount];
      out.g[i] = kValues[(at + 3) % kCount];
      out.b[i] = kValues[(at + 8) % kCount];
      out.a[i] = kValues[(at / 2 + in.y) % kCount];
    }
  };
  Holder<IDirect3DTexture9> under(MakeArgbTexture(kWidth, kHeight, [](UINT x, UINT y) { return Hash(x, y, 3); }));
  auto draw = [&](bool general, BOOL blend) {
    d3d9::UseGeneralPixelStageOnly(general);
    Holder<IDirect3DTexture9> texture;
    Holder<IDirect3DSurface9> target;
    DrawInto(kWidth, kHeight, texture, target);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetTexture(0, under.Get());
    EXPECT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffffu)),
              S_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3d9::SetPixelProgram(device_, special);
    EXPECT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffffu)),
              S_OK);
    d3d9::SetPixelProgram(device_, nullptr);
    device_->SetTexture(0, nullptr);
    d3d9::UseGeneralPixelStageOnly(false);
    return Read(target.Get());
  };
  for (const BOOL blend : {FALSE, TRUE}) {
    SCOPED_TRACE(blend ? "blended" : "written");
    const std::vector<uint32_t> wide = draw(false, blend);
    EXPECT_EQ(wide, draw(true, blend));
    // Every value reached the target: bytes 0, 255 and some between.
    size_t between = 0;
    for (const uint32_t pixel : wide) between += (pixel & 0xffu) != 0 && (pixel & 0xffu) != 0xffu;
    EXPECT_GT(between, 0u);
  }
}

// What a program is given for each pixel, bit for bit the general stage's: planes that do not change
// over a triangle are filled once for a run of rows, which must not show.
TEST_F(PixelProgramTest, TheInputsOfEveryPixelAreTheGeneralStages) {
  constexpr UINT kWidth = 150;
  constexpr UINT kHeight = 90;
  using Inputs = std::map<std::pair<int, int>, std::vector<uint32_t>>;
  auto record = [&](bool general) {
    Inputs seen;
    std::mutex mutex;
    d3d9::UseGeneralPixelStageOnly(general);
    Open(kWidth, kHeight);
    Holder<IDirect3DTexture9> texture;
    Holder<IDirect3DSurface9> target;
    DrawInto(kWidth, kHeight, texture, target);
    d3d9::SetPixelProgram(device_, [&](const d3d9::PixelBlock& in, const d3d9::TextureSampler&, d3d9::ColorBlock& out) {
      const std::lock_guard lock(mutex);
      for (int i = 0; i < in.count; ++i) {
        std::vector<uint32_t>& values = seen[{in.x + i, in.y}];
        for (int c = 0; c < 4; ++c) values.push_back(std::bit_cast<uint32_t>(in.diffuse[c][i]));
        for (int stage = 0; stage < d3d9::kProgramStages; ++stage) {
          values.push_back(std::bit_cast<uint32_t>(in.u[stage][i]));
          values.push_back(std::bit_cast<uint32_t>(in.v[stage][i]));
        }
      }
      for (int i = 0; i < d3d9::kBlockPixels; ++i) out.r[i] = out.g[i] = out.b[i] = out.a[i] = 0.f;
    });
    constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    const float w = static_cast<float>(kWidth);
    // One colour with coordinates across it; coordinates of -0 throughout in one colour; colours
    // and coordinates shaded; a triangle whose 1/w differs at each corner.
    const std::vector<ScreenTexVertex> vertices = {
        {0, 0, 0, 1, 0xff336699u, 0, 0},        {w, 0, 0, 1, 0xff336699u, 1, 0},
        {0, 30, 0, 1, 0xff336699u, 0, 1},       {w, 0, 0, 1, 0xff336699u, 1, 0},
        {w, 30, 0, 1, 0xff336699u, 1, 1},       {0, 30, 0, 1, 0xff336699u, 0, 1},
        {0, 30, 0, 1, 0x80ffffffu, -0.f, -0.f}, {w, 30, 0, 1, 0x80ffffffu, -0.f, -0.f},
        {0, 60, 0, 1, 0x80ffffffu, -0.f, -0.f}, {w, 60, 0, 1, 0x10203040u, 0.2f, 0.7f},
        {w, 90, 0, 1, 0xff00ff00u, 0.9f, 0.1f}, {0, 60, 0, 1, 0x00ff00ffu, 0.4f, 0.3f},
        {10, 62, 0, 0.5f, 0xffffffffu, 0, 0},   {140, 70, 0, 1.5f, 0xffffffffu, 1, 0},
        {30, 88, 0, 0.25f, 0xffffffffu, 0, 1}};
    EXPECT_EQ(Draw(kFvf, D3DPT_TRIANGLELIST, 5, vertices), S_OK);
    d3d9::SetPixelProgram(device_, nullptr);
    d3d9::UseGeneralPixelStageOnly(false);
    return seen;
  };
  const Inputs wide = record(false);
  const Inputs general = record(true);
  ASSERT_EQ(wide.size(), general.size());
  for (const auto& [pixel, values] : general) {
    const auto found = wide.find(pixel);
    ASSERT_NE(found, wide.end()) << pixel.first << ", " << pixel.second;
    ASSERT_EQ(found->second, values) << "pixel " << pixel.first << ", " << pixel.second;
  }
}

}  // namespace
