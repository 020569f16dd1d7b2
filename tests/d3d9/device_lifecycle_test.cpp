// The device's life: scenes, loss and Reset, render targets, Clear, references, failures, Present.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "device_fixture.h"
#include "platform/d3d9/raster_span.h"
#include "platform/d3d9/raster_wide.h"
#include "platform/d3d9/recorder.h"
#include "platform/d3d9/resources.h"
#include "platform/win32/surface.h"

namespace {

// Builds present parameters for a windowed back buffer on the given window, with one back buffer,
// a copy swap and a 16-bit depth buffer made with it. The width and height are left at zero, and
// the Reset test below shows that the back buffer then takes the client area's size.
D3DPRESENT_PARAMETERS WindowedParameters(HWND window) {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_COPY;
  p.hDeviceWindow = window;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

// AddRef raises the count by one and Release returns the count it leaves, so the value returned is
// the count before the call, and the object ends with the same count it had.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Only the default-pool render target blocks Reset. The managed texture stays alive through the
// whole test and must not stop the Reset from succeeding.
TEST_F(DeviceTest, ResetIsRefusedWhileARenderTargetTextureLivesAndAcceptedOnceItIsReleased) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            S_OK);
  Holder<IDirect3DTexture9> managed;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, managed.Out(), nullptr), S_OK);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window_);
  // The failed Reset is not harmless: from here on the device answers that it waits for a Reset
  // that succeeds.
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A surface of the texture keeps it alive as well.
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
  // This drops the test's own reference to the texture, but the surface level taken above still
  // counts for it, so the texture lives on and Reset is refused again.
  target->Release();
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  level->Release();
  EXPECT_EQ(device_->Reset(&p), S_OK) << "managed resources survive a Reset";
  EXPECT_EQ(device_->TestCooperativeLevel(), S_OK);
  // The windowed back buffer takes the client area's size again.
  Holder<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), S_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  // width_ and height_ are the fixture's client-area size; the parameters asked for no size, so
  // the back buffer must match them again.
  EXPECT_EQ(desc.Width, width_);
  EXPECT_EQ(desc.Height, height_);
}

TEST_F(DeviceTest, ResetRestoresTheDefaultStatesAndTheFullViewport) {
  // A 4 x 4 viewport at (2, 2), far smaller than the target, so a Reset that kept it would be
  // caught by the checks at the end.
  const D3DVIEWPORT9 small{2, 2, 4, 4, 0.f, 1.f};
  device_->SetViewport(&small);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window_);
  ASSERT_EQ(device_->Reset(&p), S_OK);
  DWORD value = 0;
  // After the Reset, alpha blending is off again and lighting on; stage 0 modulates and stage 1 is
  // disabled, which is the D3D9 default state.
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device_->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  D3DVIEWPORT9 viewport{};
  // The viewport grows back to the whole back buffer, not the small one set before the Reset.
  device_->GetViewport(&viewport);
  EXPECT_EQ(viewport.Width, width_);
  EXPECT_EQ(viewport.Height, height_);
}

TEST_F(DeviceTest, AnInjectedLossRunsFromLostThroughNotResetBackToWorking) {
  machine::Machine description = machine::DefaultMachine();
  // The injected machine counts frames: from frame 2 the device reports lost, and from frame 4 it
  // reports not reset until a Reset succeeds.
  description.faults.deviceLostFromFrame = 2;
  description.faults.deviceNotResetFromFrame = 4;
  Open(16, 16, description);
  std::vector<HRESULT> seen;
  for (int frame = 0; frame < 6; ++frame) {
    const HRESULT level = device_->TestCooperativeLevel();
    seen.push_back(level);
    // Present is only called while the poll answers S_OK, so the frame count moves through Present
    // while working and through the polls while lost.
    if (level == S_OK) device_->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // The second Present is frame 2 and finds the device lost; each poll while lost counts as a
  // frame: the first poll is frame 3, the second frame 4.
  const std::vector<HRESULT> expected{S_OK, S_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET,
                                      D3DERR_DEVICENOTRESET};
  EXPECT_EQ(seen, expected);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window_);
  // The Reset ends the injected loss; the loop below checks that it does not come back on later
  // frames.
  ASSERT_EQ(device_->Reset(&p), S_OK);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(device_->TestCooperativeLevel(), S_OK) << "the fault has run its course";
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  }
}

TEST_F(DeviceTest, ScenesMustBeBeganBeforeTheyEndAndDrawingHappensOnlyInside) {
  // Scenes do not nest: an EndScene with no open scene, a second BeginScene and a second EndScene
  // are each refused.
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), S_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);

  Holder<IDirect3DVertexBuffer9> buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(3 * sizeof(ScreenColorVertex), 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
                                        D3DPOOL_MANAGED, buffer.Out(), nullptr),
            S_OK);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetStreamSource(0, buffer.Get(), 0, sizeof(ScreenColorVertex));
  // A draw outside a scene is refused even though the buffer and the vertex format are both set.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), S_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), S_OK);
  // The buffer holds 3 vertices. A list triangle starting at vertex 1 needs vertices 1 to 3, and
  // vertex 3 is one past the end.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL) << "reads past the buffer";
  // A strip of 2 triangles needs 4 vertices, but the buffer holds only 3.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL) << "reads past the buffer";
  device_->EndScene();
  // Unbinds the stream so the device holds no binding to the buffer when the Holder releases it at
  // the end of the test.
  device_->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(DeviceTest, AnIndexPastTheVertexBufferFailsTheDraw) {
  const std::vector<ScreenColorVertex> vertices(3, ScreenColorVertex{0, 0, 0, 1, 0xffffffff});
  // With 3 vertices the valid indices are 0 to 2, so index 3 fails the draw; the same draw with
  // index 2 succeeds.
  EXPECT_EQ(DrawIndexed(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, 1, vertices, {0, 1, 3}),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(DrawIndexed(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, 1, vertices, {0, 1, 2}), S_OK);
}

TEST_F(DeviceTest, ClearingDepthWithoutADepthSurfaceFailsAndClearsNothing) {
  // A green clear first, so a failed clear that still touched the target would show as a colour
  // change at (0, 0).
  Clear(0xff00ff00);
  Holder<IDirect3DSurface9> depth;
  // The Holder keeps the depth surface alive while it is unset, and puts it back later in the
  // test.
  ASSERT_EQ(device_->GetDepthStencilSurface(depth.Out()), S_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), S_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0), D3DERR_INVALIDCALL);
  // Asking for the target as well does not save the call: the whole clear fails and the target
  // stays green, as the next line checks.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffff0000, 1.f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(Pixel(0, 0) & 0xffffff, 0x00ff00u);
  Holder<IDirect3DSurface9> none;
  // With no depth surface set, the Get call answers D3DERR_NOTFOUND and leaves the out pointer
  // null.
  EXPECT_EQ(device_->GetDepthStencilSurface(none.Out()), D3DERR_NOTFOUND);
  EXPECT_FALSE(none);
  ASSERT_EQ(device_->SetDepthStencilSurface(depth.Get()), S_OK);
  // Once the surface is back, the same combined clear succeeds and turns the target red.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffff0000, 1.f, 0), S_OK);
  EXPECT_EQ(Pixel(0, 0) & 0xffffff, 0xff0000u);
}

// Depth clears and the draws that test depth afterwards, whatever else comes between: a quad at depth
// 0.5 tested LESS is hidden wherever the depth left by the steps is 0.25, and shows where it is 1.
struct DepthClearCase {
  // Label shown by SCOPED_TRACE when a case fails.
  const char* name;
  // Run after the black clear at depth 1 and before the red quad at depth 0.5 tested LESS.
  std::function<void(IDirect3DDevice9*)> steps;
  // Whether the red quad shows at (4, 16) in the left half, which holds only when the depth left
  // there is above 0.5.
  bool leftShows;
  // The same check at (28, 16) in the right half.
  bool rightShows;
};

TEST_F(DeviceTest, DepthClearsHoldForTheDrawsThatTestDepth) {
  const D3DVIEWPORT9 whole{0, 0, 32, 32, 0.f, 1.f};
  const D3DVIEWPORT9 leftHalf{0, 0, 16, 32, 0.f, 1.f};
  const D3DRECT left{0, 0, 16, 32};
  // Reaches past every edge of the 32 x 32 surface, so the clear covers the whole surface and
  // hides the quad on both sides.
  const D3DRECT beyond{-5, -5, 100, 100};
  auto quadAtHalf = [](D3DCOLOR color) {
    return std::vector<ScreenColorVertex>{
        {0, 0, 0.5f, 1, color}, {32, 0, 0.5f, 1, color}, {0, 32, 0.5f, 1, color}, {32, 32, 0.5f, 1, color}};
  };
  // Draws the blue quad at depth 0.5 under whatever depth state the step has set; the cases that
  // use it clear the colour afterwards so only the depth effect remains.
  auto drawBlue = [&](IDirect3DDevice9*) {
    EXPECT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, 2, quadAtHalf(0xff0000ff)), S_OK);
  };
  const DepthClearCase cases[] = {
      {"WholeClear", [](IDirect3DDevice9* d) { d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0); }, false, false},
      {"LaterWholeClearReplacesAnEarlierOne",
       [](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         // The later clear sets every depth back to 1, so neither half keeps the earlier 0.25.
         d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
       },
       true, true},
      {"PartClearOverAWholeOne",
       [&](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
         // The rectangle covers x 0 to 15, so (4, 16) gets 0.25 and (28, 16) keeps 1.
         d->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
       },
       false, true},
      {"WholeClearOverAPartOne",
       [&](IDirect3DDevice9* d) {
         d->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
       },
       true, true},
      {"ViewportBoundsTheClear",
       [&](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
         d->SetViewport(&leftHalf);
         // Clear with no rectangles is bounded by the viewport, here the left half, so this clear
         // acts like the partial one above.
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         d->SetViewport(&whole);
       },
       false, true},
      {"RectangleBeyondTheSurface",
       [&](IDirect3DDevice9* d) { d->Clear(1, &beyond, D3DCLEAR_ZBUFFER, 0, 0.25f, 0); }, false, false},
      {"ClearOutlastsADrawWithoutDepth",
       [&](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         // With depth off, the blue draw must leave the 0.25 depth values untouched.
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         drawBlue(d);
         // Clears only the colour, so the blue does not mask the red checks that follow.
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
       },
       false, false},
      {"ClearOutlastsTheSurfaceBeingSetAside",
       [](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
         IDirect3DSurface9* depth = nullptr;
         d->GetDepthStencilSurface(&depth);
         d->SetDepthStencilSurface(nullptr);
         // Unsetting the surface and setting it again keeps the depth values it already held.
         d->SetDepthStencilSurface(depth);
         depth->Release();
       },
       false, false},
      {"DepthWrittenByADrawAfterTheClear",
       [&](IDirect3DDevice9* d) {
         d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
         d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
         // ALWAYS passes everywhere, and depth writes stay on from the loop's earlier settings, so
         // the blue quad writes 0.5. The red quad at 0.5 then fails LESS, because 0.5 is not below
         // 0.5, and is hidden on both sides.
         d->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
         drawBlue(d);
         d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
       },
       false, false},
  };
  for (const DepthClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with depth testing off and a black target at depth 1, whatever the case
    // before it left behind.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.f, 0);
    c.steps(device_);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Depth writes and the LESS test are set after the steps, so a step that changed them does not
    // decide how the red quad is tested.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, 2, quadAtHalf(0xffff0000)), S_OK);
    // Red shows only where the depth left by the steps is above 0.5; black shows where the quad
    // was hidden.
    EXPECT_EQ(Pixel(4, 16) & 0xffffff, c.leftShows ? 0xff0000u : 0u);
    EXPECT_EQ(Pixel(28, 16) & 0xffffff, c.rightShows ? 0xff0000u : 0u);
  }
}

// Depth values exist only while draws test them: made by the first draw or partial clear that needs
// them (at the far plane, or at the whole clear that waits), let go by a whole clear when no draw
// tested them since the last one, and made again as they were to be.
TEST_F(DeviceTest, DepthValuesLiveWhileDrawsTestThem) {
  Holder<IDirect3DSurface9> held;
  ASSERT_EQ(device_->GetDepthStencilSurface(held.Out()), S_OK);
  // HasDepth belongs to the device's own surface type, so the interface pointer is cast to reach
  // it; the test stops if the surface is of another type.
  auto* depth = dynamic_cast<d3d9::Surface*>(held.Get());
  ASSERT_NE(depth, nullptr);
  // A red quad at depth 0.5 over black.
  const std::vector<ScreenColorVertex> red{{0, 0, 0.5f, 1, 0xffff0000},
                                           {32, 0, 0.5f, 1, 0xffff0000},
                                           {0, 32, 0.5f, 1, 0xffff0000},
                                           {32, 32, 0.5f, 1, 0xffff0000}};
  auto drawRed = [&](DWORD zEnable) {
    device_->SetRenderState(D3DRS_ZENABLE, zEnable);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.f, 0);
    ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, 2, red), S_OK);
  };
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  // With depth writes off, the red draws never change the stored values, so only the clears decide
  // what the draws test against.
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  drawRed(D3DZB_FALSE);
  // The draw did not test depth, so no values were made for the surface.
  EXPECT_FALSE(depth->HasDepth()) << "a draw that does not test depth needs no values";
  // A partial clear over the far plane: the right half keeps it.
  const D3DRECT left{0, 0, 16, 32};
  // A partial clear needs stored values. They are made at the far plane, 1, and then the left half
  // is set to 0.25.
  device_->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
  EXPECT_TRUE(depth->HasDepth());
  drawRed(D3DZB_TRUE);
  // Left: 0.5 is not below 0.25, so it is hidden. Right: 0.5 is below 1, so it shows.
  EXPECT_EQ(Pixel(4, 16) & 0xffffff, 0u);
  EXPECT_EQ(Pixel(28, 16) & 0xffffff, 0xff0000u);
  // Tested since the last clear: a whole clear keeps the values; untested, the next lets them go.
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
  EXPECT_TRUE(depth->HasDepth());
  // No draw has tested depth since the last whole clear, so this second clear lets the values go.
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
  EXPECT_FALSE(depth->HasDepth());
  drawRed(D3DZB_TRUE);
  // Values made at the waiting clear's 0.25 hide the quad on both halves.
  EXPECT_EQ(Pixel(4, 16) & 0xffffff, 0u) << "made again at the waiting clear's value";
  EXPECT_EQ(Pixel(28, 16) & 0xffffff, 0u);
  // The first clear comes after a tested draw, so the values are kept; the second drops them. The
  // next draw makes them again at 1, so the right half shows red.
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
  drawRed(D3DZB_TRUE);
  EXPECT_EQ(Pixel(28, 16) & 0xffffff, 0xff0000u);
}

TEST_F(DeviceTest, ARenderTargetTextureTakesDrawingAndTheViewportFollowsIt) {
  Holder<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.Out(),
                                   nullptr),
            S_OK);
  Holder<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.Out()), S_OK);
  Holder<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetRenderTarget(0, back.Out()), S_OK);
  // A null target for slot 0 is refused; slot 0 must always have a target.
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), S_OK);
  D3DVIEWPORT9 viewport{};
  device_->GetViewport(&viewport);
  // Setting the target moves the viewport to cover the whole 8 x 4 target.
  EXPECT_EQ(viewport.Width, 8u);
  EXPECT_EQ(viewport.Height, 4u);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010, 1.f, 0), S_OK);
  // Every texel keeps the cleared value, alpha included, since A8R8G8B8 stores alpha.
  for (uint32_t texel : Read(level.Get())) ASSERT_EQ(texel, 0x80402010u);

  // Drawn into, then sampled onto the back buffer in the same frame.
  ASSERT_EQ(device_->SetRenderTarget(0, back.Get()), S_OK);
  device_->GetViewport(&viewport);
  // Going back to the back buffer resets the viewport to the back buffer's width.
  EXPECT_EQ(viewport.Width, width_);
  device_->SetTexture(0, texture.Get());
  // SELECTARG1 takes the colour from argument 1 alone, so the vertex's white plays no part and the
  // pixel shows the texture's 0x402010 without its alpha.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffff)), S_OK);
  EXPECT_EQ(Pixel(20, 20) & 0xffffff, 0x402010u);
  device_->SetTexture(0, nullptr);
}

TEST_F(DeviceTest, ReferenceCountsAreExact) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  // 4 x 4 with a level count of 0 gives levels of 4 x 4, 2 x 2 and 1 x 1, which makes 3.
  EXPECT_EQ(texture->GetLevelCount(), 3u) << "a full chain down to 1 x 1";
  EXPECT_EQ(References(texture), 1u);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
  EXPECT_EQ(References(texture), 2u) << "a level counts for its texture";
  device_->SetTexture(0, texture);
  // Binding the texture adds one reference for the device.
  EXPECT_EQ(References(texture), 3u);
  IDirect3DBaseTexture9* bound = nullptr;
  // GetTexture hands back the bound texture with one more reference, which the caller must
  // release, as is done below.
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  EXPECT_EQ(References(texture), 4u);
  bound->Release();
  device_->SetTexture(0, nullptr);
  // The level's count is shared with its texture, so releasing the level returns 1, the test's own
  // reference to the texture. Releasing that reference brings the count to 0.
  EXPECT_EQ(level->Release(), 1u);
  EXPECT_EQ(texture->Release(), 0u);

  Holder<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), S_OK);
  // The device's own references to the back buffer are unknown here, so the checks are made
  // relative to this count.
  const ULONG held = References(back.Get());
  {
    Holder<IDirect3DSurface9> again;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, again.Out()), S_OK);
    // Each GetBackBuffer adds one reference; the Holder gives it back when the block ends.
    EXPECT_EQ(References(back.Get()), held + 1);
  }
  EXPECT_EQ(References(back.Get()), held);
}

TEST_F(DeviceTest, InjectedFailuresReachTheCaller) {
  machine::Machine description = machine::DefaultMachine();
  // Opens the device on a fresh default machine, so no fault is switched on before the test sets
  // one.
  Open(16, 16, description);
  Holder<IDirect3DVertexBuffer9> buffer;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, buffer.Out(), nullptr), S_OK);
  machine::Current().faults.failLocks = true;
  // The out pointer starts non-null so the test can see that the failed call sets it to null.
  void* data = reinterpret_cast<void*>(1);
  EXPECT_NE(buffer->Lock(0, 0, &data, 0), S_OK);
  EXPECT_EQ(data, nullptr);
  machine::Current().faults.failLocks = false;
  // Each flag is switched off before the next one is set, so each failure comes from its own flag.
  machine::Current().faults.failResourceCreation = true;
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_NE(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
  EXPECT_EQ(texture, nullptr);
  IDirect3DIndexBuffer9* indices = reinterpret_cast<IDirect3DIndexBuffer9*>(1);
  EXPECT_NE(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), S_OK);
  EXPECT_EQ(indices, nullptr);
  machine::Current().faults.failResourceCreation = false;
  machine::Current().faults.beginSceneFails = true;
  EXPECT_NE(device_->BeginScene(), S_OK);
  machine::Current().faults.beginSceneFails = false;
}

#if !defined(__SANITIZE_ADDRESS__)
// Run in a child: holds the address space a little above what the process uses, then asks for
// texels, vertices and indices beyond it and for a texture within it. 0 where each large creation
// answered E_OUTOFMEMORY without an object and the small one was made.
int CreateBeyondTheMemoryLeft(IDirect3DDevice9* device) {
  long pages = 0;
  // The first field of /proc/self/statm is the process's total size in pages.
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  // Codes 2 and 3 mark a failed setup; only 1 means the device answered wrongly.
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) return 2;
  std::fclose(statm);
  // The limit is the current size in bytes plus 48 MiB (48 << 20), so the creations below compete
  // for only that much.
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
  // The soft and hard limits are the same, so the child cannot raise the limit again.
  const rlimit held{limit, limit};
  if (setrlimit(RLIMIT_AS, &held) != 0) return 3;
  // 64 MB of texels in the top level alone.
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
  // 4096 x 4096 texels of 4 bytes make 64 MiB, which is more than the 48 MiB left. The call must
  // fail with E_OUTOFMEMORY and null the out pointer.
  const bool textureRefused =
      device->CreateTexture(4096, 4096, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) == E_OUTOFMEMORY &&
      texture == nullptr;
  IDirect3DVertexBuffer9* vertices = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  // 256 << 20 is 256 MiB, well above the headroom; the index buffer below asks for the same
  // amount.
  const bool verticesRefused =
      device->CreateVertexBuffer(256u << 20, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr) == E_OUTOFMEMORY &&
      vertices == nullptr;
  IDirect3DIndexBuffer9* indices = reinterpret_cast<IDirect3DIndexBuffer9*>(1);
  const bool indicesRefused =
      device->CreateIndexBuffer(256u << 20, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr) == E_OUTOFMEMORY &&
      indices == nullptr;
  IDirect3DTexture9* small = nullptr;
  // 64 x 64 x 4 bytes is 16 KiB for the top level, so the full chain fits easily within the limit.
  const bool smallMade = device->CreateTexture(64, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &small, nullptr) == S_OK;
  if (small != nullptr) small->Release();
  // 0 only when all three large creations were refused and the small texture was made.
  return textureRefused && verticesRefused && indicesRefused && smallMade ? 0 : 1;
}
#endif

// Memory the process cannot have makes the creation fail as the device reports it, and the program
// goes on, where the allocation's exception would end it.
TEST_F(DeviceTest, CreationWithoutTheMemoryForItAnswersOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow takes more address space than any limit leaves";
#else
  // The threadsafe style starts the test binary again in the child instead of forking, because
  // fork copies only the calling thread and the renderer may have worker threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // _Exit skips destructors and atexit handlers, so the child's exit code is exactly the
  // function's result.
  EXPECT_EXIT(std::_Exit(CreateBeyondTheMemoryLeft(device_)), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(DeviceTest, LocksHandOutThePitchAndReadOnlyLocksKeepTheContents) {
  Holder<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(5, 3, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, texture.Out(), nullptr), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
  // 5 pixels of 2 bytes each in R5G6B5 take 10 bytes, so the pitch is at least 10.
  EXPECT_GE(locked.Pitch, 10);
  // Writes the first byte of row 2, found by stepping two pitches, not two widths, into the locked
  // bits.
  static_cast<uint8_t*>(locked.pBits)[locked.Pitch * 2] = 0x5a;
  // The level is still locked, so a second lock is refused.
  EXPECT_NE(texture->LockRect(0, &locked, nullptr, 0), S_OK) << "already locked";
  texture->UnlockRect(0);
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  // The read-only lock sees the byte written under the first lock.
  EXPECT_EQ(static_cast<uint8_t*>(locked.pBits)[locked.Pitch * 2], 0x5a);
  texture->UnlockRect(0);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(desc.Width, 5u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
}

TEST_F(DeviceTest, PresentScalesTheBackBufferToTheWindowsClientArea) {
  // A 4 x 2 back buffer presented into a 8 x 4 window: every pixel becomes 2 x 2.
  Close();
  // Installs a fresh default machine before reopening, so the new device starts with no faults.
  machine::Install(machine::DefaultMachine());
  Open(8, 4);
  D3DPRESENT_PARAMETERS p = WindowedParameters(window_);
  // An explicit 4 x 2 back buffer, so it differs from the 8 x 4 client area and Present must scale
  // it.
  p.BackBufferWidth = 4;
  p.BackBufferHeight = 2;
  ASSERT_EQ(device_->Reset(&p), S_OK);
  // The fixture's size fields are set to the back buffer's size, since the window is now twice as
  // large.
  width_ = 4;
  height_ = 2;
  // Covers back-buffer columns 0 and 1 on both rows; scaled by 2 these become window columns 0 to
  // 3.
  const D3DRECT left{0, 0, 2, 2};
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.f, 0), S_OK);
  ASSERT_EQ(device_->Clear(1, &left, D3DCLEAR_TARGET, 0xffff0000, 1.f, 0), S_OK);
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
  const win32::Surface* surface = win32::WindowSurface(window_);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->width, 8);
  ASSERT_EQ(surface->height, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(surface->pixels[static_cast<size_t>(y) * 8 + x] & 0xffffff, x < 4 ? 0xff0000u : 0x0000ffu)
          << x << ", " << y;
    }
  }
}

// Stretched either way, large enough for the rows to be shared among threads and with widths that
// end in pixels that do not fill a register: each window pixel shows the back buffer's pixel under
// its place, opaque, on every instruction set.
TEST_F(DeviceTest, PresentStretchesByNearestPixelOnEveryInstructionSet) {
  struct Case {
    UINT backWidth, backHeight, windowWidth, windowHeight;
  };
  // The cases are scaled up both ways, scaled down both ways, and wider but shorter.
  for (const Case c : {Case{128, 102, 397, 211}, Case{397, 211, 128, 102}, Case{131, 300, 262, 150}}) {
    SCOPED_TRACE(testing::Message() << c.backWidth << "x" << c.backHeight << " in " << c.windowWidth << "x"
                                    << c.windowHeight);
    Close();
    machine::Install(machine::DefaultMachine());
    Open(c.windowWidth, c.windowHeight);
    D3DPRESENT_PARAMETERS p = WindowedParameters(window_);
    p.BackBufferWidth = c.backWidth;
    p.BackBufferHeight = c.backHeight;
    ASSERT_EQ(device_->Reset(&p), S_OK);
    Holder<IDirect3DSurface9> back;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out()), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), S_OK);
    // Every pixel its own colour, with an alpha that the window must not show.
    for (UINT y = 0; y < c.backHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch);
      // Mixes x and y so that nearby pixels differ, and the top byte gives each pixel an alpha
      // that varies.
      for (UINT x = 0; x < c.backWidth; ++x) row[x] = (x * 0x9e3779b1u) ^ (y << 12) ^ (y * 0x85ebca6bu);
    }
    back->UnlockRect();
    // Each instruction set in turn draws the same present, so all of them are checked against one
    // expected image.
    for (const std::string& target : d3d9::WideTargets()) {
      SCOPED_TRACE(target);
      d3d9::UseWideTarget(target);
      ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
      const win32::Surface* surface = win32::WindowSurface(window_);
      ASSERT_NE(surface, nullptr);
      int wrong = 0;
      for (UINT y = 0; y < c.windowHeight; ++y) {
        // Nearest source row is y * backHeight / windowHeight, truncated. For example, window row
        // 210 of 211 over 102 rows gives 21420 / 211, which is 101.
        const UINT sy = y * c.backHeight / c.windowHeight;
        for (UINT x = 0; x < c.windowWidth; ++x) {
          const UINT sx = x * c.backWidth / c.windowWidth;
          // The same pattern at the source pixel, with alpha forced to 0xff: the window shows it
          // opaque.
          const uint32_t expected = ((sx * 0x9e3779b1u) ^ (sy << 12) ^ (sy * 0x85ebca6bu)) | 0xff000000u;
          // Every mismatch is counted, but only the first three are reported.
          if (surface->pixels[size_t{y} * c.windowWidth + x] != expected && ++wrong <= 3) {
            ADD_FAILURE() << x << ", " << y << ": " << std::hex << surface->pixels[size_t{y} * c.windowWidth + x];
          }
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
  // Puts the instruction set choice back before the next test.
  d3d9::UseWideTarget("");
}

TEST_F(DeviceTest, LargeClearsKeepToTheirRectanglesAndTheViewportAndPresentCopiesEveryPixel) {
  // Large enough for the rows to be shared among threads, and an odd width, so that every row ends
  // in pixels that do not fill a register: on every instruction set.
  Close();
  machine::Install(machine::DefaultMachine());
  Open(517, 301);
  const D3DVIEWPORT9 whole{0, 0, 517, 301, 0.f, 1.f};
  for (const std::string& target : d3d9::WideTargets()) {
    SCOPED_TRACE(target);
    d3d9::UseWideTarget(target);
    ASSERT_EQ(device_->SetViewport(&whole), S_OK);
    // Red at alpha 0x80 with depth 0.5 over the whole 517 x 301 target.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80ff0000, 0.5f, 0), S_OK);
    // The first rectangle passes the left and bottom edges and is clipped to x 0 to 199 and y 250
    // to 300. The second is a 10 x 10 square at (300, 10).
    const D3DRECT rects[2] = {{-40, 250, 200, 900}, {300, 10, 310, 20}};
    ASSERT_EQ(device_->Clear(2, rects, D3DCLEAR_TARGET, 0xff0000ff, 1.f, 0), S_OK);
    // Covers x 100 to 499 and y 50 to 249; the clear with no rectangles after it fills only this
    // area.
    const D3DVIEWPORT9 viewport{100, 50, 400, 200, 0.f, 1.f};
    ASSERT_EQ(device_->SetViewport(&viewport), S_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0), S_OK);
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    int wrong = 0;
    for (int y = 0; y < 301; ++y) {
      for (int x = 0; x < 517; ++x) {
        uint32_t expected = 0xff0000;
        // Neither blue rectangle overlaps the viewport's rows 50 to 249, so they keep their blue.
        if ((x < 200 && y >= 250) || (x >= 300 && x < 310 && y >= 10 && y < 20)) expected = 0x0000ff;
        if (x >= 100 && x < 500 && y >= 50 && y < 250) expected = 0x00ff00;
        // Only the colour is compared; the alpha channel is masked off.
        if ((pixels[static_cast<size_t>(y) * 517 + x] & 0xffffff) != expected && ++wrong <= 3) {
          ADD_FAILURE() << x << ", " << y << ": " << std::hex << pixels[static_cast<size_t>(y) * 517 + x];
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    const win32::Surface* surface = win32::WindowSurface(window_);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->pixels.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      // The window is the back buffer's size, so Present copies each pixel one to one and sets its
      // alpha to 0xff.
      if (surface->pixels[i] != (pixels[i] | 0xff000000u)) {
        ADD_FAILURE() << "presented pixel " << i << ": " << std::hex << surface->pixels[i];
        break;
      }
    }
  }
  d3d9::UseWideTarget("");
}

// A clear of a whole target is held back until a draw reaches each row or something else reads the
// target: a blend over it, a present, a lock or a texture read must each see it.
TEST_F(DeviceTest, AWholeClearShowsUnderAndBesideTheDrawsThatFollowIt) {
  Close();
  machine::Install(machine::DefaultMachine());
  Open(517, 301);
  auto quad = [](float x0, float y0, float x1, float y1, D3DCOLOR color) {
    return std::vector<ScreenColorVertex>{
        {x0, y0, 0, 1, color}, {x1, y0, 0, 1, color}, {x0, y1, 0, 1, color}, {x1, y1, 0, 1, color}};
  };
  Holder<IDirect3DTexture9> texture;
  ASSERT_EQ(device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, texture.Out(),
                                   nullptr),
            S_OK);
  Holder<IDirect3DSurface9> level;
  ASSERT_EQ(texture->GetSurfaceLevel(0, level.Out()), S_OK);
  Holder<IDirect3DSurface9> back;
  ASSERT_EQ(device_->GetRenderTarget(0, back.Out()), S_OK);
  // Each pass runs once on the general pixel stage and once on the wide-row path.
  for (const bool general : {false, true}) {
    SCOPED_TRACE(general ? "general stage" : "wide rows");
    d3d9::UseGeneralPixelStageOnly(general);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    // Standard source-alpha blending, so the draw reads the pixels the pending clear should have
    // left.
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Blue at half strength over a red clear, rows below it left to the clear.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.f, 0), S_OK);
    // Blue at alpha 0x80 over red gives red 255 × (1 − 128/255) = 127, which is 0x7f, and blue
    // 128, which is 0x80: the 0x7f0080 checked below.
    ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, 2, quad(50, 40, 150, 140, 0x800000ff)), S_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    const win32::Surface* surface = win32::WindowSurface(window_);
    ASSERT_NE(surface, nullptr);
    auto shown = [&](int x, int y) { return surface->pixels[static_cast<size_t>(y) * 517 + x] & 0xffffff; };
    EXPECT_EQ(shown(100, 90), 0x7f0080u);
    // (10, 90) lies beside the quad and (300, 250) below and beside it, rows the draw never
    // reached; both must show the clear.
    EXPECT_EQ(shown(10, 90), 0xff0000u);
    EXPECT_EQ(shown(300, 250), 0xff0000u);

    // A texture cleared green whose top rows are then drawn blue, read whole onto the back buffer.
    ASSERT_EQ(device_->SetRenderTarget(0, level.Get()), S_OK);
    // The texture is cleared green, then rows 0 to 31 are drawn blue with blending off.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.f, 0), S_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPT_TRIANGLESTRIP, 2, quad(0, 0, 64, 32, 0xff0000ff)), S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back.Get()), S_OK);
    device_->SetTexture(0, texture.Get());
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    // Point sampling makes each pixel show exactly one texel, with no blend of green and blue.
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffff)), S_OK);
    device_->SetTexture(0, nullptr);
    // Puts back the stage-0 default so the next pass starts from the same state.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Near the top of the back buffer the sampled texels come from the drawn rows; near the bottom
    // they come from the rows the clear alone set.
    EXPECT_EQ(Pixel(100, 20) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(Pixel(100, 280) & 0xffffff, 0x00ff00u);
    // Read by a lock, never drawn into.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff123456, 1.f, 0), S_OK);
    // Nothing is drawn after this clear, so the lock must see it in every pixel.
    for (uint32_t pixel : ReadBackBuffer()) ASSERT_EQ(pixel & 0xffffff, 0x123456u);
  }
  // Switches the general stage back off for later tests.
  d3d9::UseGeneralPixelStageOnly(false);
}

TEST_F(DeviceTest, TheRecorderLogsEachCallWithTheStateItWasMadeUnder) {
  d3d9::Recorder* recorder = d3d9::RecorderOf(device_);
  ASSERT_NE(recorder, nullptr);
  // Recording starts here, so the first logged call is the SetRenderState below.
  recorder->enabled = true;
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  ASSERT_EQ(Draw(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, D3DPT_TRIANGLESTRIP, 2, TargetQuad(0xffffffff)), S_OK);
  recorder->enabled = false;
  const auto& calls = recorder->calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().name, "SetRenderState");
  EXPECT_EQ(calls.front().args, (std::vector<uint64_t>{D3DRS_ALPHABLENDENABLE, TRUE}));
  // Each logged call carries the state before it ran, so blending still reads FALSE here.
  EXPECT_EQ(calls.front().state.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE)) << "state before the call";
  // Finds the first DrawPrimitive among the calls the Draw helper made.
  const auto draw = std::find_if(calls.begin(), calls.end(), [](const d3d9::RecordedCall& c) {
    return c.name == "DrawPrimitive";
  });
  ASSERT_NE(draw, calls.end());
  EXPECT_EQ(draw->args, (std::vector<uint64_t>{D3DPT_TRIANGLESTRIP, 0, 2}));
  EXPECT_EQ(draw->state.Render(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  // The logged state includes the vertex format that the helper set before drawing.
  EXPECT_EQ(draw->state.fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
  const size_t logged = calls.size();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Once recording is off, the call count stays the same.
  EXPECT_EQ(recorder->calls.size(), logged) << "nothing is logged once switched off";
}

}  // namespace
