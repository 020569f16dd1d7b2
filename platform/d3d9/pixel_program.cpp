/*
 * Implements the sampler handed to a pixel program. Each method first checks the stage against
 * kStageCount and whether its view is bound. If either check fails, it fills every lane of the
 * block with a fixed value. Otherwise it passes the whole block to the matching block-sampling
 * routine.
 */
#include "platform/d3d9/pixel_program.h"

#include "platform/d3d9/raster_wide.h"

namespace d3d9 {

void TextureSampler::Sample(DWORD stage, const float* u, const float* v, ColorBlock& out) const {
  // Past the last stage or with no texture bound, every lane reads opaque black: colour 0 and
  // alpha 1.
  if (stage >= kStageCount || !views_[stage].bound()) {
    for (int i = 0; i < kBlockPixels; ++i) {
      out.r[i] = out.g[i] = out.b[i] = 0.f;
      out.a[i] = 1.f;
    }
    return;
  }
  SampleBlock(views_[stage], u, v, out);
}

void TextureSampler::SampleColour(DWORD stage, const float* u, const float* v, ColorBlock& out) const {
  // Both paths leave `out`'s alpha as it was, so an unbound stage blackens only the colour.
  if (stage >= kStageCount || !views_[stage].bound()) {
    for (int i = 0; i < kBlockPixels; ++i) out.r[i] = out.g[i] = out.b[i] = 0.f;
    return;
  }
  SampleBlockColour(views_[stage], u, v, out);
}

void TextureSampler::SampleRed(DWORD stage, const float* u, const float* v, float* red) const {
  if (stage >= kStageCount || !views_[stage].bound()) {
    for (int i = 0; i < kBlockPixels; ++i) red[i] = 0.f;
    return;
  }
  SampleBlockRed(views_[stage], u, v, red);
}

void TextureSampler::SampleRedGreen(DWORD stage, const float* u, const float* v, float* red, float* green) const {
  if (stage >= kStageCount || !views_[stage].bound()) {
    for (int i = 0; i < kBlockPixels; ++i) red[i] = green[i] = 0.f;
    return;
  }
  SampleBlockRedGreen(views_[stage], u, v, red, green);
}

}  // namespace d3d9
