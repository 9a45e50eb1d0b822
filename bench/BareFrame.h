#pragma once
// The bare SDL loop's copy of a frame the game drew, for the drawing benchmarks of the game's
// screens: its pictures at their drawn places and sizes, and its rectangles and glyphs as as many
// glyph-sized quads of the first picture.
#include <SDL.h>

#include <vector>

#include "engine/core/appcore/MainLoop.h"
#include "platform/DrawRecorder.h"
#include "platform/Image.h"
#include "platform/Texture.h"

namespace benchbare {

struct Quad {
  Ref<platform::Image> image;  // kept, so its texture outlives a picture the screen lets go since
  SDL_Texture* texture;
  SDL_FRect rect;
};

struct Frame {
  std::vector<Quad> quads;
  int other = 0;  // rectangles and glyphs, drawn with the first picture

  // What the game's next draw sends.
  void Record() {
    platform::DrawRecorder rec;
    MainLoop::Draw();
    for (const platform::DrawCall& call : rec.Calls()) {
      const float x = call.args.size() > 1 ? call.args[0] : 0, y = call.args.size() > 1 ? call.args[1] : 0;
      if (call.op == platform::DrawOp::Image && call.image)
        quads.push_back({call.image, call.image->FrameTexture(call.frame).Get(),
                         {x - call.image->HandleX(), y - call.image->HandleY(), call.image->Width() * call.state.scaleX,
                          call.image->Height() * call.state.scaleY}});
      if (call.op == platform::DrawOp::SubImage && call.image && call.args.size() > 3)
        quads.push_back({call.image, call.image->FrameTexture(call.frame).Get(),
                         {x, y, call.args[2] * call.state.scaleX, call.args[3] * call.state.scaleY}});
      if (call.op == platform::DrawOp::Rect) ++other;
      if (call.op == platform::DrawOp::Text) other += static_cast<int>(call.text.size());
    }
  }

  void Draw(SDL_Renderer* renderer) const {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Quad& q : quads) {
      SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
      SDL_RenderCopyF(renderer, q.texture, nullptr, &q.rect);
    }
    const SDL_FRect glyph{0, 0, 16, 28};
    for (int i = 0; i < other; ++i) SDL_RenderCopyF(renderer, quads[0].texture, nullptr, &glyph);
    SDL_RenderPresent(renderer);
  }
};

}  // namespace benchbare
