/*
 * Lets the operator select, move and resize rectangle-bounded drawing objects with the mouse,
 * paints one such object as an outline with grab handles, and dispatches mouse messages from a
 * list to its current object. t_drawlist::MouseMessage records the previous and current mouse
 * positions and the held state. It then calls UpdateHover, which runs HitTest and sets the moving
 * and resizing flag bits and the cursor. MouseAction acts on those bits through MoveBy, direct
 * edge changes or SetCorner, then Changed. Hover must run before a drag, because MouseAction only
 * reads the bits. A change of the selection bit goes through FlagChanged to the owner list, which
 * deselects the other objects unless several may be selected.
 */
#include "charts/drawlist.h"

#include "base/numbertext.h"
#include "settings/reginifile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::CanvasPoint;
using platform::CanvasRect;

// Geometry is copied only from another t_drawobject2, and before the base Assign, so the change
// notification that the base step sends already sees the new bounds, shape and tolerance.
void t_drawobject2::Assign(const t_drawobject& other) {
    if (const auto* source = dynamic_cast<const t_drawobject2*>(&other)) {
        bounds = source->bounds;
        shape_ = source->shape_;
        grabTolerance = source->grabTolerance;
    }
    t_drawobject::Assign(other);
}

// Runs after SetFlag has already changed the bit, and does nothing while quiet_ is set. The
// visible and selection bits stop here and do not reach the base, so showing or hiding paints as
// well as redrawing.
void t_drawobject2::FlagChanged(int bit, bool value) {
    if (quiet_) return;
    if (bit == VisibleBit) {
        Changed(1);
        // Hiding clears the drag and selection bits so a hidden object cannot stay selected or
        // keep a drag going; clearing SelectedBit re-enters this method, and the owner list
        // ignores a deselection.
        if (!value) {
            for (int b : {MovingBit, ResizingXBit, ResizingYBit, SelectedBit})
                SetFlag(b, false);
        }
        return;
    }
    if (bit == SelectableBit) {
        if (!value) SetFlag(SelectedBit, false);
        if (ownerList) ownerList->ObjectFlagChanged(*this, SelectableBit);
        return;
    }
    if (bit == SelectedBit) {
        // Selecting an unselectable object is undone at once; quiet_ keeps the reset from being
        // handled here again and from notifying the owner list.
        if (value && !IsFlag(SelectableBit)) {
            quiet_ = true;
            SetFlag(SelectedBit, false);
            quiet_ = false;
            return;
        }
        if (ownerList) ownerList->ObjectFlagChanged(*this, SelectedBit);
        return;
    }
    t_drawobject::FlagChanged(bit, value);
}

void t_drawobject2::SetShape(int shape) {
    // Out-of-range shapes are ignored. Example: a 100 × 40 box set to Square keeps left and top
    // and gets right = left + 40. This method requests no redraw.
    if (shape < Rectangle || shape > Circle) return;
    shape_ = shape;
    if (shape == Square || shape == Circle) {
        if (bounds.Height() < bounds.Width())
            bounds.right = bounds.left + bounds.Height();
        else
            bounds.bottom = bounds.top + bounds.Width();
    }
}

void t_drawobject2::Changed(int mode) {
    if (mode == 1) Paint();
    RequestRedraw();
    if (mode == 2) Paint();
}

void t_drawobject2::SetBounds(const CanvasRect& rect, int mode) {
    bounds = rect;
    Changed(mode);
}

void t_drawobject2::SetPoint(std::optional<CanvasPoint> point, int mode) {
    bounds = point ? CanvasRect{point->x, point->y, point->x, point->y} : CanvasRect{};
    Changed(mode);
}

void t_drawobject2::MoveBy(int dx, int dy, int mode) {
    // A zero move returns without a redraw.
    if (dx == 0 && dy == 0) return;
    bounds.left += dx;
    bounds.right += dx;
    bounds.top += dy;
    bounds.bottom += dy;
    Changed(mode);
}

// Moves whichever vertical edge is nearer to x onto x, then does the same for y with the
// horizontal edges; on a tie the right or bottom edge moves.
void t_drawobject2::SetCorner(int x, int y, int mode) {
    CanvasRect& b = bounds;
    const bool leftDragged = std::abs(b.left - x) < std::abs(b.right - x);
    (leftDragged ? b.left : b.right) = x;
    // When the point passes the opposite edge, the swap keeps left ≤ right, so the rectangle never
    // turns inside out.
    if (b.right < b.left) std::swap(b.left, b.right);
    const bool topDragged = std::abs(b.top - y) < std::abs(b.bottom - y);
    (topDragged ? b.top : b.bottom) = y;
    if (b.bottom < b.top) std::swap(b.top, b.bottom);
    // For squares and circles, the longer side is cut back to the shorter one, and the dragged
    // edge moves. Example: from 0,0,50,50 a drag to (80,30) gives right 80 and bottom 30, so width
    // 80 > height 30; x is not left, so right = 0 + 30, which makes 0,0,30,30.
    if (shape_ == Square || shape_ == Circle) {
        if (b.Height() < b.Width()) {
            if (x == b.left)
                b.left = b.right - b.Height();
            else
                b.right = b.left + b.Height();
        }
        if (b.Width() < b.Height()) {
            if (y == b.top)
                b.top = b.bottom - b.Width();
            else
                b.bottom = b.top + b.Width();
        }
    }
    Changed(mode);
}

t_drawobject2::Hit t_drawobject2::HitTest(int x, int y) {
    Hit hit;
    // With the default tolerance of 4, h is 2, so a point counts as near an edge within 2 pixels
    // on either side.
    const int h = grabTolerance / 2;
    // Empty bounds are collapsed into a point at left/top. This changes the object itself, and
    // wasEmpty tells UpdateHover to treat the point as a corner.
    if (bounds.IsEmpty()) {
        bounds.right = bounds.left;
        bounds.bottom = bounds.top;
        hit.wasEmpty = true;
    }
    // A hit exactly on an edge makes the kind 3 and cannot be lowered; a near hit sets kind 2 only
    // when nothing was found before. Only one coordinate is tested against each edge line.
    auto mark = [&](int coordinate, int edge, int& result) {
        if (coordinate < edge - h || coordinate > edge + h) return;
        if (coordinate == edge) {
            result = 2;
            hit.kind = 3;
        } else {
            result = 1;
            if (hit.kind == 0) hit.kind = 2;
        }
    };
    mark(x, bounds.left, hit.left);
    mark(x, bounds.right, hit.right);
    mark(y, bounds.top, hit.top);
    mark(y, bounds.bottom, hit.bottom);
    // Example with bounds 10,10,50,30: the point (10,10) marks left and top as 2, kind 3, handle 1
    // (a corner). The point (11,20) marks left as 1, kind 2, and because y lies within h of the
    // middle 20, handle 2.
    if (hit.kind != 0) {
        const bool vertical = hit.left || hit.right;
        const bool horizontal = hit.top || hit.bottom;
        const int middleY = (bounds.top + bounds.bottom) / 2;
        const int middleX = (bounds.left + bounds.right) / 2;
        if (vertical && horizontal)
            hit.handle = 1;
        else if ((vertical && y >= middleY - h && y <= middleY + h) ||
                 (horizontal && x >= middleX - h && x <= middleX + h))
            hit.handle = 2;
    } else if (x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom) {
        hit.kind = 1;
    }
    // Squares and circles show no mid-edge handles and resize only at corners, so for them a
    // mid-edge hit counts as no handle, which UpdateHover turns into moving.
    if ((shape_ == Square || shape_ == Circle) && hit.handle == 2) hit.handle = 0;
    return hit;
}

void t_drawobject2::UpdateHover(t_cursorcontrol* control, int x, int y) {
    auto show = [&](CursorShape shape) {
        if (control) control->SetCursorShape(shape);
    };
    show(CursorShape::Default);
    // Unselected objects keep their flag bits and only get the default cursor.
    if (!IsFlag(SelectedBit)) return;
    SetFlag(ResizingXBit, false);
    SetFlag(ResizingYBit, false);
    SetFlag(MovingBit, false);
    const Hit hit = HitTest(x, y);
    auto resize = [&](bool horizontal, bool vertical) {
        SetFlag(ResizingXBit, horizontal);
        SetFlag(ResizingYBit, vertical);
    };
    // A point created by a click has every nearby hit on a corner, so it resizes in both
    // directions and the following drag opens it from there.
    if (hit.wasEmpty) {
        if (hit.handle >= 1) {
            resize(true, true);
            show(CursorShape::SizeDiagonalDown);
        }
        return;
    }
    // A hit inside the box, or near an edge away from any handle, moves the whole object.
    if (hit.handle == 0) {
        if (hit.kind >= 1) {
            SetFlag(MovingBit, true);
            show(CursorShape::Move);
        }
        return;
    }
    if (hit.handle == 1) {
        resize(true, true);
        // Top-left and bottom-right corners get the down diagonal; the other two get the up
        // diagonal.
        const bool down = (hit.right && hit.bottom) || (!hit.right && !hit.bottom);
        show(down ? CursorShape::SizeDiagonalDown : CursorShape::SizeDiagonalUp);
        return;
    }
    if (hit.left || hit.right) {
        resize(true, false);
        show(CursorShape::SizeHorizontal);
    } else {
        resize(false, true);
        show(CursorShape::SizeVertical);
    }
}

void t_drawobject2::MouseAction(int message, bool leftHeld, CanvasPoint previous,
                                CanvasPoint current) {
    if (!IsFlag(SelectedBit)) return;
    switch (message) {
    case kMouseMove: {
        // Without the left button held, a move only updates the hover state, which the list does
        // before calling here.
        if (!leftHeld) return;
        if (IsFlag(MovingBit)) {
            // MoveBy redraws with mode 0, and the Changed(1) below then paints and redraws once
            // more.
            MoveBy(current.x - previous.x, current.y - previous.y, 0);
        } else if (shape_ == Rectangle || shape_ == Ellipse) {
            // The edge nearer to the mouse moves: an edge dragged towards its opposite hands
            // the drag over to it once the mouse is nearer to it, so a drag never turns the
            // rectangle inside out, and one from a 1 × 1 start pulls the far edges open.
            if (IsFlag(ResizingXBit)) {
                const int dx = current.x - previous.x;
                if (std::abs(bounds.left - current.x) < std::abs(bounds.right - current.x))
                    bounds.left += dx;
                else
                    bounds.right += dx;
            }
            if (IsFlag(ResizingYBit)) {
                const int dy = current.y - previous.y;
                if (std::abs(bounds.top - current.y) < std::abs(bounds.bottom - current.y))
                    bounds.top += dy;
                else
                    bounds.bottom += dy;
            }
        } else if (IsFlag(ResizingXBit) && IsFlag(ResizingYBit)) {
            // Squares and circles resize only from a corner, and SetCorner takes the absolute
            // mouse position rather than a delta so that the equal sides can be enforced.
            SetCorner(current.x, current.y, 0);
        }
        // Every move with the left button held ends in a paint and a redraw, even when no drag bit
        // is set.
        Changed(1);
        break;
    }
    case kLeftButtonDown:
        // A left click on an empty object plants it as a point at the click. The list calls
        // UpdateHover after this, which sees wasEmpty and sets both resize bits, so the drag that
        // follows pulls the object open.
        if (IsEmpty()) SetPoint(current, 0);
        RequestRedraw();
        break;
    case kRightButtonDown:
        // A right click clears the bounds, making the object empty again.
        SetPoint(std::nullopt, 0);
        Changed(1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

void t_cvdrawobjekt::Paint() {
    // Without a canvas, Paint draws nothing.
    if (canvas) Draw(*canvas);
}

t_cvdrawrect::t_cvdrawrect() : t_cvdrawobjekt(t_pen{0, 1, 0x000000}) {
    kind = kKind;
    // Selectable from the start, so a click can select it through the owner list.
    SetFlag(SelectableBit, true);
}

void t_cvdrawrect::Assign(const t_drawobject& other) {
    if (const auto* source = dynamic_cast<const t_cvdrawrect*>(&other))
        scaleFactor = source->scaleFactor;
    // DrawContent draws nothing while reentry_ is raised, so a paint started by the base copy's
    // change notification draws nothing while the object is half copied.
    ++reentry_;
    t_cvdrawobjekt::Assign(other);
    --reentry_;
}

std::unique_ptr<t_drawobject> t_cvdrawrect::Clone() const {
    auto copy = std::make_unique<t_cvdrawrect>();
    // Assign is virtual, so the copy also receives scaleFactor through this class's Assign;
    // CloneInto adds the free values.
    CloneInto(*copy);
    return copy;
}

void t_cvdrawrect::DrawContent(platform::Canvas& canvas) const {
    // Keeps a drawing that is already running from starting again, for example from a paint caused
    // while drawing.
    if (reentry_ > 0) return;
    ++reentry_;
    const bool round = GetShape() == Ellipse || GetShape() == Circle;
    // Each outline is drawn with a hollow brush that keeps the current colour, and the brush is
    // restored afterwards so the canvas fill settings carry on unchanged.
    auto outline = [&](const CanvasRect& r) {
        const platform::CanvasBrush brush = canvas.Brush();
        canvas.SetBrush({false, brush.colour});
        if (round)
            canvas.Ellipse(r);
        else
            canvas.Rectangle(r);
        canvas.SetBrush(brush);
    };
    outline(bounds);
    if (IsFlag(SelectedBit)) {
        // Each handle is a white filled square centred on its point; with h = 2, a corner at
        // (10,10) gets the square 8,8,13,13.
        const int h = grabTolerance / 2;
        const platform::CanvasBrush brush = canvas.Brush();
        canvas.SetBrush({true, 0xFFFFFF});
        auto handle = [&](int px, int py) {
            canvas.Rectangle({px - h, py - h, px + h + 1, py + h + 1});
        };
        handle(bounds.left, bounds.top);
        handle(bounds.right, bounds.top);
        handle(bounds.left, bounds.bottom);
        handle(bounds.right, bounds.bottom);
        // Mid-edge handles are drawn only where HitTest reports them, for rectangles and ellipses.
        if (GetShape() == Rectangle || GetShape() == Ellipse) {
            const int mx = (bounds.left + bounds.right) / 2, my = (bounds.top + bounds.bottom) / 2;
            handle(mx, bounds.top);
            handle(bounds.left, my);
            handle(bounds.right, my);
            handle(mx, bounds.bottom);
        }
        canvas.SetBrush(brush);
    }
    const double f = scaleFactor;
    // Example: f = 1.5 on a 100-wide box gives grow 0.5 and dx 25, so the second outline is 150
    // wide about the same centre; f = 0.5 gives dx −25 and a 50-wide outline.
    if (f > 0 && f != 1 && std::isfinite(f)) {
        const double w = bounds.Width(), h = bounds.Height();
        const double grow = f >= 1 ? f - 1 : -(1 - f);
        const int dx = static_cast<int>(std::lround(grow * w / 2));
        const int dy = static_cast<int>(std::lround(grow * h / 2));
        outline({bounds.left - dx, bounds.top - dy, bounds.right + dx, bounds.bottom + dy});
    }
    --reentry_;
}

void t_cvdrawrect::Save(t_reginifile& store, std::string_view key) const {
    const std::string k(key);
    t_drawobject::Save(store, k + "-Style");
    std::string text;
    const double values[6] = {static_cast<double>(bounds.left),  static_cast<double>(bounds.top),
                              static_cast<double>(bounds.right), static_cast<double>(bounds.bottom),
                              static_cast<double>(GetShape()),   scaleFactor};
    // The factor is written only when it is non-zero; Load reads a missing sixth value as 0.
    const int count = scaleFactor != 0 ? 6 : 5;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += FormatNumber(kAutomaticDecimals, values[i]);
    }
    store.WriteText(k, text);
}

bool t_cvdrawrect::Load(const t_reginifile& store, std::string_view key) {
    const std::string k(key);
    t_drawobject::Load(store, k + "-Style");
    const auto items = charttext::Split(store.ReadText(k), ',');
    double v[6] = {};
    size_t read = 0;
    // Reading stops at the first value that cannot be read or is not finite, so a bad value also
    // hides the values after it.
    for (; read < std::min<size_t>(items.size(), 6); ++read)
        if (!charttext::ReadReal(items[read], v[read]) || !std::isfinite(v[read])) break;
    // With fewer than five readable values the geometry, shape and factor are left as they were.
    const bool taken = read >= 5;
    if (taken) {
        auto integer = [](double value) {
            // Values are clamped to ±1e6 before rounding, so huge stored numbers cannot overflow
            // int.
            return static_cast<int>(std::lround(std::clamp(value, -1e6, 1e6)));
        };
        bounds = {integer(v[0]), integer(v[1]), integer(v[2]), integer(v[3])};
        // The shape is set after the bounds so that a square or circle trims the loaded box:
        // "10,20,110,70,1" gives right 60. An invalid shape keeps the current one.
        SetShape(integer(v[4]));
        scaleFactor = read == 6 && v[5] > 0 ? v[5] : 0;
    }
    // Drag bits are cleared whether or not the geometry was taken.
    for (int b : {MovingBit, ResizingXBit, ResizingYBit})
        SetFlag(b, false);
    return taken;
}

// ---------------------------------------------------------------------------------------------

t_drawobject2* t_drawlist::Item(int index) const {
    return dynamic_cast<t_drawobject2*>(ItemAt(index));
}

void t_drawlist::Add(std::unique_ptr<t_drawobject2> object) {
    if (!object) return;
    // ownerList is set before adding, so the object's selection changes reach this list from then
    // on.
    object->ownerList = this;
    t_objectlist<t_drawobject>::Add(std::move(object));
}

void t_drawlist::MouseMessage(int message, int keyState, int x, int y, bool skipObjects) {
    // previous must take the old position before current is overwritten, because MouseAction moves
    // objects by the difference.
    previous = current;
    current = {x, y};
    leftHeld = (keyState & kLeftButtonHeld) != 0;
    if (currentObject && !skipObjects) {
        t_drawobject2& o = *currentObject;
        // With no button held, hover runs first and sets the drag bits that MouseAction then
        // reads.
        if (!leftHeld) o.UpdateHover(cursorControl, x, y);
        switch (message) {
        case kLeftButtonDown:
            // On a left button down, the action comes first so that a point planted on an empty
            // object is seen by the hover step.
            o.MouseAction(message, leftHeld, previous, current);
            o.UpdateHover(cursorControl, x, y);
            break;
        case kLeftButtonUp:
            o.UpdateHover(cursorControl, x, y);
            o.MouseAction(message, leftHeld, previous, current);
            break;
        case kMouseMove:
        case kLeftDoubleClick:
        case kRightButtonDown:
            o.MouseAction(message, leftHeld, previous, current);
            break;
        default:
            break;
        }
    }
    // The receiver is called after every message, including those that skip the objects.
    if (changeReceiver) changeReceiver(*this);
}

void t_drawlist::ObjectFlagChanged(t_drawobject2& object, int bit) {
    // Only a selection that has turned on needs handling.
    if (bit != t_drawobject2::SelectedBit || !object.IsFlag(t_drawobject2::SelectedBit)) return;
    if (!severalSelected) {
        for (int i = 0; i < Count(); ++i) {
            t_drawobject2* other = Item(i);
            // Each deselection re-enters through FlagChanged and returns at the first check above.
            if (other && other != &object) other->SetFlag(t_drawobject2::SelectedBit, false);
        }
    }
    Select(IndexOf(&object));
}

void t_drawlist::Load(const t_reginifile& store) {
    // Each draw object uses its own name as its settings key; items that are not draw objects are
    // skipped.
    for (int i = 0; i < Count(); ++i)
        if (t_drawobject2* object = Item(i)) object->Load(store, object->name);
}

void t_drawlist::Save(t_reginifile& store) const {
    for (int i = 0; i < Count(); ++i)
        if (const t_drawobject2* object = Item(i)) object->Save(store, object->name);
}

void t_drawlist::Draw(platform::Canvas& canvas) const {
    for (int i = 0; i < Count(); ++i) {
        if (const t_drawobject* object = ItemAt(i)) {
            // The canvas tools are saved and restored for each object, so one object's pen or
            // brush never carries over to the next.
            const platform::CanvasToolsSaver saved(canvas);
            object->Draw(canvas);
        }
    }
}
