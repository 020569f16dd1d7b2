// A draw onto a target that a whole clear left one colour, remembered: a slide whose picture stands
// still draws the very same picture quad onto the very same clear every frame, a full-screen
// filtered draw each time. Once the same draw has come twice running the device keeps the image it
// left, and gives it back the next times instead of drawing again.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d9/pipeline.h"

namespace d3d9 {

class RepeatedDraw {
 public:
  // Draws `call` (of `vertexCount` vertices), or shows on its target what the same draw left there.
  void Draw(const DrawCall& call, UINT vertexCount);
  // Called once a frame: an image that no draw of the frame gave back or kept is let go.
  void EndFrame();
  void Forget();

 private:
  // Everything the draw's pixels follow from, into `key`; false when the draw is not one to remember.
  static bool KeyOf(const DrawCall& call, UINT vertexCount, std::vector<uint8_t>& key);

  std::vector<uint8_t> key_;   // the last draw that could be remembered
  std::vector<uint8_t> next_;  // the draw being looked at
  std::vector<uint8_t> image_;  // what the last draw left, once it came twice running
  bool used_ = false;
};

}  // namespace d3d9
