/*
 * Keeps every resource's bytes in ordinary memory and hands out pointers into them on lock.
 * Surfaces take a fresh number from one shared atomic counter on each change, so that equal
 * version numbers mean equal texels. A colour surface can hold a whole clear back, with a mark per
 * row that is given when a draw touches the row or at FinishHeldClear. Since Remember, each row's
 * written columns are recorded, and ShowAgain uses them to restore a remembered image. Texture
 * levels are Surfaces that pass references to their texture, while buffers count nested locks
 * through LockRange.
 */
#include "platform/d3d9/resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/d3d9/bands.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/surface_rows.h"
#include "platform/machine/machine.h"

namespace d3d9 {

namespace {

// When the current machine's faults ask for failing locks, every lock below returns
// D3DERR_INVALIDCALL after its argument checks.
bool LocksFail() { return machine::Current().faults.failLocks; }

// Surfaces are made and changed on the threads of several devices.
std::atomic<uint64_t> g_versions{0};

// A sub-rectangle must lie inside the surface and not be empty.
bool ValidRect(const RECT& r, UINT width, UINT height) {
  // Right and bottom are exclusive: on a 4 x 4 surface {0,0,4,4} passes and {2,0,2,1} is empty and
  // fails. Because left >= 0 and left < right, right is positive before it is cast to UINT.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<UINT>(r.right) <= width && static_cast<UINT>(r.bottom) <= height;
}

// A size of 0 means from offset to the end, and offset == bytes.size() is allowed, giving a
// pointer one past the end.
HRESULT LockRange(std::vector<uint8_t>& bytes, UINT offset, UINT size, void** data, int& locks) {
  if (data == nullptr) return D3DERR_INVALIDCALL;
  *data = nullptr;
  // Comparing against size() - offset rather than offset + size avoids overflow: with 100 bytes,
  // offset 90 and size 20 gives 20 > 10 and fails.
  if (offset > bytes.size() || (size != 0 && size > bytes.size() - offset)) return D3DERR_INVALIDCALL;
  if (LocksFail()) return D3DERR_INVALIDCALL;
  *data = bytes.data() + offset;
  // Each Unlock takes one count off; locks may nest.
  ++locks;
  return S_OK;
}

}  // namespace

DeviceLink::DeviceLink(Device* device, D3DPOOL pool, bool counted)
    : device_(device), counted_(counted && pool == D3DPOOL_DEFAULT) {
  device_->AcquireInternal();
  if (counted_) device_->CountDefaultPool(+1);
}

DeviceLink::~DeviceLink() {
  if (counted_) device_->CountDefaultPool(-1);
  device_->ReleaseInternal();
}

HRESULT DeviceLink::GetDevice(IDirect3DDevice9** device) const {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  // The caller gets its own reference and must release it.
  device_->AddRef();
  *device = device_;
  return S_OK;
}

Surface::Surface(Device* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool, bool counted)
    : link_(std::make_unique<DeviceLink>(device, pool, counted)),
      width_(width),
      height_(height),
      format_(format),
      usage_(usage),
      pool_(pool) {
  // A new surface also takes a fresh number, so two new surfaces never share a version.
  Changed();
  // A depth surface has no bytes_, pitch 0 and an empty written_.
  if (IsDepthFormat(format)) {
    // A depth surface starts cleared to the far plane; its values are made when a draw first tests
    // them (see MakeDepth).
    waitingClear_ = 1.f;
  } else {
    pitch_ = width * BytesPerTexel(format);
    bytes_.assign(static_cast<size_t>(pitch_) * height, 0);
    // Columns are inclusive, so a full row is 0 .. width - 1.
    written_.assign(height, Columns{0, static_cast<int>(width) - 1});
  }
}

Surface::Surface(Texture* container, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : container_(container), width_(width), height_(height), format_(format), usage_(usage), pool_(pool) {
  Changed();
  pitch_ = width * BytesPerTexel(format);
  bytes_.assign(static_cast<size_t>(pitch_) * height, 0);
  written_.assign(height, Columns{0, static_cast<int>(width) - 1});
}

// A level has no count of its own: releasing it releases the texture.
ULONG Surface::AddRef() { return container_ != nullptr ? container_->AddRef() : ComObject::AddRef(); }
ULONG Surface::Release() { return container_ != nullptr ? container_->Release() : ComObject::Release(); }

Device* Surface::device() const { return container_ != nullptr ? container_->device() : link_->device(); }

HRESULT Surface::GetDevice(IDirect3DDevice9** device) {
  return container_ != nullptr ? container_->GetDevice(device) : link_->GetDevice(device);
}

// The pre-increment returns the new value, so the first version is 1 and a default Drawn (version
// 0) matches no surface.
void Surface::Changed() { version_ = ++g_versions; }

bool Surface::MakeDepth(float value) {
  try {
    // Instead of throwing, a failed allocation is reported as false.
    depth_.assign(static_cast<size_t>(width_) * height_, value);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void Surface::ClearWholeDepth(float value) {
  // Values that no draw tested since the last whole clear are let go: a device that drew with
  // depth once (a splash over a 2D show) does not hold a full-screen surface of them for good.
  if (!depthTested_) std::vector<float>().swap(depth_);
  depthTested_ = false;
  waitingClear_ = value;
}

void Surface::HoldClear(uint32_t pixel) {
  // Every row now waits for the clear. With drawnOver_ reset, HoldsClearAlone is true until the
  // next DrawnOver.
  heldRows_.assign(height_, 1);
  heldPixel_ = pixel;
  held_ = true;
  drawnOver_ = false;
  Changed();
}

void Surface::CopyImage(std::vector<uint8_t>& image) {
  // Rows that no draw touched must show the clear colour in the copy.
  FinishHeldClear();
  image.resize(bytes_.size());
  ForEachRowBand(0, static_cast<int>(height_), static_cast<int>(width_), [&](int begin, int end) {
    // A band [begin, end) covers bytes begin * pitch up to end * pitch.
    const size_t from = static_cast<size_t>(begin) * pitch_;
    std::memcpy(image.data() + from, bytes_.data() + from, static_cast<size_t>(end - begin) * pitch_);
  });
}

void Surface::Remember(Drawn& drawn) {
  // Marks are reset after the state is taken, so only writes from now on are counted.
  drawn.version = version_;
  drawn.held = held_;
  drawn.heldRows = heldRows_;
  std::fill(written_.begin(), written_.end(), Unwritten());
}

bool Surface::ShowAgain(const Drawn& drawn, const std::vector<uint8_t>* image) {
  // A default Drawn has no heldRows, so this fails until Remember has run on a surface of this
  // height.
  if (drawn.heldRows.size() != heldRows_.size()) return false;
  const bool written =
      std::any_of(written_.begin(), written_.end(), [](const Columns& c) { return c.left <= c.right; });
  if (written) {
    // Written columns can only be restored from an image of the same size as the bytes.
    if (image == nullptr || image->size() != bytes_.size()) return false;
    const size_t texel = BytesPerTexel(format_);
    ForEachRowBand(0, static_cast<int>(height_), static_cast<int>(width_), [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        Columns& columns = written_[static_cast<size_t>(y)];
        const int left = std::max(columns.left, 0);
        const int right = std::min(columns.right, static_cast<int>(width_) - 1);
        if (left <= right) {
          const size_t from = static_cast<size_t>(y) * pitch_ + static_cast<size_t>(left) * texel;
          // Example: row 5 written in columns 10..19 of a 4-byte format copies 40 bytes from
          // offset 5 * pitch + 40.
          std::memcpy(bytes_.data() + from, image->data() + from, static_cast<size_t>(right - left + 1) * texel);
        }
        // The mark is reset so that the next ShowAgain only sees writes made after this one.
        columns = Unwritten();
      }
    });
  }
  // The held clear is restored as it stood when remembered, including rows still waiting for it.
  held_ = drawn.held;
  heldRows_ = drawn.heldRows;
  drawnOver_ = true;
  // The texels are those of that version again.
  version_ = drawn.version;
  return true;
}

void Surface::Wrote(const RECT& rect) {
  // Rows are clamped to the surface, and the exclusive right becomes the inclusive right - 1.
  const LONG bottom = std::min(rect.bottom, static_cast<LONG>(height_));
  for (LONG y = std::max(rect.top, LONG{0}); y < bottom; ++y) Wrote(static_cast<UINT>(y), rect.left, rect.right - 1);
}

void Surface::TakeHeldClear(UINT y) {
  // The row is filled as four-byte texels with the held pixel.
  FillRow(reinterpret_cast<uint32_t*>(row(y)), width_, heldPixel_);
  heldRows_[y] = 0;
  // The clear changed the whole row, so all of it counts as written.
  Wrote(y, 0, static_cast<int>(width_) - 1);
}

void Surface::FinishHeldClear() {
  if (!held_) return;
  ForEachRowBand(0, static_cast<int>(height_), static_cast<int>(width_), [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      if (heldRows_[static_cast<size_t>(y)] != 0) TakeHeldClear(static_cast<UINT>(y));
    }
  });
  held_ = false;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DSURFACE_DESC{format_, D3DRTYPE_SURFACE, usage_, pool_, D3DMULTISAMPLE_NONE, 0, width_, height_};
  return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (locked == nullptr) return D3DERR_INVALIDCALL;
  *locked = D3DLOCKED_RECT{};
  // Depth surfaces keep their values in the device's own layout and cannot be locked.
  if (IsDepthFormat(format_) || locked_ || LocksFail()) return D3DERR_INVALIDCALL;
  // A null rect locks the whole surface.
  RECT whole{0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  const RECT& r = rect != nullptr ? *rect : whole;
  if (!ValidRect(r, width_, height_)) return D3DERR_INVALIDCALL;
  // The locked bytes must already show any held clear.
  FinishHeldClear();
  locked->Pitch = static_cast<INT>(pitch_);
  // pBits points at the rect's first texel while Pitch stays the full row stride. For example,
  // left 3 and top 2 in a 4-byte format give row(2) + 12.
  locked->pBits = row(static_cast<UINT>(r.top)) + static_cast<size_t>(r.left) * BytesPerTexel(format_);
  locked_ = true;
  // A read-only lock leaves the version and the written marks alone.
  lockedForWriting_ = (flags & D3DLOCK_READONLY) == 0;
  if (lockedForWriting_) {
    Changed();
    Wrote(r);
  }
  return S_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Written between the lock and now.
  if (lockedForWriting_) Changed();
  return S_OK;
}

UINT Texture::FullChain(UINT width, UINT height) {
  UINT levels = 1;
  // Example: 256 x 100 halves 256 to 1 in 8 steps, giving 9 levels.
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : link_(device, pool, true) {
  // A level whose texels cannot be had ends the creation: the levels made before it are let go
  // (the destructor does not run for a constructor that throws).
  levels_.reserve(levels);
  try {
    for (UINT i = 0; i < levels; ++i) {
      levels_.push_back(new Surface(this, width, height, format, usage, pool));
      // Each side halves independently and never goes below 1: 5 x 3 becomes 2 x 1, then 1 x 1.
      width = std::max(1u, width / 2);
      height = std::max(1u, height / 2);
    }
  } catch (...) {
    // Each level is a plain allocation owned by the texture, so it is deleted here and the
    // exception is passed on.
    for (Surface* surface : levels_) delete surface;
    throw;
  }
}

Texture::~Texture() {
  // The levels live exactly as long as the texture.
  for (Surface* surface : levels_) delete surface;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  AddRef();
  *surface = levels_[level];
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) {
    // On a bad level, *locked is cleared just as Surface::LockRect clears it on failure.
    if (locked != nullptr) *locked = D3DLOCKED_RECT{};
    return D3DERR_INVALIDCALL;
  }
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : link_(device, pool, true),
      desc_{D3DFMT_UNKNOWN, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf},
      bytes_(length, 0) {}

// Flags are ignored; each lock only adds to the count.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return LockRange(bytes_, offset, size, data, locks_);
}

HRESULT VertexBuffer::Unlock() {
  // An Unlock without a matching Lock fails and leaves the count at zero.
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return S_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : link_(device, pool, true), desc_{format, D3DRTYPE_INDEXBUFFER, usage, pool, length}, bytes_(length, 0) {}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return LockRange(bytes_, offset, size, data, locks_);
}

HRESULT IndexBuffer::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return S_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return S_OK;
}

}  // namespace d3d9
