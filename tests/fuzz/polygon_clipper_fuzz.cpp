// Fuzz target of the polygon clipper, whose outlines come from the stored
// sizes and handles of the polygon shapes. The first byte picks the form
// of the coordinates (16-bit integers, as the shapes' twips are, or any
// double with NaN and infinities) and the computation: an outline less its
// moved copy (either mode), or an intersection, union or difference of two
// outlines. Every point index of the result must name a point, and the
// clipper must be reusable for the next computation.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "chart/annotations/polygon_clipper.h"

namespace {

// Outlines stay the few dozen points of a shape, which keeps each run quick
// (every edge meets every edge of the other outline).
constexpr size_t kMaxPoints = 48;

void check(bool condition)
{
    if (!condition)
        abort();
}

// The input as a list of coordinates.
std::vector<double> coordinates(uint8_t const* data, size_t size, bool raw)
{
    std::vector<double> values;
    size_t step = raw ? 8 : 2;
    for (size_t i = 0; i + step <= size && values.size() < 2 * kMaxPoints + 4; i += step) {
        if (raw) {
            double v;
            memcpy(&v, data + i, sizeof v);
            values.push_back(v);
        } else {
            values.push_back(double(int16_t(uint16_t(data[i] | data[i + 1] << 8))));
        }
    }
    return values;
}

void checkResults(FCIPClipper const& clipper)
{
    for (int r = 0; r < clipper.results.count; ++r) {
        FCIPPolygon const* polygon = clipper.results.data[r];
        check(polygon != nullptr);
        for (int i = 0; i < polygon->points.count; ++i)
            check(clipper.getPoint(polygon->points.data[i]) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t flags = data[0];
    bool raw = (flags & 1) != 0;
    int form = (flags >> 1) & 3;
    std::vector<double> values = coordinates(data + 2, size - 2, raw);

    FCIPClipper clipper;
    if (form == 0) {
        // An outline and its copy moved by the first pair.
        if (values.size() < 2)
            return 0;
        double dx = values[0], dy = values[1];
        int count = int((values.size() - 2) / 2);
        for (int mode : {0, 1}) {
            clipper.shiftDifference(values.data() + 2, count, dx, dy, mode);
            checkResults(clipper);
        }
        clipper.shiftDifference(values.data() + 2, 0, dx, dy, 1);
        check(clipper.results.count == 0);
        return 0;
    }
    // Two outlines: the second byte says how many points the first takes.
    size_t points = values.size() / 2;
    size_t first = data[1] % (points + 1);
    for (size_t k = 0; k < points; ++k)
        clipper.addPoint(values[2 * k], values[2 * k + 1], k < first ? 0 : 1);
    clipper.computeOperation(form + 2);
    checkResults(clipper);
    clipper.reset();
    check(clipper.results.count == 0 && clipper.points.count == 0);
    return 0;
}
