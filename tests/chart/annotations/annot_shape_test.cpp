/*
 * Checks a chart box annotation from its defaults to the compiled movie: geometry, scaling,
 * copying, the binary record, the selection outline, and the scene nodes for frame and text.
 * Expected records are assembled by hand in boxRecord and compared byte for byte with what the box
 * writes, then read back through readFrom, which also demands that the whole record is consumed.
 * Geometry tests mostly run tables of cases against a fresh box centred on (400, 400) and 1000 by
 * 600 in size. The drawing tests share one order of calls: set the box and its text up, realize it
 * against the scene's library, build the node, then add it to the scene and compile.
 */
#include "chart/annotations/annot_shape.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <vector>

#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "io/string_records.h"
#include "scene/scene_fonts.h"
#include "scene/text.h"

namespace {

// The whole FCABox record, built field by field.
Bytes boxRecord(FCABox const& box, std::vector<unsigned char> const& textRecord)
{
    // Follows the writer's order: two version words, the FCAnnot record with the position, size,
    // angle, the has-text byte, the text record if there is one, and last the frame. The frame's
    // bytes come from the frame's own writer, so a comparison with this record proves where the
    // frame stands, not how it is laid out.
    Bytes b;
    b.le32(1).le32(1).raw(newAnnotRecord(box.position.x, box.position.y).data);
    // The C++ remainder keeps the sign of the angle, so -390 gives -30 and not 330. The cast then
    // stores it as the same 32 bits.
    b.le32(uint32_t(box.size.x)).le32(uint32_t(box.size.y)).le32(uint32_t(box.angle % 360));
    b.u8(textRecord.empty() ? 0 : 1).raw(textRecord);
    return b.raw(recordBytes(box.frame));
}

// Uses the library's own string writer, so tests built on it check the place and content of a
// string in a record, not its encoding.
std::vector<unsigned char> stringRecord(wchar_t const* text)
{
    CollectingOutStream out;
    zbWriteStringW(out, ZBStringW(text));
    return out.bytes;
}

// Reads the whole record, which must read cleanly.
template <class Record>
void readFrom(Record& record, std::vector<unsigned char> const& bytes)
{
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    record.read(in);
    EXPECT_TRUE(in.isOK());
    // Reading fewer bytes than were written would leave the stream inside the record, and whatever
    // is stored next would be misread.
    EXPECT_EQ(in.tell(), int(bytes.size()));
}

FGRect textRectOf(FCAShape const& shape)
{
    FGRect r;
    shape.getTextRect(r);
    return r;
}

} // namespace

TEST(AnnotShape, NewBoxGeometryAndOutline)
{
    FCABox box(nullptr, 9);
    EXPECT_EQ(box.type, kFCABox);
    EXPECT_EQ(box.position, FGPoint(400, 400));
    EXPECT_EQ(box.size, FGPoint(1000, 600));
    EXPECT_EQ(box.angle, 0);
    EXPECT_EQ(box.text, nullptr);
    EXPECT_TRUE(box.canRotate());
    EXPECT_FALSE(box.isShapeGen());
    EXPECT_EQ(box.getDefaultAspectRatio(), 1.0f);
    // FGRect takes xmin, xmax, ymin, ymax. The local rectangle is centred on the origin, so half
    // of 1000 by 600 lies on each side.
    EXPECT_EQ(box.localRect(), FGRect(-500, 500, -300, 300));

    FCChartSelRep reps;
    FCElementSelRep* rep = box.buildSelRepIn(&reps);
    ASSERT_NE(rep, nullptr);
    ASSERT_EQ(reps.annotReps.count, 1);
    // The returned pointer leads into the container's own entry, so it is only good while the
    // container keeps that entry.
    EXPECT_EQ(rep, &reps.annotReps.data[0]->rep);
    EXPECT_EQ(rep->ownerId, 9);
    EXPECT_TRUE(rep->hasBounds);
    // Without an angle the outline is in chart coordinates: 400 - 500 = -100 to 900 across and 400
    // - 300 = 100 to 700 down.
    EXPECT_EQ(rep->bounds, FGRect(-100, 900, 100, 700));
    // The rectangle in an outline record runs xmin, ymin, xmax, ymax, unlike the order FGRect uses
    // above.
    EXPECT_EQ(outlineRecords(*rep), (std::vector<OutlineRecord>{{2, 3, 0, {-100, 100, 900, 700}}}));
    bool const flags[7] = {true, true, true, true, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rep->flags[i], flags[i]) << "flag byte " << i;
    EXPECT_FALSE(rep->hasMatrix);

    // Built again, the outline is redrawn rather than added to.
    box.buildSelRepIn(&reps);
    EXPECT_EQ(reps.annotReps.count, 1);
    EXPECT_EQ(outlineRecords(*rep).size(), 1u);
    // With no container there is nowhere to keep an outline, so both entry points return null.
    EXPECT_EQ(box.buildSelRepIn(nullptr), nullptr);
    EXPECT_EQ(box.buildSelRep(nullptr), nullptr);
}

TEST(AnnotShape, TurnedOutlineKeepsTheLocalRectangleWithTheMatrices)
{
    FCABox box(nullptr, 3);
    box.setAngle(30);
    FCChartSelRep reps;
    FCElementSelRep* rep = box.buildSelRepIn(&reps);
    ASSERT_NE(rep, nullptr);
    // A turned box has no upright rectangle on the chart, so bounds and outline stay local and the
    // two matrices carry the turn and the placement.
    EXPECT_EQ(rep->bounds, FGRect(-500, 500, -300, 300));
    EXPECT_EQ(outlineRecords(*rep), (std::vector<OutlineRecord>{{2, 3, 0, {-500, -300, 500, 300}}}));
    ASSERT_TRUE(rep->hasMatrix);
    FGMatrix toWorld, toLocal;
    box.getLocalToWorldMatrix(toWorld);
    box.getWorldToLocalMatrix(toLocal);
    EXPECT_EQ(rep->localToWorld, toWorld);
    EXPECT_EQ(rep->worldToLocal, toLocal);
    // The local point (480, 0) lies at about (815.7, 160) on the chart,
    // inside the turned box; (400, -150) lies outside it although it is
    // inside the unturned one.
    EXPECT_TRUE(rep->hitTest(815, 160));
    // The point is (900, 650), which is (500, 250) from the centre and on the edge of the unturned
    // box. Turned back by 30 degrees it becomes about (308, 467), beyond the local limit of 300.
    EXPECT_FALSE(rep->hitTest(400 + 500, 400 + 250));
}

// A positive angle lifts the right-hand side, because y decreases. For 30 degrees, (500, 0) goes
// to 400 + 500 cos 30 = 833 and 400 - 500 sin 30 = 150. Results are rounded to the nearest unit:
// at 200 degrees, x is -69.85 and becomes -70.
TEST(AnnotShape, LocalAndWorldPoints)
{
    // Expected values from Python with libm's sinf and cosf (ctypes): the
    // local point (500, 0) of a box at (400, 400).
    struct Case {
        int32_t angle;
        FGPoint world;
    } cases[] = {
        {0, FGPoint(900, 400)},   {90, FGPoint(400, -100)}, {30, FGPoint(833, 150)},
        {-30, FGPoint(833, 650)}, {45, FGPoint(754, 46)},   {200, FGPoint(-70, 571)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.angle);
        FCABox box(nullptr, 1);
        box.setAngle(c.angle);
        EXPECT_EQ(box.localToWorld(FGPoint(500, 0)), c.world);
        FGPoint back = box.worldToLocal(c.world);
        // The world point has already been rounded, so the way back may miss by one. At 45 degrees
        // the offset (354, -354) turns back to about 500.6.
        EXPECT_LE(std::abs(back.x - 500), 1);
        EXPECT_LE(std::abs(back.y), 1);
        FGMatrix m;
        // The return value says whether the box is turned. The matrix is filled in either way, as
        // the unturned box below shows.
        EXPECT_EQ(box.getLocalToWorldMatrix(m), c.angle != 0);
        EXPECT_EQ(box.getWorldToLocalMatrix(m), c.angle != 0);
    }

    FCABox plain(nullptr, 1);
    FGMatrix m;
    plain.getWorldToLocalMatrix(m);
    // The arguments are the two scales, the two skews, then the translation. An unturned box only
    // has its centre subtracted.
    EXPECT_EQ(m, FGMatrix(1, 1, 0, 0, -400, -400));
    // Sums and differences stop at the 32-bit limits instead of wrapping: INT32_MAX - 5 + 10 gives
    // INT32_MAX. A wrapped coordinate would jump to the opposite side of the chart.
    plain.position = FGPoint(INT32_MAX - 5, INT32_MIN + 5);
    EXPECT_EQ(plain.localToWorld(FGPoint(10, -10)), FGPoint(INT32_MAX, INT32_MIN));
    EXPECT_EQ(plain.worldToLocal(FGPoint(INT32_MIN, INT32_MAX)), FGPoint(INT32_MIN, INT32_MAX));
}

// A negative dimension is added to the position in full and then loses its sign: width -200 gives
// position 400 - 200 = 200 and size 200. INT32_MIN has no positive counterpart, so the size
// becomes INT32_MAX while the position still moves by the full INT32_MIN. Zero changes nothing.
TEST(AnnotShape, SetSizeMakesNegativeDimensionsPositiveAndMovesTheShape)
{
    struct Case {
        FGPoint size;
        FGPoint newSize;
        FGPoint newPosition;
    } cases[] = {
        {FGPoint(-200, 100), FGPoint(200, 100), FGPoint(200, 400)},
        {FGPoint(300, -50), FGPoint(300, 50), FGPoint(400, 350)},
        {FGPoint(-1, -1), FGPoint(1, 1), FGPoint(399, 399)},
        {FGPoint(0, 0), FGPoint(0, 0), FGPoint(400, 400)},
        {FGPoint(INT32_MIN, 5), FGPoint(INT32_MAX, 5), FGPoint(400 + INT32_MIN, 400)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.x << ", " << c.size.y);
        FCABox box(nullptr, 1);
        box.setSize(c.size);
        EXPECT_EQ(box.size, c.newSize);
        EXPECT_EQ(box.position, c.newPosition);
    }

    FCABox box(nullptr, 1);
    box.position = FGPoint(INT32_MIN + 10, 0);
    box.setSize(FGPoint(-100, 10));
    // The move by -100 would pass the lower limit from INT32_MIN + 10, so the position stops at
    // INT32_MIN.
    EXPECT_EQ(box.position, FGPoint(INT32_MIN, 0));

    FCABox placed(nullptr, 1);
    // The negative width is made positive here too, but the position ends exactly where it was
    // asked for, without the shift that setSize applies.
    placed.initSizePosition(FGPoint(-300, 200), FGPoint(10, 20));
    EXPECT_EQ(placed.size, FGPoint(300, 200));
    EXPECT_EQ(placed.position, FGPoint(10, 20));
}

// Halves round upwards, so 1.5 becomes 2 and -1.5 becomes -1. A dimension that would round to 0 is
// held at 1 or -1 by its sign: 1000 x 0.0004 = 0.4 gives 1. Only a dimension that was already 0
// stays 0, so repeated shrinking cannot make a shape vanish.
TEST(AnnotShape, ScaleKeepsNonZeroDimensions)
{
    struct Case {
        int32_t width;
        float factor;
        int32_t scaled;
    } cases[] = {
        {1000, 0.0004f, 1}, {3, 0.5f, 2}, {-3, 0.5f, -1}, {-1000, 0.0004f, -1}, {0, 5.0f, 0}, {1000, 1.5f, 1500},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.factor);
        FCABox box(nullptr, 1);
        box.size = FGPoint(c.width, 600);
        box.scale(c.factor);
        EXPECT_EQ(box.size.x, c.scaled);
    }

    // One call scales the position, the size, the text's margins and font, and the border width.
    // Scaling only some of them would change the proportions of the picture.
    FCABox box(nullptr, 1);
    FCAnnotText* text = box.getOrCreateText();
    ASSERT_NE(text, nullptr);
    text->marginLeft = 3;
    text->marginTop = 0;
    text->marginRight = -3;
    text->marginBottom = INT32_MAX;
    text->font.size = 3;
    box.frame.borders[0].width = 10;
    box.scale(0.5f);
    EXPECT_EQ(box.position, FGPoint(200, 200));
    EXPECT_EQ(box.size, FGPoint(500, 300));
    EXPECT_EQ(text->marginLeft, 2);
    EXPECT_EQ(text->marginTop, 0);
    EXPECT_EQ(text->marginRight, -1);
    // Half of INT32_MAX is 1073741823.5, which rounds up without overflowing.
    EXPECT_EQ(text->marginBottom, 1073741824);
    EXPECT_EQ(text->font.size, 2);
    EXPECT_EQ(box.frame.borders[0].width, 5);
}

TEST(AnnotShape, NewBoxRecord)
{
    FCABox box(nullptr, 4);
    // The empty text record makes boxRecord write a has-text byte of 0 with nothing after it, as
    // for a box whose text was never created.
    EXPECT_EQ(recordBytes(box), boxRecord(box, {}).data);
    // The frame: opaque white fill, opaque black borders of the frame's
    // width on all sides, no effect.
    EXPECT_EQ(box.frame.fill.type, 1);
    EXPECT_EQ(box.frame.fill.color, FCColor(255, 255, 255, 255));
    EXPECT_TRUE(box.frame.allSides);
    for (FCLineStyle2 const& border : box.frame.borders) {
        EXPECT_EQ(border.fill.type, 1);
        EXPECT_EQ(border.fill.color, FCColor(0, 0, 0, 255));
        EXPECT_EQ(border.width, 15);
    }
    EXPECT_EQ(box.frame.effect.kind, 0);
}

TEST(AnnotShape, TextRecordAndRoundTrip)
{
    FCABox box(nullptr, 7);
    FCAnnotText* text = box.getOrCreateText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(box.getText(), text);
    EXPECT_EQ(text->owner, &box);
    // A second call returns the existing text, so callers may hold the pointer and ask again
    // without losing what they set.
    EXPECT_EQ(box.getOrCreateText(), text);
    text->setText(ZBStringW(L"Two\nlines"));
    text->marginLeft = -5;
    text->marginBottom = 70;
    text->hAlign = 3;
    text->vAlign = 1;
    text->keepUpright = false;
    text->lineSpacing = 40;
    text->font.size = 260;

    Bytes textRecord;
    // After the version come the left, top, right and bottom margins. The two that were not
    // touched keep their default of 20.
    textRecord.le32(1).le32(uint32_t(-5)).le32(20).le32(20).le32(70).raw(recordBytes(text->font));
    // The words come before the object name, then the alignments and the upright byte. The line
    // spacing of 40 has no place in the record.
    textRecord.raw(stringRecord(L"Two\nlines")).raw(stringRecord(L"OBJECT7")).le32(3).le32(1).u8(0);
    std::vector<unsigned char> record = recordBytes(box);
    EXPECT_EQ(record, boxRecord(box, textRecord.data).data);

    FCABox back(nullptr, 1);
    readFrom(back, record);
    ASSERT_NE(back.text, nullptr);
    EXPECT_EQ(back.text->owner, &back);
    EXPECT_EQ(back.text->lineSpacing, 0); // not stored
    // The box read into has id 1, which would have named its text OBJECT1, so this name can only
    // have come from the record.
    EXPECT_EQ(back.text->name, ZBStringW(L"OBJECT7"));
    EXPECT_EQ(recordBytes(back), record);
}

// The angle is kept as given in memory and reduced only when written or read. The remainder takes
// the sign of the angle: 725 - 720 = 5, and INT32_MIN leaves -128. Code that uses the angle
// directly must therefore cope with values outside one full turn.
TEST(AnnotShape, AngleIsStoredModulo360)
{
    struct Case {
        int32_t angle;
        int32_t stored;
    } cases[] = {{-30, -30}, {-390, -30}, {725, 5}, {360, 0}, {359, 359}, {INT32_MIN, -128}, {INT32_MAX, 127}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.angle);
        FCABox box(nullptr, 1);
        box.setAngle(c.angle);
        EXPECT_EQ(box.angle, c.angle);
        std::vector<unsigned char> record = recordBytes(box);
        Bytes stored = boxRecord(box, {});
        EXPECT_EQ(record, stored.data);
        // The angle word follows the versions, the FCAnnot record and the
        // size.
        EXPECT_EQ(int32_t(zbGetLE32(&record[8 + 28 + 8])), c.stored);

        // Written unreduced, it still reads reduced.
        Bytes raw;
        raw.le32(1).le32(1).raw(newAnnotRecord(0, 0).data).le32(10).le32(10).le32(uint32_t(c.angle)).u8(0);
        raw.raw(recordBytes(box.frame));
        FCABox back(nullptr, 1);
        readFrom(back, raw.data);
        EXPECT_EQ(back.angle, c.stored);
    }
}

// Reading replaces the earlier state rather than merging with it: a has-text byte of 0 removes a
// text the box already had, and pointers to that text must not be used afterwards.
TEST(AnnotShape, ReadingWithoutTextDeletesTheText)
{
    FCABox plain(nullptr, 1);
    std::vector<unsigned char> record = recordBytes(plain);
    FCABox box(nullptr, 1);
    box.getOrCreateText()->setText(ZBStringW(L"gone"));
    readFrom(box, record);
    EXPECT_EQ(box.text, nullptr);
}

// The id, geometry, frame and most text fields follow the source, while animKind, keepUpright and
// lineSpacing keep the target's values. Source and target differ in each of these, so a field
// copied by mistake, or one left out, shows up.
TEST(AnnotShape, CopyKeepsUprightAndLineSpacing)
{
    FCABox from(nullptr, 5);
    from.angle = 12;
    from.size = FGPoint(300, 200);
    from.position = FGPoint(-7, 8);
    from.frame.setNone();
    FCAnnotText* source = from.getOrCreateText();
    source->setText(ZBStringW(L"copied"));
    source->marginTop = 99;
    source->hAlign = 1;
    source->vAlign = 3;
    source->font.size = 321;
    source->keepUpright = true;
    source->lineSpacing = 10;

    FCABox to(nullptr, 6);
    to.animKind = 4;
    FCAnnotText* own = to.getOrCreateText();
    own->keepUpright = false;
    own->lineSpacing = 55;
    to.copyFrom(from);
    EXPECT_EQ(to.id, 5);
    EXPECT_EQ(to.animKind, 4);
    EXPECT_EQ(to.angle, 12);
    EXPECT_EQ(to.size, FGPoint(300, 200));
    EXPECT_EQ(to.position, FGPoint(-7, 8));
    EXPECT_EQ(to.frame.fill.type, 0);
    // The target's text object is filled in place and not replaced, so pointers to it stay good
    // across a copy from a box that has a text.
    ASSERT_EQ(to.text, own);
    EXPECT_EQ(own->text, ZBStringW(L"copied"));
    // The name comes along with the text, so it matches the source's id.
    EXPECT_EQ(own->name, ZBStringW(L"OBJECT5"));
    EXPECT_EQ(own->marginTop, 99);
    EXPECT_EQ(own->hAlign, 1);
    EXPECT_EQ(own->vAlign, 3);
    EXPECT_EQ(own->font.size, 321);
    EXPECT_FALSE(own->keepUpright);
    EXPECT_EQ(own->lineSpacing, 55);

    // A copy of a box without text loses its own; one with text makes it.
    FCABox bare(nullptr, 8);
    // The target's text goes away with this copy, so own is not read again below.
    to.copyFrom(bare);
    EXPECT_EQ(to.text, nullptr);
    bare.copyFrom(from);
    ASSERT_NE(bare.text, nullptr);
    EXPECT_EQ(bare.text->owner, &bare);
    EXPECT_EQ(bare.text->text, ZBStringW(L"copied"));

    // Another type is no source; a box copied onto itself stays as it is.
    FCALine line(nullptr, 30);
    bare.copyFrom(line);
    // The id is still the 5 copied from the first box. Taking anything from the line would have
    // made it 30.
    EXPECT_EQ(bare.id, 5);
    bare.copyFrom(bare);
    EXPECT_EQ(bare.text->text, ZBStringW(L"copied"));
}

// The name is fixed when the text is created and does not follow a later change of id. A text
// without an owner counts as id 0.
TEST(AnnotShape, TextNameComesFromTheIdWhenMade)
{
    FCABox box(nullptr, 12);
    FCAnnotText* text = box.getOrCreateText();
    EXPECT_EQ(text->name, ZBStringW(L"OBJECT12"));
    box.id = 13;
    EXPECT_EQ(box.getOrCreateText()->name, ZBStringW(L"OBJECT12"));
    FCAnnotText alone(nullptr);
    EXPECT_EQ(alone.name, ZBStringW(L"OBJECT0"));
    EXPECT_EQ(alone.marginLeft, 20);
    EXPECT_EQ(alone.hAlign, 2);
    EXPECT_EQ(alone.vAlign, 2);
    EXPECT_TRUE(alone.keepUpright);
}

// Each side moves inwards by the border width plus a margin that is a percentage of the font size.
// By default that is 15 + 40 = 55, so 500 becomes 445 and 300 becomes 245. The margin applies only
// if a fill or a border shows, and a border shows only if it has both a fill type and a width.
TEST(AnnotShape, BoxTextRectangle)
{
    struct Case {
        const char* name;
        void (*setUp)(FCABox&);
        FGRect rect;
    } cases[] = {
        // Margins of 20 % of the 200-twip font and the 15-twip border.
        {"default frame", [](FCABox& b) { b.getOrCreateText(); }, FGRect(-445, 445, -245, 245)},
        {"no text: no font, no margin", [](FCABox&) {}, FGRect(-485, 485, -285, 285)},
        {"no fill, no border: the whole box",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.setNone();
         },
         FGRect(-500, 500, -300, 300)},
        {"no fill, a border",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.fill.type = 0;
         },
         FGRect(-445, 445, -245, 245)},
        {"no fill, a border of width 0",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.fill.type = 0;
             b.frame.borders[0].width = 0;
         },
         FGRect(-500, 500, -300, 300)},
        {"a fill, the border off",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.borders[0].fill.type = 0;
         },
         FGRect(-460, 460, -260, 260)},
        {"separate sides",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.fill.type = 0;
             b.frame.allSides = false;
             b.frame.borders[kFCBorderTop].fill.type = 0;
             b.frame.borders[kFCBorderBottom].width = 30;
             b.frame.borders[kFCBorderLeft].width = 10;
             b.frame.borders[kFCBorderRight].fill.type = 0;
         },
         FGRect(-450, 460, -260, 230)},
        {"separate sides, none showing",
         [](FCABox& b) {
             b.getOrCreateText();
             b.frame.fill.type = 0;
             b.frame.allSides = false;
             b.frame.borders[0].fill.type = 0;
             for (int i = 1; i < 4; ++i)
                 b.frame.borders[i].width = 0;
         },
         FGRect(-500, 500, -300, 300)},
        {"own margins, larger font",
         [](FCABox& b) {
             b.getOrCreateText()->font.size = 300;
             b.frame.horizontalMargin = 50;
             b.frame.verticalMargin = 0;
         },
         FGRect(-335, 335, -285, 285)},
        {"odd size",
         [](FCABox& b) {
             b.frame.setNone();
             b.size = FGPoint(7, 5);
         },
         FGRect(-3, 4, -2, 3)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FCABox box(nullptr, 1);
        c.setUp(box);
        EXPECT_EQ(textRectOf(box), c.rect);
    }

    // Stored sizes, margins and widths near the limits saturate.
    FCABox huge(nullptr, 1);
    huge.getOrCreateText()->font.size = INT32_MAX;
    huge.frame.horizontalMargin = INT32_MAX;
    huge.frame.verticalMargin = INT32_MIN;
    huge.frame.borders[0].width = INT32_MIN;
    huge.size = FGPoint(INT32_MIN, INT32_MAX);
    // The negative width leaves xmin above xmax. The rectangle is handed back inverted, so callers
    // have to cope with that themselves.
    EXPECT_EQ(textRectOf(huge), FGRect(INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX));
}

TEST(AnnotShape, BoxNodeHoldsEffectBoxAndTextInATurnedPlacedContentNode)
{
    // Declared before the box so that it is destroyed after it, since the box holds a node built
    // for this scene.
    FGScene scene;
    FCABox box(nullptr, 2);
    box.setAngle(30);
    box.frame.effect.kind = 4; // a hard glow, drawn in the effect shape
    box.realize(scene.lib);
    ASSERT_TRUE(box.createNodeIn(nullptr, &scene));
    FGNode* wrapper = box.node;
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->content, nullptr);
    EXPECT_EQ(wrapper->position.value, ZBVector2T<float>(0.0f, 0.0f));
    EXPECT_EQ(wrapper->rotation.value, 0.0f);
    ASSERT_EQ(wrapper->children.count, 1);
    FGNode* content = childOf(wrapper, 0);
    // The scene turns the opposite way to the box's angle and in radians, hence the minus sign and
    // the factor of pi / 180.
    EXPECT_EQ(content->rotation.value, -30.0f * 0.017453292f);
    EXPECT_EQ(content->rotation.curve, nullptr);
    EXPECT_EQ(content->position.value, ZBVector2T<float>(400.0f, 400.0f));
    EXPECT_FALSE(content->position.isAnimated());
    // No text: the effect behind the box, nothing more.
    ASSERT_EQ(content->children.count, 2);
    // The effect comes first among the children, so the box is drawn over it.
    FGShape* effect = shapeOf(childOf(content, 0));
    FGShape* main = shapeOf(childOf(content, 1));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(effect->empty());
    // The bounds are worked out on request, so they must be brought up to date before they are
    // read.
    main->updateBounds();
    EXPECT_EQ(main->bounds, FGRect(-500, 500, -300, 300));
    // Four border quads and the interior.
    EXPECT_EQ(main->edges.count, 20);

    // The next build replaces the node; an unturned box is not rotated.
    box.setAngle(0);
    ASSERT_TRUE(box.createNodeIn(nullptr, &scene));
    EXPECT_NE(box.node, nullptr);
    EXPECT_EQ(childOf(box.node, 0)->rotation.value, 0.0f);

    // The build with a container adds the outline.
    FCChartSelRep reps;
    ASSERT_TRUE(box.createNodeIn(&reps, &scene));
    ASSERT_NE(reps.findAnnotRep(2), nullptr);
    EXPECT_EQ(reps.findAnnotRep(2)->rep.bounds, FGRect(-100, 900, 100, 700));
}

// Collecting fonts, recolouring and collecting pictures must each work with and without a text.
// The second argument of collectFonts skips a text that has no words. Without it, the font is
// listed even for an empty text.
TEST(AnnotShape, FontsColoursAndPictures)
{
    FCABox box(nullptr, 1);
    FCFontList fonts;
    box.collectFonts(&fonts, false);
    EXPECT_EQ(fonts.fonts.count, 0);
    FCAnnotText* text = box.getOrCreateText();
    box.collectFonts(&fonts, true);
    EXPECT_EQ(fonts.fonts.count, 0); // an empty text uses no font
    box.collectFonts(&fonts, false);
    EXPECT_EQ(fonts.fonts.count, 1);
    fonts.clear();
    text->setText(ZBStringW(L"x"));
    box.collectFonts(&fonts, true);
    EXPECT_EQ(fonts.fonts.count, 1);

    // A transform that inverts red, green and blue reaches the text and the
    // frame.
    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    text->font.color = FCColor(10, 20, 30, 40);
    box.applyColorXForm(&invert);
    // 255 - 10 = 245, and likewise for green and blue. The alpha of 40 passes through unchanged.
    EXPECT_EQ(text->font.color, FCColor(245, 235, 225, 40));
    EXPECT_EQ(box.frame.fill.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(box.frame.borders[0].fill.color, FCColor(255, 255, 255, 255));
    box.applyColorXForm(nullptr);
    FCABox bare(nullptr, 1);
    bare.applyColorXForm(&invert);
    EXPECT_EQ(bare.frame.fill.color, FCColor(0, 0, 0, 255));

    ZBTArray<int> bitmaps;
    box.collectBitmaps(&bitmaps);
    EXPECT_EQ(bitmaps.count, 0);
    box.frame.fill.type = kFCFillBitmap;
    box.frame.fill.bitmapId = 7;
    box.collectBitmaps(&bitmaps);
    // The same picture is asked for twice but listed once, so a caller can gather ids from many
    // shapes into one array.
    box.collectBitmaps(&bitmaps);
    ASSERT_EQ(bitmaps.count, 1);
    EXPECT_EQ(bitmaps.data[0], 7);
    box.collectBitmaps(nullptr);
}

// A version other than 1 is reported as malformed, whether it is the box's, the shape's or the
// text's. Each case reads into a fresh box, so nothing from an earlier failure carries over.
TEST(AnnotShape, HostileRecordsFailCleanly)
{
    FCABox box(nullptr, 1);
    box.getOrCreateText()->setText(ZBStringW(L"t"));
    std::vector<unsigned char> good = recordBytes(box);
    // Offsets of the three version words: the box's, the shape's and, after
    // the FCAnnot record, the size, the angle and the has-text byte, the
    // text's.
    size_t const versions[] = {0, 4, 8 + 28 + 12 + 1};
    for (size_t at : versions) {
        for (uint32_t version : {0u, 2u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(::testing::Message() << "version at " << at << ": " << version);
            std::vector<unsigned char> bad = good;
            zbPutLE32(&bad[at], version);
            ZBInMemStream in(bad.data(), int(bad.size()));
            FCABox target(nullptr, 1);
            target.read(in);
            EXPECT_EQ(in.getError(), kZBOSMalformed);
        }
    }
    // Every prefix fails with the stream's own error.
    for (size_t n = 0; n < good.size(); ++n) {
        ZBInMemStream in(good.data(), int(n));
        FCABox target(nullptr, 1);
        target.read(in);
        EXPECT_FALSE(in.isOK()) << n;
    }
    // A stream in error is left alone.
    ZBInMemStream failed(good.data(), int(good.size()));
    failed.setError(kZBOSNoMemory);
    FCABox untouched(nullptr, 1);
    untouched.read(failed);
    // Neither the stream's position nor the box has changed, which shows that read checks for an
    // earlier error before it does anything else.
    EXPECT_EQ(failed.tell(), 0);
    EXPECT_EQ(untouched.size, FGPoint(1000, 600));
}

class AnnotShapeText : public SceneFonts {
protected:
    // A box without frame, with the text in the Even face: its usable box
    // is the local rectangle less the margins of 20, (-480, 480) x (-280,
    // 280).
    void setUpBox(FCABox& box, wchar_t const* words)
    {
        box.frame.setNone();
        FCAnnotText* text = box.getOrCreateText();
        text->font.font = fontNamed(L"Even");
        text->font.size = 200;
        text->setText(ZBStringW(words));
        box.realize(scene.lib);
    }

    // As a fixture member it outlives the boxes declared in the test bodies, whose nodes are built
    // for it.
    FGScene scene;
};

// With keepUpright the text is turned back in quarter steps, chosen by the angle within a full
// turn: -270 behaves like 90, and -90 like 270. The limits seen here are 45 and 316 for no turn,
// 46 to 90 for one quarter, 136 to 180 for a half and 226 to 315 for the other quarter. Three
// words take 600 twips, too many for 561, so the quarter turns give two lines of two words.
TEST_F(AnnotShapeText, UprightText)
{
    // At 200 twips a W advances 97 twips and a space 9: "WW WW WW WW"
    // takes 803 twips. It fits the 961-twip width of an unturned box on one
    // line, and the 561-twip height that a quarter turn lays it out in on
    // two lines.
    struct Case {
        int32_t angle;
        bool keepUpright;
        int elements;
        FGMatrix matrix;
    } cases[] = {
        {0, true, 1, FGMatrix(1, 1, 0, 0, -480, -280)},    {-30, true, 1, FGMatrix(1, 1, 0, 0, -480, -280)},
        {45, true, 1, FGMatrix(1, 1, 0, 0, -480, -280)},   {46, true, 2, FGMatrix(0, 0, 1, -1, -480, -280)},
        {90, true, 2, FGMatrix(0, 0, 1, -1, -480, -280)},  {-270, true, 2, FGMatrix(0, 0, 1, -1, -480, -280)},
        {136, true, 1, FGMatrix(-1, -1, 0, 0, -480, -280)}, {180, true, 1, FGMatrix(-1, -1, 0, 0, -480, -280)},
        {226, true, 2, FGMatrix(0, 0, -1, 1, -480, -280)}, {-90, true, 2, FGMatrix(0, 0, -1, 1, -480, -280)},
        {315, true, 2, FGMatrix(0, 0, -1, 1, -480, -280)}, {316, true, 1, FGMatrix(1, 1, 0, 0, -480, -280)},
        {90, false, 1, FGMatrix(1, 1, 0, 0, -480, -280)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << (c.keepUpright ? "" : " not upright"));
        FCABox box(nullptr, 1);
        setUpBox(box, L"WW WW WW WW");
        box.setAngle(c.angle);
        box.text->keepUpright = c.keepUpright;
        FGNode* textNode = box.text->makeTextNode(nullptr, &scene);
        ASSERT_NE(textNode, nullptr);
        EXPECT_TRUE(textNode->hasMatrix);
        EXPECT_EQ(textNode->matrix, c.matrix);
        // The kind is checked before the cast below, which does no checking of its own.
        ASSERT_EQ(textNode->content->kind, FGChar::kText);
        FGText* text = static_cast<FGText*>(textNode->content);
        EXPECT_EQ(text->elements.count, c.elements);
        // Every line lies inside the usable box once the node's matrix has
        // turned it back.
        for (int i = 0; i < text->elements.count; ++i) {
            FGRect r = text->elements.data[i]->bounds;
            r.transform(textNode->matrix);
            EXPECT_GE(r.xmin, -480);
            EXPECT_LE(r.xmax, 480);
            EXPECT_GE(r.ymin, -280);
            EXPECT_LE(r.ymax, 280);
        }
        // A node from makeTextNode belongs to the caller until it is attached somewhere, so it is
        // deleted here.
        delete textNode;
    }
}

// makeTextNode returns null for an empty text, for one without a font, and for one without an
// owner, which has no box to be laid out in. Callers must treat null as a normal result, and the
// box itself still builds.
TEST_F(AnnotShapeText, NoTextNodeWithoutTextOrFont)
{
    FCABox box(nullptr, 1);
    setUpBox(box, L"");
    EXPECT_EQ(box.text->makeTextNode(nullptr, &scene), nullptr);

    FCABox unprepared(nullptr, 1);
    unprepared.getOrCreateText()->setText(ZBStringW(L"ab"));
    EXPECT_EQ(unprepared.text->makeTextNode(nullptr, &scene), nullptr);
    ASSERT_TRUE(unprepared.createNodeIn(nullptr, &scene));
    EXPECT_EQ(childOf(unprepared.node, 0)->children.count, 2); // drawn without text

    FCAnnotText orphan(nullptr);
    orphan.setText(ZBStringW(L"ab"));
    orphan.font.font = fontNamed(L"Even");
    orphan.realize(scene.lib);
    EXPECT_EQ(orphan.makeTextNode(nullptr, &scene), nullptr);
}

// With margins of 600 the left edge is -500 + 600 = 100 and the right edge 500 - 600 = -100, so
// they are exchanged. With 500 both edges fall on 0, and the width is held at a minimum instead of
// reaching zero.
TEST_F(AnnotShapeText, MarginsBeyondTheBoxLeaveTwoTwips)
{
    FCABox box(nullptr, 1);
    setUpBox(box, L"a");
    box.text->marginLeft = 600;
    box.text->marginRight = 600;
    FGNode* textNode = box.text->makeTextNode(nullptr, &scene);
    ASSERT_NE(textNode, nullptr);
    // Left and right cross: swapped, (-100, 100), 200 wide.
    EXPECT_EQ(textNode->matrix.tx, -100.0f);
    delete textNode;

    box.text->marginLeft = 500;
    box.text->marginRight = 500;
    textNode = box.text->makeTextNode(nullptr, &scene);
    ASSERT_NE(textNode, nullptr);
    EXPECT_EQ(textNode->matrix.tx, 0.0f);
    FGText* text = static_cast<FGText*>(textNode->content);
    // The first line is laid out even in a box two twips wide.
    EXPECT_EQ(text->elements.count, 1);
    delete textNode;
}

TEST_F(AnnotShapeText, BoxWithTextInAMovie)
{
    // The front ends' error picture: a box without list, sized, placed and
    // given a text.
    FCABox box(nullptr, 0);
    box.setSize(FGPoint(1000, 600));
    box.position = FGPoint(3000, 2000);
    FCAnnotText* text = box.getOrCreateText();
    ASSERT_NE(text, nullptr);
    text->font.font = fontNamed(L"Even");
    text->font.size = 240;
    text->hAlign = 1;
    text->lineSpacing = 20;
    text->marginLeft = 40;
    text->setText(ZBStringW(L"ab ba"));
    box.realize(scene.lib);
    ASSERT_TRUE(box.build(nullptr, &scene, true));
    // The node made by build goes under the scene's root only with this call, so it must come
    // after build and before the scene is compiled.
    box.addToScene(0, &scene);
    ASSERT_EQ(scene.root->children.count, 1);
    EXPECT_EQ(scene.root->children.data[0]->tag, kFCAnnotNodeTag);

    SwfMovie movie = compileScene(scene);
    // The shape is defined around its own origin. The placement at (3000, 2000) belongs to the
    // node, so it does not appear in these bounds.
    EXPECT_EQ(shapesWithBounds(movie, -500, 500, -300, 300), 1);
    // In SWF, tags 11 and 33 are DefineText and DefineText2. The words must end up in exactly one
    // of either kind.
    EXPECT_EQ(movie.definitions(11).size() + movie.definitions(33).size(), 1u);
}

// Runs 18 combinations of size, place and angle through the whole path from realize to the
// compiled movie. What is tested is that each step finishes, so most results are not compared with
// anything.
TEST_F(AnnotShapeText, ExtremeGeometryBuildsAndCompiles)
{
    // Stored widths, sizes and coordinates may hold any 32-bit value.
    FCChartSelRep reps;
    FGPoint const sizes[] = {FGPoint(INT32_MAX, INT32_MIN), FGPoint(INT32_MIN, 1), FGPoint(0, 0)};
    FGPoint const places[] = {FGPoint(INT32_MAX, INT32_MIN), FGPoint(0, 0)};
    for (FGPoint size : sizes) {
        for (FGPoint place : places) {
            for (int32_t angle : {0, 359, -181}) {
                SCOPED_TRACE(::testing::Message() << size.x << " " << size.y << " at " << place.x << " " << place.y
                                                  << " turned " << angle);
                FGScene movieScene; // outlives the box, whose node it holds
                FCABox box(nullptr, 1);
                // The fields are assigned directly, because setSize would make the negative sizes
                // positive before they could reach the code under test.
                box.size = size;
                box.position = place;
                box.angle = angle;
                box.frame.borders[0].width = INT32_MAX;
                box.frame.effect.kind = 1;
                FCAnnotText* text = box.getOrCreateText();
                text->setText(ZBStringW(L"ab ab"));
                text->font.font = fontNamed(L"Even");
                text->marginLeft = INT32_MIN;
                text->marginRight = INT32_MAX;
                text->font.size = INT32_MAX;
                box.realize(movieScene.lib);
                box.scale(3.5f);
                // The container is shared by all the rounds, and each box has id 1.
                EXPECT_TRUE(box.createNodeIn(&reps, &movieScene));
                ASSERT_TRUE(box.build(nullptr, &movieScene, true));
                box.addToScene(0, &movieScene);
                compileScene(movieScene);
                // These last calls have no expected values. They push the size and point
                // arithmetic to its limits on a box that is already scaled and built.
                box.setSize(FGPoint(INT32_MIN, INT32_MIN));
                box.localToWorld(FGPoint(INT32_MAX, INT32_MIN));
                box.worldToLocal(FGPoint(INT32_MIN, INT32_MAX));
            }
        }
    }
}
