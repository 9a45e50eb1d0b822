#pragma once
// The queue of triangles behind the drawing layer: consecutive draws that share a texture, a blend
// mode and a clip rectangle go to the renderer as one SDL_RenderGeometry call.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// Triangles waiting for the renderer, all of one texture, blend mode and clip rectangle.
class DrawBatch {
public:
  DrawBatch();

  // Room for `vertexCount` corners and `indexCount` indices drawn with the given texture (null for
  // plain colour), blend mode and clip; earlier triangles of another state are flushed first.
  // `base` is the number the first of the new corners gets in the indices.
  SDL_Vertex* Add(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
                  int vertexCount, int indexCount, int** indices, int* base);
  // Four corners in order around the quad; its two triangles are indexed here.
  SDL_Vertex* AddQuad(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip);

  void Flush(SDL_Renderer* renderer);
  // Forgets what is queued (the renderer is being replaced).
  void Discard();
  int64_t Flushes() const { return flushes_; }
  bool Uses(SDL_Texture* texture) const { return vertexCount_ > 0 && texture == texture_; }
  // SDL's software renderer turns two triangles that make an upright rectangle into a rectangle
  // copy (exact, and kept for textures) or fill, which forces alpha blending. Moving one corner of
  // each plain quad by a thousandth of a pixel keeps those on the triangle path.
  void SetSoftwareRenderer(bool software) { software_ = software; }

private:
  void Grow(size_t vertices, size_t indices);

  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  size_t vertexCount_ = 0;
  size_t indexCount_ = 0;
  SDL_Texture* texture_ = nullptr;
  SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
  SDL_Rect clip_{0, 0, 0, 0};
  bool software_ = false;
  int64_t flushes_ = 0;
};

// Called before a texture is destroyed: triangles queued with it go to the renderer first.
void ReleaseDrawTexture(SDL_Texture* texture);

}  // namespace platform
