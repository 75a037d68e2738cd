// tests/gui/RectTest.cpp: containment edges, overlap and bounding box.
#include "gui/Rect.h"

#include <gtest/gtest.h>

// Containment is half-open on both axes: width 5 from x 10 admits 10 to 14, and height 3 from y 20
// admits 20 to 22, so 15 and 23 are the first coordinates outside.
TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(10, 20, 5, 3);
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(14, 22));
    EXPECT_FALSE(r.contains(15, 20));  // right edge is outside
    EXPECT_FALSE(r.contains(10, 23));  // bottom edge is outside
    EXPECT_FALSE(r.contains(9, 21));
    // A zero-width rect holds no point, not even its own origin.
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(0, 0));
}

// Each case gives two rects with their expected intersection and union; both argument orders are
// checked, so each operation must be symmetric.
struct PairCase {
    const char* name;
    Rect a, b, overlap, both;
};
// Disjoint or edge-touching pairs expect the all-zero rect as intersection, and a union does not
// skip a zero-size operand: (0, 0, 0, 0) with (30, 40, 10, 10) spans x 0 to 40 and y 0 to 50.
const PairCase kPairCases[] = {
    {"overlapping", {0, 0, 10, 10}, {5, 6, 10, 10}, {5, 6, 5, 4}, {0, 0, 15, 16}},
    {"nested", {0, 0, 100, 100}, {10, 20, 5, 5}, {10, 20, 5, 5}, {0, 0, 100, 100}},
    {"touching edges do not overlap", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 0, 0}, {0, 0, 20, 10}},
    {"apart", {100, 100, 4, 4}, {0, 0, 2, 2}, {0, 0, 0, 0}, {0, 0, 104, 104}},
    {"negative origin", {-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}, {-5, -5, 15, 15}},
    {"grown from the empty start", {0, 0, 0, 0}, {30, 40, 10, 10}, {0, 0, 0, 0}, {0, 0, 40, 50}},
};

TEST(Rect, IntersectionAndUnion) {
    for (const PairCase& c : kPairCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.intersection(c.b), c.overlap);
        EXPECT_EQ(c.b.intersection(c.a), c.overlap);
        EXPECT_EQ(c.a.unionWith(c.b), c.both);
        EXPECT_EQ(c.b.unionWith(c.a), c.both);
    }
}
