#include "platform/DrawBatch.h"

#include <algorithm>

namespace platform {
namespace {

// A batch this large goes out at once, so a frame of many sprites does not hold all of them.
constexpr size_t kMaxVertices = 1 << 16;

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

DrawBatch::DrawBatch() { Grow(4096, 6144); }

void DrawBatch::Grow(size_t vertices, size_t indices) {
  if (vertices > vertices_.size()) vertices_.resize(std::max(vertices, vertices_.size() * 2));
  if (indices > indices_.size()) indices_.resize(std::max(indices, indices_.size() * 2));
}

SDL_Vertex* DrawBatch::Add(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
                           int vertexCount, int indexCount, int** indices, int* base) {
  if (vertexCount_ > 0 &&
      (texture != texture_ || blend != blend_ || !SameRect(clip, clip_) || vertexCount_ + vertexCount > kMaxVertices))
    Flush(renderer);
  texture_ = texture;
  blend_ = blend;
  clip_ = clip;
  // Most draws fit the room a batch already has.
  if (vertexCount_ + vertexCount > vertices_.size() || indexCount_ + indexCount > indices_.size())
    Grow(vertexCount_ + vertexCount, indexCount_ + indexCount);
  SDL_Vertex* v = &vertices_[vertexCount_];
  *indices = &indices_[indexCount_];
  *base = static_cast<int>(vertexCount_);
  vertexCount_ += vertexCount;
  indexCount_ += indexCount;
  return v;
}

SDL_Vertex* DrawBatch::AddQuad(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend,
                               const SDL_Rect& clip) {
  int* idx;
  int base;
  SDL_Vertex* v = Add(renderer, texture, blend, clip, 4, 6, &idx, &base);
  idx[0] = base;
  idx[1] = base + 1;
  idx[2] = base + 2;
  idx[3] = base;
  idx[4] = base + 2;
  idx[5] = base + 3;
  return v;
}

void DrawBatch::Flush(SDL_Renderer* renderer) {
  if (vertexCount_ == 0) return;
  if (renderer) {
    // Set every time: others may have used the renderer since, and SDL drops unchanged settings.
    SDL_RenderSetClipRect(renderer, &clip_);
    if (software_ && !texture_)
      for (size_t i = 1; i < vertexCount_; i += 4) vertices_[i].position.x += 1.0f / 1024.0f;
    if (texture_)
      SDL_SetTextureBlendMode(texture_, blend_);
    else
      SDL_SetRenderDrawBlendMode(renderer, blend_);
    SDL_RenderGeometry(renderer, texture_, vertices_.data(), static_cast<int>(vertexCount_), indices_.data(),
                       static_cast<int>(indexCount_));
    ++flushes_;
  }
  vertexCount_ = 0;
  indexCount_ = 0;
}

void DrawBatch::Discard() {
  vertexCount_ = 0;
  indexCount_ = 0;
  texture_ = nullptr;
}

}  // namespace platform
