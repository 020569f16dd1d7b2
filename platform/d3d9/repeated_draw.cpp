#include "platform/d3d9/repeated_draw.h"

namespace d3d9 {

namespace {

// Draws up to this many bytes of vertices are compared; a picture quad has four vertices.
constexpr size_t kMostVertexBytes = 4096;

template <class T>
void Append(std::vector<uint8_t>& key, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  key.insert(key.end(), bytes, bytes + sizeof value);
}

}  // namespace

bool RepeatedDraw::KeyOf(const DrawCall& call, UINT vertexCount, std::vector<uint8_t>& key) {
  key.clear();
  // Fixed-function, without depth, plain vertices: what the draw reads is the state, the vertices
  // and the textures' texels, and the target holds nothing but its clear colour.
  if (call.program != nullptr || call.depth != nullptr || call.indices != nullptr || call.target == nullptr ||
      !call.target->HoldsClearAlone()) {
    return false;
  }
  const size_t vertexBytes = size_t{vertexCount} * call.stride;
  const size_t from = size_t{call.first} * call.stride;
  if (vertexBytes > kMostVertexBytes || from + vertexBytes > call.vertexBytes) return false;
  const Surface& target = *call.target;
  const DeviceState& s = *call.state;
  Append(key, &target);
  Append(key, target.width());
  Append(key, target.height());
  Append(key, target.format());
  Append(key, target.heldPixel());
  Append(key, call.type);
  Append(key, call.primitives);
  Append(key, call.stride);
  key.insert(key.end(), call.vertices + from, call.vertices + from + vertexBytes);
  Append(key, s.render);
  Append(key, s.stage);
  Append(key, s.sampler);
  Append(key, s.world);
  Append(key, s.view);
  Append(key, s.projection);
  Append(key, s.texture);
  Append(key, s.viewport);
  Append(key, s.material);
  for (const Light& light : s.lights) {
    Append(key, light.light);
    Append(key, light.enabled);
  }
  Append(key, s.fvf);
  for (IDirect3DBaseTexture9* bound : s.textures) {
    Append(key, bound);
    if (bound == nullptr) continue;
    auto* texture = dynamic_cast<Texture*>(bound);
    if (texture == nullptr) return false;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) Append(key, texture->level(level).version());
  }
  return true;
}

void RepeatedDraw::Draw(const DrawCall& call, UINT vertexCount) {
  Surface& target = *call.target;
  if (!KeyOf(call, vertexCount, next_)) {
    Render(call);
    target.DrawnOver();
    return;
  }
  const bool same = next_ == key_;
  if (same && target.ShowAgain(drawn_, image_.empty() ? nullptr : &image_)) {
    used_ = true;
    return;
  }
  Render(call);
  target.DrawnOver();
  if (same) {
    // Other draws went over the target after this one: what it left is kept aside.
    target.CopyImage(image_);
    used_ = true;
  } else {
    key_.swap(next_);
    image_ = {};
  }
  target.Remember(drawn_);
}

void RepeatedDraw::EndFrame() {
  if (!used_) image_ = {};
  used_ = false;
}

void RepeatedDraw::Forget() {
  key_.clear();
  drawn_ = {};
  image_ = {};
}

}  // namespace d3d9
