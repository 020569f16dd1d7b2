// The software IDirect3DDevice9: life cycle (lost, not reset, Reset, Present), the state it keeps and
// the draw calls, which go through the fixed-function pipeline of pipeline.h.
#pragma once
#include <atomic>

#include <d3d9.h>

#include "platform/d3d9/com_object.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/pixel_program.h"
#include "platform/d3d9/recorder.h"
#include "platform/d3d9/repeated_draw.h"
#include "platform/d3d9/vertex_processing.h"

namespace d3d9 {

// Only pointers to Direct3D and Surface are held here, so forward declarations are enough and
// their headers need not be included.
class Direct3D;
class Surface;

// The class is final and its destructor is private, so no class can derive from it and outside
// code cannot delete it by the Device type. Its end is tied to the ComObject base, through the
// LastRelease hook it overrides.
class Device final : public ComObject<IDirect3DDevice9> {
 public:
  Device(Direct3D* d3d, UINT adapter, D3DDEVTYPE type, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters);
  // Makes the back buffer and the automatic depth surface; fills in a windowed back buffer's size.
  HRESULT CreateSwapChain(D3DPRESENT_PARAMETERS& parameters);

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  // Takes a writable pointer, as the IDirect3DDevice9 interface does. The constructor only reads
  // its parameters, but CreateSwapChain takes them by reference so it can fill in a windowed back
  // buffer's size.
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND window, const _RGNDATA* dirty) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD index, D3DLIGHT9* light) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  // count is a number of primitives, not vertices. The pipeline's VerticesFor turns it into
  // vertices: a triangle strip of 4 primitives reads 4 + 2 = 6 vertices, and a triangle list of 4
  // reads 12.
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
  // minIndex and numVertices have no parameter in the private Draw. The pipeline's VertexCache
  // finds the lowest and highest slot from the indices themselves, each index plus baseVertex.
  // baseVertex is signed, so an index of 10 with baseVertex -4 reads slot 6.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                                 UINT numVertices, UINT startIndex, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE GetFVF(DWORD* fvf) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                            UINT* stride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** buffer) override;

  // Resources keep the device object alive without adding to the references its callers count.
  void AcquireInternal() { ++internal_; }
  void ReleaseInternal();
  // delta is added to the atomic defaultPool_, so changes made from different threads are not
  // lost. defaultPoolAlive reads the running total: +1, +1, -1 leaves 1.
  void CountDefaultPool(int delta) { defaultPool_ += delta; }
  int defaultPoolAlive() const { return defaultPool_; }
  // Returns the member itself, not a copy, so what callers record goes into this device's
  // recorder_.
  Recorder& recorder() { return recorder_; }
  // Takes the program by value and moves it into program_, so a caller passing an rvalue hands its
  // contents over without a second copy.
  void SetProgram(PixelProgram program) { program_ = std::move(program); }

 protected:
  void LastRelease() override;

 private:
  ~Device() override = default;
  // The braced arguments must convert to uint64_t without narrowing, so a signed variable such as
  // a base vertex needs an explicit cast at the call.
  void Record(const char* name, std::initializer_list<uint64_t> args);
  void ResetState();
  void UnbindAll();
  bool Lost();
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT count, INT baseVertex, UINT startIndex, bool indexed);

  enum class Status { kOk, kLost, kNotReset };

  Direct3D* d3d_;
  UINT adapter_;
  D3DDEVTYPE type_;
  D3DPRESENT_PARAMETERS parameters_;
  // Null by default; CreateSwapChain is the method that makes the back buffer and the automatic
  // depth surface.
  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  DeviceState state_;
  // Counts the holds taken with AcquireInternal, kept apart from the references COM callers count;
  // starts at 0.
  std::atomic<int> internal_{0};
  std::atomic<int> defaultPool_{0};
  bool inScene_ = false;
  bool released_ = false;
  Status status_ = Status::kOk;
  int frames_ = 0;
  bool faultsConsumed_ = false;
  uint64_t windowSizeChanges_ = 0;  // of the device window, when the swap chain was made
  Recorder recorder_;
  PixelProgram program_;
  // When a store like this is passed as a DrawCall's vertexStore, the pipeline's VertexCache only
  // grows it, never shrinks it. It reads a slot only after processing it in the current draw, so
  // entries left by earlier draws are overwritten before use rather than read.
  std::vector<ClipVertex> vertexStore_;  // the draws' processed vertices
  RepeatedDraw repeated_;
};

}  // namespace d3d9
