#pragma once
#include "charts/drawobject.h"
#include "platform/canvas.h"
#include "settings/objectlist.h"

#include <functional>
#include <optional>

class t_drawlist;

// Mouse messages the draw objects take.
enum MouseMessageCode {
    kMouseMove = 512,
    kLeftButtonDown = 513,
    kLeftButtonUp = 514,
    kLeftDoubleClick = 515,
    kRightButtonDown = 516,
};
// Key-state bit of a held left button.
constexpr int kLeftButtonHeld = 1;

// What the mouse cursor shows over a draw object.
enum class CursorShape {
    Default,
    Move,
    SizeDiagonalDown, // top-left to bottom-right
    SizeDiagonalUp,   // top-right to bottom-left
    SizeHorizontal,
    SizeVertical,
};

// The control whose cursor shows the hover state (the chart panel).
class t_cursorcontrol {
public:
    virtual ~t_cursorcontrol() = default;
    virtual void SetCursorShape(CursorShape shape) = 0;
};

// A drawing object bounded by a rectangle that the operator selects, moves and resizes with
// the mouse. Shapes: 0 rectangle, 1 square, 2 ellipse, 3 circle (1 and 3 keep width and
// height equal).
//
// Flag bits: 19 selectable, 20 selected, 21 a drag moves the object, 22 a drag moves a left or
// right edge, 23 a drag moves a top or bottom edge. Bits 21 to 23 are recomputed while the
// mouse hovers with no button held. Only the low 16 bits are stored, so selection and drag
// state never are.
class t_drawobject2 : public t_drawobject {
public:
    static constexpr int SelectableBit = 19;
    static constexpr int SelectedBit = 20;
    static constexpr int MovingBit = 21;
    static constexpr int ResizingXBit = 22;
    static constexpr int ResizingYBit = 23;
    enum Shape { Rectangle = 0, Square = 1, Ellipse = 2, Circle = 3 };

    // What a point hits: kind 0 nothing, 1 inside, 2 near an edge, 3 exactly on one; handle 0
    // none, 1 a corner, 2 the middle of an edge; edge marks 0, 1 (near) or 2 (on).
    struct Hit {
        int kind = 0;
        int handle = 0;
        int left = 0, right = 0, top = 0, bottom = 0;
        bool wasEmpty = false;
    };

    using t_drawobject::t_drawobject;

    void Assign(const t_drawobject& other) override;
    // Nothing here; canvas-bound objects draw themselves.
    virtual void Paint() {}

    bool IsEmpty() const { return bounds.IsEmpty(); }
    int GetShape() const { return shape_; }
    // 0 … 3, else ignored; squares and circles take the shorter side.
    void SetShape(int shape);
    // mode 0 redraw; 1 Paint, then redraw; 2 redraw, then Paint.
    void Changed(int mode);
    void SetBounds(const platform::CanvasRect& rect, int mode);
    // The degenerate rectangle at the point, or empty bounds without one.
    void SetPoint(std::optional<platform::CanvasPoint> point, int mode);
    void MoveBy(int dx, int dy, int mode);
    void SetCorner(int x, int y, int mode);
    Hit HitTest(int x, int y);
    void UpdateHover(t_cursorcontrol* control, int x, int y);
    void MouseAction(int message, bool leftHeld, platform::CanvasPoint previous,
                     platform::CanvasPoint current);

    platform::CanvasRect bounds{};
    int grabTolerance = 4;
    t_drawlist* ownerList = nullptr;

protected:
    void FlagChanged(int bit, bool value) override;

private:
    int shape_ = Rectangle;
    bool quiet_ = false; // a bit put back without telling anyone
};

// A draw object that paints itself on a canvas (its owner's); a re-entry counter keeps a
// drawing from starting again while one runs.
class t_cvdrawobjekt : public t_drawobject2 {
public:
    using t_drawobject2::t_drawobject2;
    void Paint() override;

    platform::Canvas* canvas = nullptr;

protected:
    mutable int reentry_ = 0;
};

// An outline (rectangle or ellipse) with grab handles while selected, and, with a scale factor
// above 0 and not 1, a second outline grown or shrunk by that factor about the centre.
//
// Settings: key + "-Style" the drawing-object text form; under the key "left,top,right,
// bottom,shape[,factor]".
class t_cvdrawrect : public t_cvdrawobjekt {
public:
    static constexpr int kKind = 102;

    t_cvdrawrect();

    void Assign(const t_drawobject& other) override;
    std::unique_ptr<t_drawobject> Clone() const override;
    bool Load(const t_reginifile& store, std::string_view key) override;
    void Save(t_reginifile& store, std::string_view key) const override;
    void DrawContent(platform::Canvas& canvas) const override;

    double scaleFactor = 0.0;
};

// The draw objects over a chart panel and the mouse dispatch to the current one.
class t_drawlist : public t_objectlist<t_drawobject> {
public:
    // The object at the index when it is a draw object, else none.
    t_drawobject2* Item(int index) const;
    // Appends the object and becomes its list.
    void Add(std::unique_ptr<t_drawobject2> object);
    // x, y: the mouse position; keyState: kLeftButtonHeld when the left button is held.
    void MouseMessage(int message, int keyState, int x, int y, bool skipObjects = false);
    void Load(const t_reginifile& store);
    void Save(t_reginifile& store) const;
    void ObjectFlagChanged(t_drawobject2& object, int bit);
    // Draws every visible object.
    void Draw(platform::Canvas& canvas) const;

    bool leftHeld = false;
    bool severalSelected = false;
    std::function<void(t_drawlist&)> changeReceiver;
    platform::CanvasPoint current{}, previous{};
    t_drawobject2* currentObject = nullptr;
    t_cursorcontrol* cursorControl = nullptr;
};
