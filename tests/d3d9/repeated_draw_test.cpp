// A draw that comes again onto the same whole clear is shown from what it left the last time; the
// image must always be the one its inputs give now.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/d3d9/device_fixture.h"

namespace {

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class RepeatedDrawTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    *picture_.Out() = MakeArgbTexture(8, 8, [](UINT x, UINT y) { return 0xff000000u | (x * 30u) << 16 | y * 30u; });
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     drawn_.Out(), nullptr),
              S_OK);
    ASSERT_EQ(device_->GetRenderTarget(0, back_.Out()), S_OK);
    Restore();
  }

  // The frame every case starts from: the picture, half transparent, over a grey clear.
  void Restore() {
    clear_ = 0xff808080u;
    quad_ = TargetQuad(0x80ffffffu, 0.f, 0.f, 1.f, 1.f);
    device_->SetTexture(0, picture_.Get());
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  }

  // One frame: the clear, the picture quad, then what `over` writes over it; what the back buffer
  // shows. `drawnFully` reads the back buffer between the clear and the quad, so that the quad is
  // drawn whatever the device remembers: the image the frame must give.
  std::vector<uint32_t> Frame(bool drawnFully, const std::function<void()>& over) {
    Clear(clear_);
    if (drawnFully) ReadBackBuffer();
    EXPECT_EQ(Draw(kFvf, D3DPT_TRIANGLESTRIP, 2, quad_), S_OK);
    over();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    return ReadBackBuffer();
  }

  // Clears the render-target texture to `color`, the back buffer bound again after.
  void ClearDrawn(D3DCOLOR color) {
    Holder<IDirect3DSurface9> level;
    ASSERT_EQ(drawn_->GetSurfaceLevel(0, level.Out()), S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), S_OK);
    Clear(color);
    ASSERT_EQ(device_->SetRenderTarget(0, back_.Get()), S_OK);
  }

  Holder<IDirect3DTexture9> picture_;
  Holder<IDirect3DTexture9> drawn_;
  Holder<IDirect3DSurface9> back_;
  D3DCOLOR clear_ = 0;
  std::vector<ScreenTexVertex> quad_;
};

TEST_F(RepeatedDrawTest, ShowsWhatTheDrawsInputsGiveNow) {
  struct Case {
    const char* what;
    std::function<void()> before;  // sets the case's first frames up
    std::function<void()> change;  // what changes between the repeated frames and the next
  };
  const Case cases[] = {
      {"texels written through a lock", [] {},
       [&] {
         D3DLOCKED_RECT locked{};
         ASSERT_EQ(picture_->LockRect(0, &locked, nullptr, 0), S_OK);
         // Another colour each time the case runs.
         static_cast<uint32_t*>(locked.pBits)[9] ^= 0x00ffff00u;
         ASSERT_EQ(picture_->UnlockRect(0), S_OK);
       }},
      {"a texture drawn into",
       [&] {
         ClearDrawn(0xff0000ffu);
         device_->SetTexture(0, drawn_.Get());
       },
       [&] { ClearDrawn(0xffffff00u); }},
      {"the vertices", [] {}, [&] { quad_ = TargetQuad(0x80ffffffu, 0.f, 0.f, 0.5f, 0.5f); }},
      {"a sampler state", [] {}, [&] { device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT); }},
      {"a texture-stage state", [] {}, [&] { device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2); }},
      {"the clear's colour", [] {}, [&] { clear_ = 0xff204060u; }},
      {"the texture bound", [] {}, [&] { device_->SetTexture(0, drawn_.Get()); }},
  };
  // What each frame writes over the picture quad on the same target: what it writes must be given
  // back before the next frame shows the quad again, and the rest may stay as it is.
  struct Over {
    const char* what;
    std::function<void()> write;
  };
  const Over overs[] = {
      {"nothing", [] {}},
      {"a small quad drawn",
       [&] {
         const std::vector<ScreenTexVertex> small{{4, 4, 0, 1, 0x80ff0000u, 0, 0},
                                                  {12, 4, 0, 1, 0x80ff0000u, 1, 0},
                                                  {4, 12, 0, 1, 0x80ff0000u, 0, 1},
                                                  {12, 12, 0, 1, 0x80ff0000u, 1, 1}};
         EXPECT_EQ(Draw(kFvf, D3DPT_TRIANGLESTRIP, 2, small), S_OK);
       }},
      {"a part cleared",
       [&] {
         const D3DRECT part{2, 9, 7, 11};
         EXPECT_EQ(device_->Clear(1, &part, D3DCLEAR_TARGET, 0xff00ff00u, 1.f, 0), S_OK);
       }},
      {"texels written through a lock",
       [&] {
         D3DLOCKED_RECT locked{};
         const RECT part{3, 13, 5, 14};
         ASSERT_EQ(back_->LockRect(&locked, &part, 0), S_OK);
         static_cast<uint32_t*>(locked.pBits)[1] = 0xff0000ffu;
         ASSERT_EQ(back_->UnlockRect(), S_OK);
       }},
  };
  for (const Over& over : overs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + over.what + " over the quad");
      Restore();
      c.before();
      const std::vector<uint32_t> plain = Frame(true, overs[0].write);
      const std::vector<uint32_t> expected = Frame(true, over.write);
      // The later frames show what the draw left: as the target still holds it, or from the image
      // kept on the second where something was written over it.
      for (int frame = 0; frame < 4; ++frame) ASSERT_EQ(Frame(false, over.write), expected) << "frame " << frame;
      // A frame that writes nothing over the quad shows none of what the frames before wrote.
      ASSERT_EQ(Frame(false, overs[0].write), plain);
      ASSERT_EQ(Frame(false, over.write), expected);
      c.change();
      const std::vector<uint32_t> changed = Frame(false, over.write);
      EXPECT_EQ(changed, Frame(true, over.write));
      EXPECT_NE(changed, expected) << "the change shows nowhere: the case proves nothing";
    }
  }
}

}  // namespace
