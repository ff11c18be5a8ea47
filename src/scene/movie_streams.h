// The output streams that the movie writer and the compiler create for
// themselves (a sprite's own memory stream, the compression stream of a
// compressed movie, the memory stream of a compilation): the system's memory
// and zlib streams, made in hook memory like every object of the scene, so a
// failed allocation yields null. A caller that receives one deletes it
// through the base class: the virtual destructor picks these operators.
#ifndef KLV_SCENE_MOVIE_STREAMS_H
#define KLV_SCENE_MOVIE_STREAMS_H

#include "base/zbx.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"

#include <cstddef>

// A growable memory output stream in hook memory.
class FGMemStream : public ZBOutMemStream {
public:
    FGMemStream() {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

// A zlib compression stream (zlib format at level) in hook memory.
class FGZStream : public ZBOutZStream {
public:
    FGZStream(ZBOutStreamBase* target, int level) : ZBOutZStream(target, level) {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

#endif
