// Test helper of the movie writer tests: a movie made around the tags a test
// writes (placeholder, frame header of 8000 x 6000 twips at 12 frames per
// second, background, the test's tags, one ShowFrame, End, header), ready
// for the SWF walker.
#ifndef KLV_TESTS_SCENE_MOVIE_FIXTURES_H
#define KLV_TESTS_SCENE_MOVIE_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "io/memory_streams.h"
#include "scene/movie.h"
#include "support/swf_walker.h"

struct MovieSettings {
    bool compress = false;
    int version = 6;       // raised to (never below 4, or 6 when compressing)
    bool fontInfo = true;
};

// The movie's bytes; *wrote receives the result of the test's tags.
inline std::vector<uint8_t> makeMovie(std::function<bool(FGMovie&)> const& tags, bool* wrote,
                                      MovieSettings const& settings = MovieSettings())
{
    ZBOutMemStream stream;
    static unsigned char const placeholder[8] = {0};
    stream.write(placeholder, 8);
    {
        FGMovie movie(&stream, settings.compress);
        if (settings.version >= 9)
            movie.needVersion9();
        else if (settings.version >= 6)
            movie.needVersion6();
        movie.version = settings.version > movie.version ? settings.version : movie.version;
        movie.fontInfo = settings.fontInfo;
        bool ok = movie.writeFrameHeader(FGRect(0, 8000, 0, 6000), 12.0f, 1) && movie.writeBackgroundColor(1, 2, 3);
        *wrote = tags(movie);
        ok = ok && movie.showFrame() && movie.writeEnd();
        EXPECT_TRUE(ok);
        unsigned char header[8];
        movie.makeHeader(header);
        stream.writeAt(0, header, 8);
    }
    return std::vector<uint8_t>(stream.data, stream.data + stream.size);
}

// The walk of a movie of the tags, which must succeed and be accepted.
inline SwfMovie walkMovie(std::function<bool(FGMovie&)> const& tags, MovieSettings const& settings = MovieSettings())
{
    bool wrote = false;
    SwfMovie movie = swfWalk(makeMovie(tags, &wrote, settings));
    EXPECT_TRUE(wrote);
    EXPECT_TRUE(movie.ok()) << movie.report();
    return movie;
}

// The bodies of the tags of a code, in order.
inline std::vector<std::vector<uint8_t>> bodiesOf(SwfMovie const& movie, int code)
{
    std::vector<std::vector<uint8_t>> bodies;
    for (SwfTag const& tag : movie.tags) {
        if (tag.code == code)
            bodies.push_back(tag.body);
    }
    return bodies;
}

#endif
