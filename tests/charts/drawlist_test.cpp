/*
 * Tests mouse editing and storage of a t_cvdrawrect. The fixture hands one rectangle to a
 * t_drawlist, makes it current and selected, and plugs in a CursorSpy that records the last cursor
 * shape the list asks for. Tests feed MouseMessage sequences and check bounds and cursor. Others
 * cover shapes, single selection, visibility, drawing with a scale factor and the stored text
 * form.
 */
#include "charts/drawlist.h"
#include "platform/fake/recordingcanvas.h"
#include "support/scratchini.h"

#include <gtest/gtest.h>

namespace {

using platform::CanvasRect;
using platform::fake::RecordingCanvas;

struct CursorSpy : t_cursorcontrol {
    // Keeps only the most recent shape requested.
    void SetCursorShape(CursorShape s) override { shape = s; }
    CursorShape shape = CursorShape::Default;
};

// One selected, visible rectangle in a list that sends it the mouse.
struct DrawListFixture : ::testing::Test {
    DrawListFixture() {
        auto owned = std::make_unique<t_cvdrawrect>();
        // The list owns the rectangle after Add; this raw pointer stays usable as long as the list
        // lives.
        rect = owned.get();
        list.Add(std::move(owned));
        list.currentObject = rect;
        list.cursorControl = &cursor;
        rect->SetFlag(t_drawobject2::SelectedBit, true);
    }
    void Drag(int x0, int y0, int x1, int y1) {
        // A hover first, so the list has seen the position before the press.
        list.MouseMessage(kMouseMove, 0, x0, y0);
        list.MouseMessage(kLeftButtonDown, kLeftButtonHeld, x0, y0);
        list.MouseMessage(kMouseMove, kLeftButtonHeld, x1, y1);
        list.MouseMessage(kLeftButtonUp, 0, x1, y1);
    }

    t_drawlist list;
    t_cvdrawrect* rect = nullptr;
    CursorSpy cursor;
};

TEST_F(DrawListFixture, APressAtTheCornerOfATinyRectangleDragsItOpen) {
    // A rectangle one pixel square, pressed at its top-left corner.
    rect->SetBounds({10, 10, 11, 11}, 0);
    list.MouseMessage(kLeftButtonDown, kLeftButtonHeld, 10, 10);
    const auto hit = rect->HitTest(10, 10);
    EXPECT_EQ(hit.left, 2);
    EXPECT_EQ(hit.top, 2);
    EXPECT_EQ(hit.right, 1);
    EXPECT_EQ(hit.bottom, 1);
    EXPECT_EQ(cursor.shape, CursorShape::SizeDiagonalDown);
    list.MouseMessage(kMouseMove, kLeftButtonHeld, 30, 25);
    // Dragging to (30, 25) opens it to right 31 and bottom 26, one past the mouse, instead of
    // moving the top-left corner.
    EXPECT_EQ(rect->bounds, (CanvasRect{10, 10, 31, 26}));
}

TEST_F(DrawListFixture, EdgesFollowTheMouseAndHandTheDragOverBeforeCrossing) {
    rect->SetBounds({10, 10, 50, 40}, 0);
    list.MouseMessage(kMouseMove, 0, 10, 25);
    list.MouseMessage(kLeftButtonDown, kLeftButtonHeld, 10, 25);
    for (int x = 15; x <= 70; x += 5) // the left edge, step by step, past the right one
        list.MouseMessage(kMouseMove, kLeftButtonHeld, x, 25);
    list.MouseMessage(kLeftButtonUp, 0, 70, 25);
    // The left edge followed to 40; at 45 the mouse was as near to the right edge, which
    // took the drag from there.
    EXPECT_EQ(rect->bounds.left, 40);
    EXPECT_EQ(rect->bounds.right, 80);
    EXPECT_FALSE(rect->IsEmpty());

    rect->SetBounds({10, 10, 50, 40}, 0);
    // The press lies inside, so the rectangle moves by (+5, −5): {10,10,50,40} becomes
    // {15,5,55,35}.
    Drag(30, 25, 35, 20); // inside: the whole rectangle moves
    EXPECT_EQ(rect->bounds, (CanvasRect{15, 5, 55, 35}));
    list.MouseMessage(kMouseMove, 0, 30, 20);
    EXPECT_EQ(cursor.shape, CursorShape::Move);
}

TEST_F(DrawListFixture, SquaresStaySquareAndHaveNoEdgeHandles) {
    rect->SetBounds({10, 10, 50, 50}, 0);
    rect->SetShape(t_drawobject2::Square);
    // From the corner (50, 50) to (70, 60) both sides grow by 10, the vertical movement, not by
    // the horizontal 20.
    Drag(50, 50, 70, 60);
    EXPECT_EQ(rect->bounds.Width(), rect->bounds.Height());
    EXPECT_EQ(rect->bounds, (CanvasRect{10, 10, 60, 60}));
    list.MouseMessage(kMouseMove, 0, 60, 35); // the middle of the right edge
    // A square shows the move cursor there, not a resize cursor.
    EXPECT_EQ(cursor.shape, CursorShape::Move);
}

TEST_F(DrawListFixture, ShapesSelectionAndVisibility) {
    rect->SetBounds({0, 0, 40, 20}, 0);
    // 4 is not a valid shape, and the shape reads back as Rectangle.
    rect->SetShape(4);
    EXPECT_EQ(rect->GetShape(), t_drawobject2::Rectangle);
    rect->SetShape(t_drawobject2::Circle);
    // A circle takes the shorter side: 40 × 20 becomes 20 × 20.
    EXPECT_EQ(rect->bounds, (CanvasRect{0, 0, 20, 20}));

    auto second = std::make_unique<t_cvdrawrect>();
    t_cvdrawrect* other = second.get();
    list.Add(std::move(second));
    other->SetFlag(t_drawobject2::SelectedBit, true);
    EXPECT_FALSE(rect->IsFlag(t_drawobject2::SelectedBit)); // one selected at a time
    EXPECT_EQ(list.CurrentIndex(), 1);

    // Clearing SelectableBit drops the selection and refuses it afterwards.
    other->SetFlag(t_drawobject2::SelectableBit, false);
    EXPECT_FALSE(other->IsFlag(t_drawobject2::SelectedBit));
    other->SetFlag(t_drawobject2::SelectedBit, true); // refused
    EXPECT_FALSE(other->IsFlag(t_drawobject2::SelectedBit));

    rect->SetFlag(t_drawobject2::SelectedBit, true);
    rect->SetVisible(false);
    // Hiding an object also deselects it.
    EXPECT_FALSE(rect->IsFlag(t_drawobject2::SelectedBit));
}

TEST(DrawRect, AScaleFactorDrawsASecondOutlineAboutTheCentre) {
    struct Case {
        double factor;
        int outlines;
    };
    // Factors 0 and 1 draw the outline once; 0.5 adds a second one.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{0.5, 2}}) {
        t_cvdrawrect rect;
        rect.bounds = {20, 20, 60, 40};
        rect.scaleFactor = c.factor;
        RecordingCanvas canvas;
        rect.Draw(canvas);
        ASSERT_EQ(static_cast<int>(canvas.Calls().size()), c.outlines) << c.factor;
        EXPECT_FALSE(canvas.Calls()[0].brush.solid); // outlines are not filled
        if (c.outlines == 2) {
            const auto& inner = canvas.Calls()[1].points;
            // Centre (40, 30); the half sizes 20 and 10 are halved to 10 and 5, giving corners
            // (30, 25) and (50, 35).
            EXPECT_EQ(inner[0], (platform::CanvasPoint{30, 25}));
            EXPECT_EQ(inner[1], (platform::CanvasPoint{50, 35}));
        }
    }
}

TEST(DrawRect, StoredFormKeepsFiveOrSixValues) {
    ScratchIni ini;
    auto store = ini.Store();
    t_cvdrawrect rect;
    rect.bounds = {10, 10, 30, 30};
    rect.SetShape(t_drawobject2::Square);
    rect.scaleFactor = 1.5;
    rect.Save(*store, "Zoom");
    // Left, top, right, bottom and shape, with Square written as 1, then the scale factor.
    EXPECT_EQ(store->ReadText("Zoom"), "10,10,30,30,1,1.5");
    rect.scaleFactor = 0;
    rect.Save(*store, "Zoom");
    // A factor of 0 leaves the sixth value out.
    EXPECT_EQ(store->ReadText("Zoom"), "10,10,30,30,1");

    t_cvdrawrect loaded;
    loaded.scaleFactor = 2;
    ASSERT_TRUE(loaded.Load(*store, "Zoom"));
    EXPECT_EQ(loaded.bounds, (CanvasRect{10, 10, 30, 30}));
    // A five-value entry resets the factor to 0 instead of keeping the 2 set before.
    EXPECT_EQ(loaded.scaleFactor, 0);
    store->WriteText("Zoom", "1,2,3,4"); // too few: the geometry stays
    EXPECT_FALSE(loaded.Load(*store, "Zoom"));
    EXPECT_EQ(loaded.bounds, (CanvasRect{10, 10, 30, 30}));
}

} // namespace
