#include "templates/kivvorlage.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "templates/itemlist.h"
#include "templates/kivpolygon.h"

#include <algorithm>

namespace {

using Value = t_kivvorlage::ValueIndex;

constexpr int kValueCount = 12;

// How SetValue checks one value: an integer value is rounded half-even before the bounds test,
// recalculates makes it call Recalculate afterwards, and exclusiveMinimum also refuses a value
// equal to the minimum.
struct Range {
    double minimum, maximum;
    bool integer;
    bool recalculates;
    bool exclusiveMinimum;
};

// The accepted values of the template's value indexes 0 … 11.
std::optional<Range> rangeOf(int index) {
    constexpr double any = 1e308;
    // Only the count, the first position, the step and the flags trigger Recalculate; the kind and
    // the other values are stored without it.
    switch (index) {
    case Value::Kind:
        return Range{0, 3, true, false, false};
    case Value::Positions:
        return Range{2, 100, true, true, false};
    case Value::ExplicitPositions:
        return Range{-any, any, false, false, false};
    case Value::FirstPosition:
        return Range{-360, 360, false, true, false};
    case Value::Step:
        return Range{0.001, 180, false, true, false};
    case Value::Cycles:
        return Range{1, 20, true, false, false};
    case Value::Procedure:
        return Range{0, 2, true, false, false};
    case Value::StartupWay:
    case Value::TurnBackWay:
        // The startup and turn-back ways must be greater than 0: a 0 passes the bounds test and is
        // then refused by exclusiveMinimum.
        return Range{0, any, false, false, true};
    case Value::Flags:
        return Range{0, 31, true, true, false};
    case 10:
    case 11:
        return Range{-any, any, false, false, false};
    default:
        return std::nullopt;
    }
}

} // namespace

// Defaults are a full circle with 6 positions, 5 cycles, ways of 5 and flags 1 (only X logged);
// Recalculate then gives the step 360 / 5 = 72, positions 0, 72, … 360 and (6 + 9) / 10 + 4 = 5
// lines.
t_kivvorlage::t_kivvorlage() {
    SetValueCount(kValueCount, true);
    values_[ValueIndex::Positions] = 6;
    values_[ValueIndex::Cycles] = 5;
    values_[ValueIndex::StartupWay] = 5;
    values_[ValueIndex::TurnBackWay] = 5;
    values_[ValueIndex::Flags] = 1;
    Recalculate();
    name = DisplayName();
}

std::unique_ptr<t_item> t_kivvorlage::NewOfSameClass() const {
    return std::make_unique<t_kivvorlage>();
}

bool t_kivvorlage::HasFlag(int bit) const {
    // UsesPolygon is not a stored bit: it needs bit 3 and a polygon linked by ResolvePolygon, and
    // the methods here that dereference polygon_ check it first.
    if (bit == UsesPolygon) return HasFlag(PolygonCorrection) && polygon_ != nullptr;
    if (bit < 0 || bit > 4) return false;
    return (RoundHalfEven(values_[ValueIndex::Flags]) >> bit) & 1;
}

void t_kivvorlage::SetFlag(int bit, bool on) {
    if (bit < 0 || bit > 4) return;
    int flags = RoundHalfEven(values_[ValueIndex::Flags]);
    flags = on ? (flags | (1 << bit)) : (flags & ~(1 << bit));
    SetValue(ValueIndex::Flags, flags);
}

double t_kivvorlage::GetValue(int index) const {
    const bool usesPolygon = HasFlag(UsesPolygon);
    switch (index) {
    case ValueIndex::Positions:
        // Over a polygon a full circle closes on its first surface again: 12 surfaces give 13
        // positions, 0° to 360°.
        if (usesPolygon && RoundHalfEven(values_[ValueIndex::Kind]) == FullCircle)
            return polygon_->Surfaces() + 1;
        return values_[ValueIndex::Positions];
    case ValueIndex::Step:
        return usesPolygon ? polygon_->GetValue(t_kivpolygon::ValueIndex::Pitch)
                           : values_[ValueIndex::Step];
    // The angle of the last position of a cycle, e.g. a pitch circle of 5 positions, step 10 and
    // first position 20 gives 4 × 10 + 20 = 60; a kind of 3 gives 0.
    case ValueIndex::MeasuringSpan: {
        const int n = GetInt(ValueIndex::Positions);
        switch (RoundHalfEven(values_[ValueIndex::Kind])) {
        case FullCircle:
            return (n - 1) * GetValue(ValueIndex::Step);
        case PitchCircle:
            return (n - 1) * GetValue(ValueIndex::Step) + GetValue(ValueIndex::FirstPosition);
        case VariablePitch:
            return PointValue(n - 1, PointKind::Position);
        default:
            return 0.0;
        }
    }
    case ValueIndex::PolygonSurfaces:
        return usesPolygon ? polygon_->Surfaces() : 0.0;
    default:
        return t_item::GetValue(index);
    }
}

void t_kivvorlage::SetValue(int index, double value) {
    const auto range = rangeOf(index);
    if (!range) return;
    // Rounding comes first, so 1.5 positions becomes 2 and is accepted while 100.6 becomes 101 and
    // is refused; a refused value keeps the old one and skips Recalculate.
    double v = range->integer ? RoundHalfEven(value) : value;
    if (v < range->minimum || v > range->maximum) return;
    if (range->exclusiveMinimum && v <= range->minimum) return;
    values_[static_cast<size_t>(index)] = v;
    if (range->recalculates) Recalculate();
}

void t_kivvorlage::resizePoints(int n) {
    const size_t size = static_cast<size_t>(std::max(n, 0));
    positions_.resize(size, 0.0);
    xCorrections_.resize(size, 0.0);
    yCorrections_.resize(size, 0.0);
}

void t_kivvorlage::Recalculate() {
    const int n = GetInt(ValueIndex::Positions);
    const int before = PositionCount();
    if (before != std::max(n, 0)) resizePoints(n);
    switch (RoundHalfEven(values_[ValueIndex::Kind])) {
    // A full circle starts at 0 and spreads N positions over 360° with the last one on 360°: 7
    // positions give a step of 60, 8 give 360 / 7 rounded to 51.429.
    case FullCircle:
        values_[ValueIndex::FirstPosition] = 0.0;
        // Fewer than two positions have no difference; it stays as it is.
        if (n >= 2) values_[ValueIndex::Step] = RoundToDecimals(3, 0, 360.0 / (n - 1));
        [[fallthrough]];
    case PitchCircle:
        for (int i = 0; i < PositionCount(); ++i)
            positions_[static_cast<size_t>(i)] =
                i * GetValue(ValueIndex::Step) + GetValue(ValueIndex::FirstPosition);
        break;
    // A variable pitch keeps every existing position and only gives new ones the previous position
    // plus one step; the first of an empty list gets PointValue(-1) = 0 plus the step.
    case VariablePitch:
        for (int i = before; i < PositionCount(); ++i)
            positions_[static_cast<size_t>(i)] =
                PointValue(i - 1, PointKind::Position) + GetValue(ValueIndex::Step);
        break;
    default:
        break;
    }
    // Two lines of the base record, record template, polygon name, then one line for every
    // ten positions, the last block included.
    lineCount_ = (PositionCount() + 9) / 10 + 4;
}

double t_kivvorlage::PointValue(int i, int what) const {
    if (i < 0 || i >= GetInt(ValueIndex::Positions)) return 0.0;
    if (HasFlag(UsesPolygon)) {
        const int surfaces = polygon_->Surfaces();
        if (surfaces <= 0) return 0.0;
        const double pitch = polygon_->GetValue(t_kivpolygon::ValueIndex::Pitch);
        switch (what) {
        case PointKind::Position:
            return RoundHalfEven(values_[ValueIndex::Kind]) == FullCircle
                       ? i * pitch
                       : i * pitch + GetValue(ValueIndex::FirstPosition);
        // Plain corrections cycle through the surfaces by index, so with 12 surfaces position 12
        // (360°) reuses surface 0; the surface kinds follow the measurement's first surface and
        // order through SurfaceOf.
        case PointKind::XCorrection:
            return polygon_->XError(i % surfaces);
        case PointKind::YCorrection:
            return polygon_->YError(i % surfaces);
        case PointKind::XSurfaceCorrection:
            return polygon_->XError(SurfaceOf(i));
        case PointKind::YSurfaceCorrection:
            return polygon_->YError(SurfaceOf(i));
        default:
            return 0.0;
        }
    }
    if (i >= PositionCount()) return 0.0;
    const size_t k = static_cast<size_t>(i);
    if (what == PointKind::Position) return positions_[k];
    // NoCorrection zeroes every correction; without a polygon the surface kinds read the same
    // stored values as the plain ones.
    if (what < PointKind::XCorrection || what > PointKind::YSurfaceCorrection ||
        HasFlag(NoCorrection))
        return 0.0;
    return (what == PointKind::XCorrection || what == PointKind::XSurfaceCorrection)
               ? xCorrections_[k]
               : yCorrections_[k];
}

int t_kivvorlage::SurfaceOf(int i) const {
    if (!HasFlag(UsesPolygon) || i < 0) return 0;
    const int surfaces = polygon_->Surfaces();
    if (surfaces <= 0) return 0;
    const int first = firstSurface - 1;
    // Ascending, e.g. 12 surfaces, firstSurface 3, position 11 gives (2 + 11) mod 12 = 1; the
    // second modulo keeps the result non-negative for a firstSurface of 0 or below.
    if (surfaceOrder == 0) return ((first + i) % surfaces + surfaces) % surfaces;
    // Descending counts back from the first surface: firstSurface 1 and position 1 give -1,
    // wrapped to 11.
    int s = (first - i) % surfaces;
    while (s < 0)
        s += surfaces;
    return s;
}

bool t_kivvorlage::SortPositions() {
    const int n = PositionCount();
    for (int i = 0; i + 1 < n; ++i) {
        int smallest = i;
        for (int j = i + 1; j < n; ++j)
            if (PointValue(j, PointKind::Position) < PointValue(smallest, PointKind::Position))
                smallest = j;
        if (smallest != i) {
            std::swap(positions_[static_cast<size_t>(i)],
                      positions_[static_cast<size_t>(smallest)]);
            std::swap(xCorrections_[static_cast<size_t>(i)],
                      xCorrections_[static_cast<size_t>(smallest)]);
            std::swap(yCorrections_[static_cast<size_t>(i)],
                      yCorrections_[static_cast<size_t>(smallest)]);
        }
    }
    // The check uses !(a > b), so equal neighbours give false, while the sorted order stays in
    // place.
    for (int i = 1; i < n; ++i)
        if (!(PointValue(i, PointKind::Position) > PointValue(i - 1, PointKind::Position)))
            return false;
    return true;
}

std::string t_kivvorlage::DisplayName() const {
    std::string tag;
    if (HasFlag(UsesPolygon))
        tag = std::string(TrimBlanks(polygonName)).substr(0, 3);
    else
        tag = HasFlag(NoCorrection) ? "[-]" : "[Man]";
    const int kind = RoundHalfEven(values_[ValueIndex::Kind]);
    std::string text = FormatString(
        "%s - KOR=%s ZYK=%d N=%d",
        {LoadText(160, kind + 1), tag, GetInt(ValueIndex::Cycles), GetInt(ValueIndex::Positions)});
    const bool x = HasFlag(LogX), y = HasFlag(LogY);
    // The channel part is left out only for X alone, the default; no channel at all gives an empty
    // CH=.
    if (!(x && !y)) {
        const char* channels = x && y ? "XY" : (x ? "X" : (y ? "Y" : ""));
        text = FormatString("%s CH=%s\xB0", {text, channels});
    }
    const int procedure = GetInt(ValueIndex::Procedure);
    if (procedure != Linear)
        text = FormatString("%s POS=%s\xB0", {text, LoadText(161, procedure + 1)});
    if (kind == PitchCircle) {
        const double first = GetValue(ValueIndex::FirstPosition);
        const std::string start =
            first != 0.0 ? FormatString("SP=%s\xB0 ", {FormatNumber(kAutomaticDecimals, first)})
                         : std::string();
        text = FormatString(
            "%s %sDP=%s\xB0",
            {text, start, FormatNumber(kAutomaticDecimals, GetValue(ValueIndex::Step))});
    }
    if (HasFlag(Unidirectional)) text += " " + LoadText(161, 4);
    return text;
}

void t_kivvorlage::ResolvePolygon(const std::optional<std::string>& newName,
                                  const t_itemlist& polygons) {
    polygon_ = nullptr;
    if (!HasFlag(PolygonCorrection)) return;
    if (newName) polygonName = *newName;
    polygon_ = dynamic_cast<const t_kivpolygon*>(polygons.FindByName(polygonName));
    // A given name that is not found is cleared; a stored name that is not found is kept, so a
    // later call can still resolve it.
    if (!polygon_ && newName) polygonName.clear();
}

void t_kivvorlage::SetPoint(int i, double position, double xCorrection, double yCorrection) {
    if (i < 0 || i >= PositionCount()) return;
    const size_t k = static_cast<size_t>(i);
    positions_[k] = position;
    xCorrections_[k] = xCorrection;
    yCorrections_[k] = yCorrection;
}

std::string t_kivvorlage::GetLine(int line) const {
    if (line == LineIndex::PolygonInUse) return HasFlag(UsesPolygon) ? polygonName : std::string();
    if (line < LineIndex::RecordTemplate) return t_item::GetLine(line);
    if (line == LineIndex::RecordTemplate) return "_" + recordTemplate + "_";
    if (line == LineIndex::PolygonName) return "_" + polygonName + "_";
    const int block = line - LineIndex::FirstPositionBlock;
    const int k = BlockSize(PositionCount(), block);
    if (k == 0) return {};
    const size_t first = static_cast<size_t>(10 * block);
    return JoinNumbers(&positions_[first], k) + ";" + JoinNumbers(&xCorrections_[first], k) + ";" +
           JoinNumbers(&yCorrections_[first], k);
}

void t_kivvorlage::SetLine(int line, const std::string& text) {
    if (line < LineIndex::RecordTemplate) {
        t_item::SetLine(line, text);
        // A value line that stops early leaves the cleared values behind without the
        // recalculation their setting would bring: sizes and line count follow them here.
        if (line == 1) Recalculate();
        return;
    }
    if (line == LineIndex::RecordTemplate || line == LineIndex::PolygonName) {
        const std::string inner =
            text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
        (line == LineIndex::RecordTemplate ? recordTemplate : polygonName) = inner;
        return;
    }
    const int block = line - LineIndex::FirstPositionBlock;
    const int k = BlockSize(PositionCount(), block);
    if (k == 0) return;
    if (text.empty()) {
        // Files of earlier versions stored one block too few: keep what the template
        // derives for it instead of turning its positions into zeros.
        absentBlocks_.push_back(block);
        return;
    }
    // The block is zeroed first so numbers missing from the text read 0; with k = 3,
    // "0;10;20;0.1;0.2;0.3;0;0;0" splits at the 3rd and 6th separator into positions, X and Y
    // corrections.
    const size_t first = static_cast<size_t>(10 * block);
    const size_t afterPositions = NthSeparator(text, k);
    const size_t afterX = NthSeparator(text, 2 * k);
    std::fill_n(&positions_[first], k, 0.0);
    std::fill_n(&xCorrections_[first], k, 0.0);
    std::fill_n(&yCorrections_[first], k, 0.0);
    ReadNumberList(text.substr(0, afterPositions), &positions_[first], k);
    // Without a k-th separator only positions are read; without a 2k-th one the X part runs to the
    // end and Y stays 0.
    if (afterPositions == std::string::npos) return;
    const std::string xPart =
        text.substr(afterPositions + 1,
                    afterX == std::string::npos ? std::string::npos : afterX - afterPositions - 1);
    ReadNumberList(xPart, &xCorrections_[first], k);
    if (afterX != std::string::npos)
        ReadNumberList(text.substr(afterX + 1), &yCorrections_[first], k);
}

bool t_kivvorlage::AcceptLoaded() {
    const bool variable = RoundHalfEven(values_[ValueIndex::Kind]) == VariablePitch;
    // Sorted so earlier blocks are filled first: a variable pitch extends each position from the
    // one before, which may lie in an earlier absent block.
    std::sort(absentBlocks_.begin(), absentBlocks_.end());
    for (int block : absentBlocks_) {
        const int k = BlockSize(PositionCount(), block);
        for (int j = 0; j < k; ++j) {
            const size_t i = static_cast<size_t>(10 * block + j);
            xCorrections_[i] = 0.0;
            yCorrections_[i] = 0.0;
            if (variable)
                positions_[i] = (i == 0 ? GetValue(ValueIndex::FirstPosition)
                                        : positions_[i - 1] + GetValue(ValueIndex::Step));
        }
    }
    absentBlocks_.clear();
    if (!variable) Recalculate(); // full and pitch circles derive every position anyway
    return true;
}

void t_kivvorlage::Assign(const t_item& other) {
    t_item::Assign(other);
    // Template fields are copied only from another template; the polygon pointer is shared, not
    // owned, and the absent blocks of a load in progress are not taken over.
    if (const auto* t = dynamic_cast<const t_kivvorlage*>(&other)) {
        recordTemplate = t->recordTemplate;
        polygonName = t->polygonName;
        polygon_ = t->polygon_;
        positions_ = t->positions_;
        xCorrections_ = t->xCorrections_;
        yCorrections_ = t->yCorrections_;
        surfaceOrder = t->surfaceOrder;
        firstSurface = t->firstSurface;
    }
}
