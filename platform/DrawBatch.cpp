#include "platform/DrawBatch.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// This many queued corners go out at once, so a frame of many sprites does not hold all of them.
constexpr size_t kMaxVertices = 1 << 16;
// How far back a draw looks for a group of its kind, and how many boxes a group keeps for the
// pixels its draws cover: enough for the groups a board's pictures make, few enough that a draw
// with nowhere to go stays cheap.
constexpr size_t kLookBack = 32;
constexpr size_t kBoxesKept = 16;

constexpr int kFar = 1 << 28;

// A quad's two triangles over its corners in order around it.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Floor and ceiling to whole pixels, held within kFar. The values are finite, and so small after
// the clamp that a truncation and a compare give both without the library's rounding.
float Held(float v) { return std::clamp(v, -static_cast<float>(kFar), static_cast<float>(kFar)); }
int FloorOf(float v) {
  v = Held(v);
  const int i = static_cast<int>(v);
  return i - (static_cast<float>(i) > v);
}
int CeilOf(float v) {
  v = Held(v);
  const int i = static_cast<int>(v);
  return i + (static_cast<float>(i) < v);
}

// The pixels the corners' triangles may cover. A hardware renderer lights the pixels whose centres
// lie inside (the tolerance is far above its sub-pixel snapping and the rounding of the sums); for
// SDL's software rasteriser a pixel more on every side.
[[gnu::always_inline]] inline DrawBatch::Box BoxOf(const SDL_Vertex* v, size_t n, bool software) {
  float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
  // Zero times a coordinate is zero, unless the coordinate is infinite or not a number: the sum
  // finds those without a branch per corner.
  float zero = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float x = v[i].position.x, y = v[i].position.y;
    zero += x * 0.0f + y * 0.0f;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  if (!(zero == 0.0f)) return DrawBatch::Box{-kFar, -kFar, kFar, kFar};
  if (software) return DrawBatch::Box{FloorOf(x0) - 1, FloorOf(y0) - 1, CeilOf(x1) + 1, CeilOf(y1) + 1};
  constexpr float kSlack = 1.0f / 16.0f;
  return DrawBatch::Box{CeilOf(x0 - 0.5f - kSlack), CeilOf(y0 - 0.5f - kSlack), FloorOf(x1 - 0.5f + kSlack),
                        FloorOf(y1 - 0.5f + kSlack)};
}

DrawBatch::Box Around(const DrawBatch::Box& a, const DrawBatch::Box& b) {
  return DrawBatch::Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
}

// Whether any pixel the box may cover lies inside the clip rectangle: a draw wholly outside it
// changes nothing and is not sent.
bool Inside(const DrawBatch::Box& b, const SDL_Rect& clip) {
  return b.left < clip.x + clip.w && b.right >= clip.x && b.top < clip.y + clip.h && b.bottom >= clip.y;
}

}  // namespace

bool DrawBatch::Group::Covers(const Box& b) const {
  if (!bounds.Meets(b)) return false;
  for (const Box& own : boxes)
    if (own.Meets(b)) return true;
  return false;
}

SDL_Vertex* DrawBatch::Stage(int vertexCount, int indexCount, int** indices) {
  stagedVertices_.resize(static_cast<size_t>(vertexCount));
  stagedIndices_.resize(static_cast<size_t>(indexCount));
  *indices = stagedIndices_.data();
  return stagedVertices_.data();
}

void DrawBatch::Commit(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip) {
  Queue(renderer, texture, blend, clip, stagedVertices_.data(), stagedVertices_.size(), stagedIndices_.data(),
        stagedIndices_.size());
}

void DrawBatch::AddQuad(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
                        const SDL_Vertex (&corners)[4]) {
  if (software_ && !texture) {
    SDL_Vertex moved[4] = {corners[0], corners[1], corners[2], corners[3]};
    moved[1].position.x += 1.0f / 1024.0f;
    Queue(renderer, texture, blend, clip, moved, 4, kQuadIndices, 6);
    return;
  }
  // Sprites come by the thousand: the newest group of their kind takes them without the search,
  // and the copies are of a known size.
  if (used_ > 0 && queuedVertices_ + 4 <= kMaxVertices) {
    Group& g = groups_[used_ - 1];
    if (g.texture == texture && g.blend == blend && SameRect(g.clip, clip)) {
      const Box box = BoxOf(corners, 4, software_);
      if (Inside(box, clip)) Append(g, corners, 4, kQuadIndices, 6, box);
      return;
    }
  }
  Queue(renderer, texture, blend, clip, corners, 4, kQuadIndices, 6);
}

SDL_Vertex* DrawBatch::NewestQuad(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip) {
  if (used_ == 0 || queuedVertices_ + 4 > kMaxVertices || (software_ && !texture)) return nullptr;
  Group& g = groups_[used_ - 1];
  if (g.texture != texture || g.blend != blend || !SameRect(g.clip, clip)) return nullptr;
  return g.vertices.Extend(4);
}

void DrawBatch::CommitQuad() {
  Group& g = groups_[used_ - 1];
  const SDL_Vertex* corners = g.vertices.data() + g.vertices.size() - 4;
  const Box box = BoxOf(corners, 4, software_);
  // A draw wholly outside the clip is not sent: its corners are taken back.
  if (Inside(box, g.clip))
    Append(g, nullptr, 4, kQuadIndices, 6, box);
  else
    g.vertices.Shrink(4);
}

DrawBatch::Box DrawBatch::QuadBox(const SDL_Vertex (&corners)[4]) const { return BoxOf(corners, 4, software_); }

DrawBatch::Group& DrawBatch::Open(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip) {
  if (used_ == groups_.size()) groups_.emplace_back();
  Group& g = groups_[used_++];
  g.texture = texture;
  g.blend = blend;
  g.clip = clip;
  g.vertices.clear();
  g.indices.clear();
  g.boxes.clear();
  g.bounds = Box{0, 0, -1, -1};
  return g;
}

void DrawBatch::Queue(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
                      const SDL_Vertex* vertices, size_t vertexCount, const int* indices, size_t indexCount) {
  if (vertexCount == 0) return;
  if (queuedVertices_ + vertexCount > kMaxVertices) Flush(renderer);
  const Box box = BoxOf(vertices, vertexCount, software_);
  if (!Inside(box, clip)) return;
  // The newest group of the same kind that no later group overlaps takes the draw; a later group
  // on any of its pixels must stay drawn after it, so the search ends there.
  Group* target = nullptr;
  const size_t oldest = used_ > kLookBack ? used_ - kLookBack : 0;
  for (size_t i = used_; i-- > oldest;) {
    Group& g = groups_[i];
    if (g.texture == texture && g.blend == blend && SameRect(g.clip, clip)) {
      target = &g;
      break;
    }
    if (g.Covers(box)) break;
  }
  if (!target) target = &Open(texture, blend, clip);
  Append(*target, vertices, vertexCount, indices, indexCount, box);
}

[[gnu::always_inline]] inline void DrawBatch::Append(Group& g, const SDL_Vertex* vertices, size_t vertexCount,
                                                   const int* indices, size_t indexCount, const Box& box) {
  // Null: the corners are already at the end of the group's (CommitQuad).
  const int base = static_cast<int>(g.vertices.size()) - (vertices ? 0 : static_cast<int>(vertexCount));
  if (vertices) std::copy_n(vertices, vertexCount, g.vertices.Extend(vertexCount));
  int* out = g.indices.Extend(indexCount);
  for (size_t i = 0; i < indexCount; ++i) out[i] = base + indices[i];
  queuedVertices_ += vertexCount;
  g.bounds = g.bounds.right < g.bounds.left ? box : Around(g.bounds, box);
  if (g.boxes.size() == kBoxesKept) {
    // Draws one after another mostly lie close together (a line of clues, a row of tiles): pairs of
    // neighbours in drawing order become one box around both.
    for (size_t i = 0; i < kBoxesKept / 2; ++i) g.boxes[i] = Around(g.boxes[2 * i], g.boxes[2 * i + 1]);
    g.boxes.resize(kBoxesKept / 2);
  }
  g.boxes.push_back(box);
}

size_t DrawBatch::AppendRun(const KeptQuad* quads, size_t count) {
  if (count == 0 || used_ == 0) return 0;
  const KeptQuad& first = quads[0];
  if (software_ && !first.texture) return 0;
  Group& g = groups_[used_ - 1];
  if (g.texture != first.texture || g.blend != first.blend || !SameRect(g.clip, first.clip)) return 0;
  // Each takes the newest group's room as NewestQuad would, until the queue is full.
  size_t taken = 0;
  for (; taken < count && queuedVertices_ + 4 <= kMaxVertices; ++taken) {
    const KeptQuad& q = quads[taken];
    if (!Inside(q.box, g.clip)) continue;
    // Four corners copied inline: a copy call a quad would cost more than the copy.
    SDL_Vertex* out = g.vertices.Extend(4);
    out[0] = q.corners[0];
    out[1] = q.corners[1];
    out[2] = q.corners[2];
    out[3] = q.corners[3];
    Append(g, nullptr, 4, kQuadIndices, 6, q.box);
  }
  return taken;
}

bool DrawBatch::Uses(SDL_Texture* texture) const {
  for (size_t i = 0; i < used_; ++i)
    if (groups_[i].texture == texture) return true;
  return false;
}

void DrawBatch::Flush(SDL_Renderer* renderer) {
  if (renderer) {
    int width = 0, height = 0;
    if (used_ > 0) SDL_GetRendererOutputSize(renderer, &width, &height);
    for (size_t i = 0; i < used_; ++i) {
      Group& g = groups_[i];
      // Set every time: others may have used the renderer since, and SDL drops unchanged settings.
      // A clip of the whole output clips nothing, and the renderer then skips the scissor test.
      const bool whole = g.clip.x == 0 && g.clip.y == 0 && g.clip.w == width && g.clip.h == height;
      SDL_RenderSetClipRect(renderer, whole ? nullptr : &g.clip);
      if (g.texture)
        SDL_SetTextureBlendMode(g.texture, g.blend);
      else
        SDL_SetRenderDrawBlendMode(renderer, g.blend);
      SDL_RenderGeometry(renderer, g.texture, g.vertices.data(), static_cast<int>(g.vertices.size()),
                         g.indices.data(), static_cast<int>(g.indices.size()));
      ++flushes_;
    }
  }
  used_ = 0;
  queuedVertices_ = 0;
}

void DrawBatch::Discard() {
  used_ = 0;
  queuedVertices_ = 0;
}

}  // namespace platform
