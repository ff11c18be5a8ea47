// SWF movies of any bytes, loaded by the movie reader and then played: the
// reader through both entries, the runtime and the rasteriser through what
// the reader made of the input.
//
// Input: one control byte, then the movie file.
// - bit 0: load through loadFromStream, the file delivered in pieces of
//   1 + (control >> 4) * 61 bytes; otherwise loadFromMemory.
// - bit 1: an "FWS" file is loaded as "CWS": its body compressed first, so
//   the tags reach the reader through the inflating stream.
// - bit 2: the frames are rendered with a hit point, which tests buttons.
// - bit 3: the movie goes through the renderer's movie entry instead
//   (loadMovie): frames 0 and 1 rendered at 64 x 48, once more through the
//   drawer with a hit point, two steps, the pointer moved in and out, and
//   the frame written as a pixmap.
// Blocks above 64 MB are refused, as a server's memory limit would.
#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/raster/sw_draw.h"
#include "player/reader/input_streams.h"
#include "player/reader/reader.h"
#include "player/render/scene_render.h"

#include <unistd.h>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMostBlock = size_t(64) << 20;

zbx_malloc_fn g_malloc = nullptr;
zbx_realloc_fn g_realloc = nullptr;

void* cappedMalloc(size_t size)
{
    return size > kMostBlock ? nullptr : g_malloc(size);
}

void* cappedRealloc(void* block, size_t size)
{
    return size > kMostBlock ? nullptr : g_realloc(block, size);
}

// Delivers its bytes in pieces of a fixed size, then -1.
class PieceStream : public ZFInStream {
public:
    PieceStream(uint8_t const* data, size_t size, int piece) : m_data(data), m_size(size), m_piece(piece) {}
    int read(void* destination, int length) override
    {
        if (m_at >= m_size)
            return -1;
        if (length < 1)
            return 0;
        size_t n = m_size - m_at;
        if (n > size_t(length))
            n = size_t(length);
        if (n > size_t(m_piece))
            n = size_t(m_piece);
        memcpy(destination, m_data + m_at, n);
        m_at += n;
        return int(n);
    }
    int close() override { return 0; }

private:
    uint8_t const* m_data;
    size_t m_size;
    int m_piece;
    size_t m_at = 0;
};

// The file with its body compressed and the signature "CWS".
std::vector<uint8_t> compressed(uint8_t const* file, size_t size)
{
    std::vector<uint8_t> out(file, file + 8);
    out[0] = 'C';
    uLongf packed = compressBound(uLong(size - 8));
    out.resize(8 + packed);
    if (compress2(out.data() + 8, &packed, file + 8, uLong(size - 8), 1) != Z_OK)
        return std::vector<uint8_t>(file, file + size);
    out.resize(8 + packed);
    return out;
}

void play(ZFPlayer& player, bool hit)
{
    ZFSWDraw* drawer = new ZFSWDraw(&player);
    if (!drawer)
        return;
    if (drawer->prepare()) {
        int x = hit ? 20 : -1;
        int y = hit ? 16 : -1;
        drawer->render(64, 48, x, y);
        player.advance();
        drawer->render(64, 48, x, y);
        player.mouseStep(drawer, 20, 16, true, true);
        player.mouseStep(drawer, 20, 16, false, true);
        player.mouseStep(drawer, -5, -5, false, true);
        player.advance();
        drawer->render(64, 48, -1, -1);
    }
    delete drawer;
}

// The movie through the renderer's entry: frames, the hit point, steps and
// the pointer.
void renderMovie(std::vector<uint8_t> const& file)
{
    FCRenderZlash* renderer = new FCRenderZlash();
    if (!renderer)
        return;
    if (renderer->loadMovie(file.data(), file.data() + 8, int32_t(file.size() - 8))) {
        renderer->renderFrame(64, 48, 0);
        renderer->renderFrame(64, 48, 1);
        ZFPlayer* player = renderer->player;
        ZFSWDraw* drawer = renderer->drawer;
        if (player && drawer) {
            drawer->render(64, 48, 20, 16);
            player->advance();
            player->advance();
            player->mouseStep(drawer, 20, 16, true, true);
            player->mouseStep(drawer, 20, 16, false, true);
            player->mouseStep(drawer, -5, -5, false, true);
        }
        renderer->renderFrame(64, 48, 1);
        char path[64];
        snprintf(path, sizeof path, "/tmp/swf_reader_fuzz_%d.ppm", int(getpid()));
        ZBStringW wide(path);
        if (renderer->writePPM(wide))
            unlink(path);
    }
    delete renderer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 9 || size > (1u << 20))
        return 0;
    if (!g_malloc) {
        zfInitialize();
        g_malloc = zbx_malloc_hook;
        g_realloc = zbx_realloc_hook;
        zbx_malloc_hook = cappedMalloc;
        zbx_realloc_hook = cappedRealloc;
    }
    uint8_t control = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    if ((control & 2) && file[0] == 'F')
        file = compressed(file.data(), file.size());

    if (control & 8) {
        renderMovie(file);
        return 0;
    }
    ZFPlayer* player = new ZFPlayer();
    if (!player)
        return 0;
    if (player->init()) {
        ZFReader* reader = new ZFReader();
        bool loaded = false;
        if (reader) {
            if (control & 1) {
                PieceStream stream(file.data(), file.size(), 1 + (control >> 4) * 61);
                loaded = reader->loadFromStream(&stream, player);
            } else {
                loaded = reader->loadFromMemory(file.data(), file.data() + 8, int32_t(file.size() - 8), player);
            }
            delete reader;
        }
        if (loaded)
            play(*player, (control & 4) != 0);
    }
    delete player;
    return 0;
}
