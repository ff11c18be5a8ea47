#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/build_identity.h"
#include "app/api/gen_failures.h"
#include "io/memory_streams.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

Bytes record(FCGen1& gen)
{
    ZBOutMemStream out;
    gen.packChartParams(out);
    return Bytes(out.data, out.data + out.size);
}

Bytes slice(Bytes const& b, size_t at, size_t n)
{
    return at + n <= b.size() ? Bytes(b.begin() + at, b.begin() + at + n) : Bytes();
}

// Where the two uniqueness words stand: after the version, the program's
// version, the build's identity and the road.
const size_t kUniqueness = 9 + kFCGenBuildIdentitySize;

} // namespace

// The generator writes the request's record (its road named only where
// the roads draw it differently, which a default chart is not) and, while
// a failure is recorded, a clock reading that makes every record unique;
// the rest stays what the request says.
TEST(GenParams, FailureMakesEveryRecordUnique)
{
    Gen g;
    Bytes before = record(g.gen);
    ASSERT_GT(before.size(), kUniqueness + 8);
    Bytes head = {6, 0, 0, 0, 0, 0, 1, 4};
    head.insert(head.end(), fcGenBuildIdentity(), fcGenBuildIdentity() + kFCGenBuildIdentitySize);
    head.push_back(0);
    EXPECT_EQ(head, slice(before, 0, kUniqueness));
    EXPECT_EQ(Bytes(8, 0), slice(before, kUniqueness, 8));
    EXPECT_EQ(before, record(g.gen));
    g.gen.SetWidth(0); // failure 15
    ASSERT_EQ(15, g.failures.code);
    Bytes first = record(g.gen);
    Bytes second = record(g.gen);
    EXPECT_NE(slice(first, kUniqueness, 8), slice(second, kUniqueness, 8));
    EXPECT_NE(Bytes(8, 0), slice(first, kUniqueness, 8));
    size_t rest = kUniqueness + 8;
    EXPECT_EQ(slice(first, rest, first.size() - rest), slice(second, rest, second.size() - rest));
    EXPECT_EQ(slice(first, rest, first.size() - rest), slice(before, rest, before.size() - rest));
    g.gen.ClearAll();
    EXPECT_EQ(before, record(g.gen));
}

TEST(GenBatch, NestedBatches)
{
    Gen g;
    EXPECT_EQ(0, g.gen.BatchCommands(nullptr, 0));
    unsigned char const version[] = "1\n";
    EXPECT_EQ(0, g.gen.BatchCommands(version, 2));
    EXPECT_EQ(0, g.failures.code);
    // A request line naming no row ends the batch silently.
    unsigned char const invalid[] = "68\n1\n77\n1\n";
    EXPECT_EQ(0, g.gen.BatchCommands(invalid, 10));
    // A failing command ends the nested batch with its status.
    unsigned char const missing[] = "2\nnosuch\n1\n";
    int result = g.gen.BatchCommands(missing, 11);
    EXPECT_NE(0, result);
    EXPECT_EQ(result, g.failures.code);
}
