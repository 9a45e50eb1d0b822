#pragma once
// The queue of triangles behind the drawing layer. Draws that share a texture, a blend mode and a
// clip rectangle go to the renderer as one SDL_RenderGeometry call. A draw may join an earlier
// group of its kind when nothing queued after that group touches any pixel the draw can cover:
// draws on separate pixels give the same frame in either order, so the picture stays exactly
// what the calls' order draws while texture changes (clue numbers between tiles) cost no call.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct KeptQuad;

// A growable array of plain values, for the queue's corners and indices: an append is a copy, and
// the room stays from frame to frame (a standard vector's appends are calls that fill first).
template <typename T>
class PlainArray {
public:
  // Room for n more at the end, to be written.
  T* Extend(size_t n) {
    if (size_ + n > capacity_) Grow(size_ + n);
    T* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  // The last n taken back (their room stays).
  void Shrink(size_t n) { size_ -= std::min(n, size_); }
  const T* data() const { return data_.get(); }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }

private:
  void Grow(size_t need) {
    const size_t capacity = std::max(need, capacity_ * 2 + 64);
    std::unique_ptr<T[]> fresh(new T[capacity]);
    std::copy_n(data_.get(), size_, fresh.get());
    data_ = std::move(fresh);
    capacity_ = capacity;
  }
  std::unique_ptr<T[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

class DrawBatch {
public:
  // Room for a draw of `vertexCount` corners and `indexCount` indices (numbered from 0 among its
  // own corners); fill both, then Commit.
  SDL_Vertex* Stage(int vertexCount, int indexCount, int** indices);
  // Queues the staged draw with the given texture (null for plain colour), blend mode and clip.
  void Commit(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip);
  // A quad given by its four corners in order around it.
  void AddQuad(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
               const SDL_Vertex (&corners)[4]);

  // Room for a quad's four corners (in order around it) at the end of the newest group when that
  // group is of the given kind and the queue has room, to be written and then taken by
  // CommitQuad; null otherwise (AddQuad then). Sprites come by the thousand: their corners are
  // written in place instead of copied.
  SDL_Vertex* NewestQuad(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip);
  void CommitQuad();

  // The pixels a quad's corners may cover, as the queue takes them.
  struct Box;
  Box QuadBox(const SDL_Vertex (&corners)[4]) const;
  // Appends the leading quads of a run of one kind (their boxes found already) to the newest group
  // while it is of that kind and has room, each as NewestQuad and CommitQuad would; how many it
  // took (0: the first must go the ordinary way).
  size_t AppendRun(const KeptQuad* quads, size_t count);

  void Flush(SDL_Renderer* renderer);
  // Forgets what is queued (the renderer is being replaced).
  void Discard();
  int64_t Flushes() const { return flushes_; }
  bool Uses(SDL_Texture* texture) const;
  // SDL's software renderer turns two triangles that make an upright rectangle into a rectangle
  // copy (exact, and kept for textures) or fill, which forces alpha blending. Moving one corner of
  // each plain quad by a thousandth of a pixel keeps those on the triangle path.
  void SetSoftwareRenderer(bool software) { software_ = software; }

  // The pixels a draw may cover, inclusive, in display pixels.
  struct Box {
    int left, top, right, bottom;
    bool Meets(const Box& o) const { return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom; }
  };

private:
  struct Group {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect clip{0, 0, 0, 0};
    PlainArray<SDL_Vertex> vertices;
    PlainArray<int> indices;
    Box bounds{0, 0, -1, -1};
    // Boxes around its draws, together covering every pixel they may cover: one a draw while there
    // are few, then each around a run of draws in order.
    std::vector<Box> boxes;
    bool Covers(const Box& b) const;
  };

  void Queue(SDL_Renderer* renderer, SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip,
             const SDL_Vertex* vertices, size_t vertexCount, const int* indices, size_t indexCount);
  Group& Open(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Rect& clip);
  // Adds the draw to g; `box` is the pixels it may cover. Null vertices: its corners are the last
  // vertexCount of the group's already.
  void Append(Group& g, const SDL_Vertex* vertices, size_t vertexCount, const int* indices, size_t indexCount,
              const Box& box);

  std::vector<Group> groups_;  // the first `used_` are queued, in drawing order; the rest keep their room
  size_t used_ = 0;
  size_t queuedVertices_ = 0;
  std::vector<SDL_Vertex> stagedVertices_;
  std::vector<int> stagedIndices_;
  bool software_ = false;
  int64_t flushes_ = 0;
};

// A quad as it went to the queue, kept to be queued again.
struct KeptQuad {
  SDL_Texture* texture;
  SDL_BlendMode blend;
  SDL_Rect clip;
  SDL_Vertex corners[4];
  DrawBatch::Box box;
};

// Called before a texture is destroyed or written: triangles queued with it go to the renderer first.
void ReleaseDrawTexture(SDL_Texture* texture);

}  // namespace platform
