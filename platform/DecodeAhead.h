#pragma once
// Pictures decoded ahead of need on worker threads, so that a picture coming into view (a strip of
// a tall scrolling picture) is not decoded on the frame that draws it. The drawing thread asks for
// a file ahead, then takes its pixels when it loads the picture; a picture nobody asked for, or one
// whose decoding failed, is loaded the ordinary way (which reports the failure). Files only: a
// stream URL is never decoded ahead.
#include <cstddef>
#include <cstdint>

#include "platform/String.h"
#include "platform/Texture.h"

namespace platform {

// At most this many pictures are queued, in decoding or decoded and not yet taken; requests past
// it are dropped, so memory stays bounded whatever the caller asks.
inline constexpr size_t kMaxDecodedAhead = 8;

// Queues the file for decoding unless it is queued or decoded already.
void DecodeAhead(StringView path);
// The decoded pixels of a file asked for ahead, made ready for the renderer of the time of the
// request: moved to `out` (waiting while a worker is on them). False, with the request forgotten,
// when it was not asked for, not begun yet, or failed.
bool TakeDecodedAhead(StringView path, ReadyPixels& out);
// Forgets the request and its pixels (the picture is not wanted soon any more).
void ForgetDecodedAhead(StringView path);
// How many requests are held now (queued, in decoding or decoded and not taken).
size_t DecodedAheadCount();
// How many pictures were taken decoded so far, and a wait until every request asked for is
// decoded (tests and benchmarks).
int64_t DecodedAheadTaken();
void FinishDecodingAhead();

}  // namespace platform
