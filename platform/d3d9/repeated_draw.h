// A draw onto a target that a whole clear left one colour, remembered: a slide whose picture stands
// still draws the very same picture quad onto the very same clear every frame, a full-screen
// filtered draw each time. When the same draw comes again, what it left is shown again instead:
// where nothing wrote the target since, the target's bytes still hold it; where other draws went
// over it (particles laid over the picture), the device keeps the image the draw left and gives
// back only what was written since.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/d3d9/pipeline.h"
#include "platform/d3d9/resources.h"

namespace d3d9 {

class RepeatedDraw {
 public:
  // Draws `call` (of `vertexCount` vertices), or shows on its target what the same draw left there;
  // either way the target is marked drawn over.
  void Draw(const DrawCall& call, UINT vertexCount);
  // Called once a frame: an image that no draw of the frame gave back or kept is let go.
  void EndFrame();
  void Forget();

 private:
  // Everything the draw's pixels follow from, into `key`; false when the draw is not one to remember.
  static bool KeyOf(const DrawCall& call, UINT vertexCount, std::vector<uint8_t>& key);

  std::vector<uint8_t> key_;   // the last draw that could be remembered
  std::vector<uint8_t> next_;  // the draw being looked at
  Surface::Drawn drawn_;        // the target as the last such draw left it
  std::vector<uint8_t> image_;  // what the last draw left, once it came twice running with other
                                // draws over its target in between
  bool used_ = false;
};

}  // namespace d3d9
