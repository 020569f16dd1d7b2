// The device's resources: surfaces (standalone or a level of a texture), textures, vertex and index
// buffers. Each keeps its bytes in memory; a lock hands out a pointer into them.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <d3d9.h>

#include "platform/d3d9/com_object.h"

namespace d3d9 {

class Device;
class Texture;

// The tie of a resource to its device: keeps the device object alive (without adding to the
// references its callers see) and counts the default-pool resources that a Reset refuses to outlive.
class DeviceLink {
 public:
  DeviceLink(Device* device, D3DPOOL pool, bool counted);
  ~DeviceLink();
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;
  HRESULT GetDevice(IDirect3DDevice9** device) const;
  Device* device() const { return device_; }

 private:
  Device* device_;
  bool counted_;
};

class Surface final : public ComObject<IDirect3DSurface9> {
 public:
  // A standalone surface (back buffer, depth surface); `counted` puts it among the default-pool
  // resources that must be released before a Reset.
  Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool, bool counted);
  // Level `level` of a texture: its references are the texture's.
  Surface(Texture* container, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  UINT width() const { return width_; }
  UINT height() const { return height_; }
  D3DFORMAT format() const { return format_; }
  UINT pitch() const { return pitch_; }
  // Row y as it is in memory: what reads or writes the surface other than a draw into it finishes a
  // held clear (FinishHeldClear) first.
  uint8_t* row(UINT y) { return bytes_.data() + static_cast<size_t>(y) * pitch_; }
  const uint8_t* row(UINT y) const { return bytes_.data() + static_cast<size_t>(y) * pitch_; }
  // A clear of the whole colour surface to `pixel` (four bytes a texel), held back: a draw into the
  // surface gives each row it touches the clear first (RowToDraw), while the row is in its thread's
  // cache, and FinishHeldClear gives it to the rows no draw touched. A frame that clears a target
  // and draws over it then writes each row once, where the clear would write the whole surface out
  // and the draw read it back.
  void HoldClear(uint32_t pixel);
  void FinishHeldClear();
  // Whether the surface shows a held clear of the whole surface and nothing else: no draw since.
  bool HoldsClearAlone() const { return held_ && !drawnOver_; }
  uint32_t heldPixel() const { return heldPixel_; }
  // Told by the device after each draw into the surface.
  void DrawnOver() {
    drawnOver_ = true;
    Changed();
  }
  // What the surface shows changes with every lock for writing, clear and draw: each change gives
  // it a number no surface had before, so that equal numbers mean equal texels.
  uint64_t version() const { return version_; }
  void Changed();
  // What a draw left on the surface: its version and the rows that still wait for the clear it was
  // drawn over. Remember also starts marking what is written from then on.
  struct Drawn {
    uint64_t version = 0;
    bool held = false;
    std::vector<uint8_t> heldRows;
  };
  void Remember(Drawn& drawn);
  // The whole surface's bytes, a held clear given first: what a draw left, kept aside.
  void CopyImage(std::vector<uint8_t>& image);
  // Shows `drawn` again, giving back from `image` (the bytes of that moment, or null) the columns
  // of each row written since it was remembered; false, and nothing changed, where some were
  // written and no image can give them back. A picture drawn onto a target that is cleared and
  // drawn the same way each frame costs, from then on, only what other draws went over.
  bool ShowAgain(const Drawn& drawn, const std::vector<uint8_t>* image);
  // Row y for the thread that draws its columns [left, right]: each row of a draw is drawn by one
  // thread.
  uint8_t* RowToDraw(UINT y, int left, int right) {
    if (held_ && heldRows_[y] != 0) TakeHeldClear(y);
    Wrote(y, left, right);
    return row(y);
  }
  // Marks `rect` written other than by a draw.
  void Wrote(const RECT& rect);
  // Depth values (0..1) of a depth surface, row-major; none until MakeDepth.
  float* depth() { return depth_.data(); }
  bool HasDepth() const { return !depth_.empty(); }
  // Gives a depth surface that has no values yet its values, all `value`; false where there is no
  // memory for them.
  bool MakeDepth(float value);
  // A draw tests the values.
  void DepthTested() { depthTested_ = true; }
  // A clear of the whole depth surface, held back as the waiting clear.
  void ClearWholeDepth(float value);
  // The value of a clear of the whole depth surface that the device holds back until a draw tests
  // depth, so that a frame that clears depth and never tests it writes none of it; empty when no
  // clear waits. The depth values above do not yet show it.
  std::optional<float>& waitingClear() { return waitingClear_; }
  Device* device() const;

 private:
  std::unique_ptr<DeviceLink> link_;  // standalone surfaces only
  Texture* container_ = nullptr;
  UINT width_;
  UINT height_;
  D3DFORMAT format_;
  DWORD usage_;
  D3DPOOL pool_;
  UINT pitch_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<float> depth_;
  std::optional<float> waitingClear_;
  bool depthTested_ = false;  // since the last whole clear of depth
  // The held clear: its value and the rows that do not yet show it. Changed on the device's thread
  // alone, outside draws; during a draw each row's mark is the drawing thread's.
  bool held_ = false;
  uint32_t heldPixel_ = 0;
  std::vector<uint8_t> heldRows_;
  bool drawnOver_ = false;
  // The columns of each row written since Remember, by draws (each row's mark is its drawing
  // thread's), clears and locks for writing; all of them at first. Empty where left > right.
  struct Columns {
    int left;
    int right;
  };
  std::vector<Columns> written_;
  bool locked_ = false;
  bool lockedForWriting_ = false;
  uint64_t version_ = 0;

  void TakeHeldClear(UINT y);
  Columns Unwritten() const { return {static_cast<int>(width_), -1}; }
  // Stores only what widens the row's columns: the marks of neighbouring bands' rows share cache
  // lines, and a store of an unchanged mark would take the line from the core drawing the band
  // beside (at every run of rows of a mesh of small triangles).
  void Wrote(UINT y, int left, int right) {
    Columns& columns = written_[y];
    if (left < columns.left) columns.left = left;
    if (right > columns.right) columns.right = right;
  }
};

class Texture final : public ComObject<IDirect3DTexture9> {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;

  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return link_.GetDevice(device); }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;

  Surface& level(UINT index) { return *levels_[index]; }
  Device* device() const { return link_.device(); }

  // Number of levels of a full chain down to 1 x 1.
  static UINT FullChain(UINT width, UINT height);

 private:
  DeviceLink link_;
  std::vector<Surface*> levels_;
};

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return link_.GetDevice(device); }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  DeviceLink link_;
  D3DVERTEXBUFFER_DESC desc_;
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
};

class IndexBuffer final : public ComObject<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override { return link_.GetDevice(device); }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  D3DFORMAT format() const { return desc_.Format; }

 private:
  DeviceLink link_;
  D3DINDEXBUFFER_DESC desc_;
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
};

}  // namespace d3d9
