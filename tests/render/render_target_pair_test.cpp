/*
 * Tests for RenderTargetPair against a live device from the RenderDeviceTest fixture. Create makes
 * only the first texture, and the first Swap makes the second. Between BeginRender and EndRender,
 * each Swap binds the other texture, clears it, and returns the one just left. EndRender must put
 * back whichever colour and depth surfaces were bound before. Texture pointers are compared with
 * the surfaces the device reports as bound.
 */
#include "document/render_target_pair.h"

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace {

// The returned holder keeps the reference GetRenderTarget adds, so comparisons use Get() while it
// is alive.
ComHolder<IDirect3DSurface9> BoundTarget() {
  ComHolder<IDirect3DSurface9> surface;
  g_Device->GetRenderTarget(0, surface.Out());
  return surface;
}
ComHolder<IDirect3DSurface9> BoundDepth() {
  ComHolder<IDirect3DSurface9> surface;
  g_Device->GetDepthStencilSurface(surface.Out());
  return surface;
}
ComHolder<IDirect3DSurface9> TopLevel(IDirect3DTexture9* texture) {
  ComHolder<IDirect3DSurface9> surface;
  // A null texture gives an empty holder, so an unmade texture never compares equal to a bound
  // surface.
  if (texture) texture->GetSurfaceLevel(0, surface.Out());
  return surface;
}

}  // namespace

using RenderTargetPairTest = RenderDeviceTest;

TEST_F(RenderTargetPairTest, SwapAlternatesAndClearsTheNewTarget) {
  RenderTargetPair pair;
  pair.Create(64, 32);
  // The second texture is made by the first swap to it.
  ASSERT_TRUE(pair.Texture(0));
  EXPECT_FALSE(pair.Texture(1));
  EXPECT_EQ(pair.Current(), pair.Texture(0));
  pair.BeginRender();
  EXPECT_EQ(BoundTarget().Get(), TopLevel(pair.Texture(0)).Get());
  EXPECT_FALSE(BoundDepth());
  // Green goes into texture 0 now, so that black found there after two swaps can only come from
  // the swap clearing it.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);

  IDirect3DTexture9* first = pair.Swap();
  ASSERT_TRUE(pair.Texture(1));
  EXPECT_EQ(first, pair.Texture(0));
  EXPECT_EQ(pair.Index(), 1);
  EXPECT_EQ(BoundTarget().Get(), TopLevel(pair.Texture(1)).Get());
  IDirect3DTexture9* second = pair.Swap();
  EXPECT_EQ(second, pair.Texture(1));
  EXPECT_EQ(pair.Index(), 0);
  pair.EndRender();

  // The texture swapped to was cleared to opaque black over the green drawn before.
  UINT w = 0, h = 0;
  const std::vector<uint32_t> pixels = ReadTexture(pair.Texture(0), &w, &h);
  ASSERT_EQ(w, 64u);
  ASSERT_EQ(h, 32u);
  // Pixel (7, 5) in a 64-wide row-major readback.
  EXPECT_EQ(pixels[5 * 64 + 7], 0xFF000000u);
}

TEST_F(RenderTargetPairTest, EndRenderRestoresTheSurfacesBoundBefore) {
  const ComHolder<IDirect3DSurface9> target = BoundTarget();
  const ComHolder<IDirect3DSurface9> depth = BoundDepth();
  ASSERT_TRUE(target);
  RenderTargetPair pair;
  pair.Create(16, 16);
  for (bool withDepth : {true, false}) {
    // The second pass binds no depth surface, so EndRender must also restore an absent depth
    // surface rather than leave one bound.
    device_->SetDepthStencilSurface(withDepth ? depth.Get() : nullptr);
    pair.BeginRender();
    pair.Swap();
    pair.EndRender();
    EXPECT_EQ(BoundTarget().Get(), target.Get());
    EXPECT_EQ(BoundDepth().Get(), withDepth ? depth.Get() : nullptr);
  }
}

TEST_F(RenderTargetPairTest, RecreationKeepsTheIndex) {
  RenderTargetPair pair;
  pair.Create(16, 16);
  pair.Swap();
  // Recreating at a new size after one swap must leave index 1, and Current() must still follow
  // it.
  pair.Create(32, 32);
  EXPECT_EQ(pair.Index(), 1);
  EXPECT_EQ(pair.Current(), pair.Texture(1));
  EXPECT_EQ(pair.Width(), 32u);
}

TEST_F(RenderTargetPairTest, PairWithoutTexturesLeavesTheBackBufferAlone) {
  RenderTargetPair never;     // never created
  RenderTargetPair released;  // its textures let go, as when the device is lost
  released.Create(16, 16);
  released.ReleaseTextures();
  const ComHolder<IDirect3DSurface9> target = BoundTarget();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0);
  for (RenderTargetPair* pair : {&never, &released}) {
    pair->BeginRender();
    EXPECT_EQ(pair->Swap(), nullptr);
    EXPECT_FALSE(pair->Texture(0) || pair->Texture(1)) << "a swap makes no texture for a pair without them";
    EXPECT_EQ(BoundTarget().Get(), target.Get());
    pair->EndRender();
  }
  const std::vector<uint32_t> pixels = ReadBackBuffer();
  ASSERT_FALSE(pixels.empty());
  // The clear colour's red, green and blue remain, showing that neither pair drew into the back
  // buffer.
  EXPECT_EQ(pixels[0], 0x336699u);
}

TEST_F(RenderTargetPairTest, CreateFromTextureCopiesTheSource) {
  ComHolder<IDirect3DTexture9> source;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, source.Out(), nullptr), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), S_OK);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
    for (int x = 0; x < 8; ++x) row[x] = 0xFF204080u;
  }
  source->UnlockRect(0);
  RenderTargetPair pair;
  pair.CreateFromTexture(source.Get(), 16, 16);
  UINT w = 0, h = 0;
  const std::vector<uint32_t> pixels = ReadTexture(pair.Current(), &w, &h);
  ASSERT_EQ(w, 16u);
  // Pixel (8, 8) of the 16x16 result must carry the source's single colour.
  EXPECT_EQ(pixels[8 * 16 + 8], 0xFF204080u);
}
