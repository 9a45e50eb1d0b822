#include "platform/DecodeAhead.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/ImageDecode.h"
#include "platform/Stream.h"

namespace platform {
namespace {

// Two workers keep up with a glide that brings a new strip into reach every few frames.
constexpr int kWorkers = 2;

struct Request {
  enum State { kQueued, kWorking, kDone } state = kQueued;
  std::string path;
  bool redFirst = false;  // the order the renderer of the request keeps
  ReadyPixels pixels;
  bool forgotten = false;  // let go while a worker had it: the worker drops it
};

// The decoders in turn, without a word: a failure is reported when the picture is loaded the
// ordinary way (warnings go to a sink that belongs to the drawing thread).
Pixmap DecodeQuietly(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(FromUtf8(path), bytes)) return {};
  using Decoder = DecodeResult (*)(std::string_view, Pixmap&, std::string&);
  for (Decoder decode : {DecodePng, DecodeJpeg, DecodeBmp, DecodeTga}) {
    Pixmap out;
    std::string error;
    try {
      if (decode(bytes, out, error) == DecodeResult::Decoded) return out;
    } catch (const std::bad_alloc&) {
      return {};
    }
  }
  return {};
}

class Workers {
public:
  // The threads end; later requests are not taken (the process is ending).
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void Ask(std::string path, bool redFirst) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || Find(path) != requests_.end() || requests_.size() >= kMaxDecodedAhead) return;
    auto r = std::make_unique<Request>();
    r->path = std::move(path);
    r->redFirst = redFirst;
    requests_.push_back(std::move(r));
    while (threads_.size() < kWorkers) threads_.emplace_back([this] { Run(); });
    work_.notify_one();
  }

  bool Take(const std::string& path, ReadyPixels& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = Find(path);
    if (it == requests_.end()) return false;
    // Not begun: the caller decodes it sooner than a worker would.
    if ((*it)->state == Request::kQueued) {
      requests_.erase(it);
      return false;
    }
    Request* r = it->get();
    done_.wait(lock, [r] { return r->state == Request::kDone; });
    it = Find(path);
    const bool ok = !r->pixels.pixels.Empty();
    if (ok) out = std::move(r->pixels);
    requests_.erase(it);
    taken_ += ok ? 1 : 0;
    return ok;
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return;
    done_.wait(lock, [this] {
      for (const std::unique_ptr<Request>& r : requests_)
        if (r->state != Request::kDone) return false;
      return true;
    });
  }

  int64_t Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
  }

  void Forget(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = Find(path);
    if (it == requests_.end()) return;
    if ((*it)->state == Request::kWorking)
      (*it)->forgotten = true;
    else
      requests_.erase(it);
  }

  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
  }

private:
  using Requests = std::vector<std::unique_ptr<Request>>;

  // The request of the path that is still wanted (one being dropped by its worker is not).
  Requests::iterator Find(const std::string& path) {
    return std::find_if(requests_.begin(), requests_.end(),
                        [&](const std::unique_ptr<Request>& r) { return !r->forgotten && r->path == path; });
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Request* next = nullptr;
      work_.wait(lock, [&] {
        for (const std::unique_ptr<Request>& r : requests_)
          if (r->state == Request::kQueued) {
            next = r.get();
            break;
          }
        return stopping_ || next;
      });
      if (stopping_) return;
      next->state = Request::kWorking;
      const std::string path = next->path;
      const bool redFirst = next->redFirst;
      lock.unlock();
      ReadyPixels pixels = MakeReadyPixels(DecodeQuietly(path), redFirst);
      lock.lock();
      next->state = Request::kDone;
      if (next->forgotten) {
        requests_.erase(std::find_if(requests_.begin(), requests_.end(),
                                     [next](const std::unique_ptr<Request>& r) { return r.get() == next; }));
      } else {
        next->pixels = std::move(pixels);
      }
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, done_;
  Requests requests_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
  int64_t taken_ = 0;
};

Workers& TheWorkers() {
  // Never destroyed: pictures let go by other statics at exit may still forget their requests.
  static Workers& workers = *new Workers;
  // The threads end early in the exit, while what they read and call still exists.
  static const struct Stopper {
    ~Stopper() { workers.Stop(); }
  } stopper;
  return workers;
}

bool Decodable(StringView path) {
  String protocol, location;
  return !path.empty() && !SplitStreamUrl(path, protocol, location);
}

}  // namespace

void DecodeAhead(StringView path) {
  if (Decodable(path)) TheWorkers().Ask(ToUtf8(path), DisplayStoresRedFirst());
}

bool TakeDecodedAhead(StringView path, ReadyPixels& out) {
  return Decodable(path) && TheWorkers().Take(ToUtf8(path), out);
}

void ForgetDecodedAhead(StringView path) {
  if (Decodable(path)) TheWorkers().Forget(ToUtf8(path));
}

size_t DecodedAheadCount() { return TheWorkers().Count(); }

int64_t DecodedAheadTaken() { return TheWorkers().Taken(); }

void FinishDecodingAhead() { TheWorkers().Finish(); }

}  // namespace platform
