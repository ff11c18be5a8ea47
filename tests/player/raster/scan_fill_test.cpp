#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include "player/raster/raster_fixture.h"

using namespace rastertest;

namespace {

TEST(ScanFill, Probe)
{
    Canvas c(40, 25);
    ShapeMaker s(1, 0);
    s.rect(41, 22, 123, 81, s.solid(0, kWhite));
    ASSERT_TRUE(c.draw->drawShape(quarterPixels(), nullptr, s.finish()));
    for (int y = 4; y < 22; ++y) {
        for (int x = 8; x < 33; ++x)
            printf("%4d", c.channel(x, y));
        printf("\n");
    }
}

} // namespace
