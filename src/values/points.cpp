/*
 * Implements cloning, coordinate access by number, flag handling and cell conversion for the point
 * classes, plus locale-independent printf formatting of two doubles. t_3dval and t_4dval answer
 * only for their own coordinate number and pass every other number down to their base, so the
 * numbering 1 to 4 works through one virtual call. ReadCells and WriteCells walk coordinates 1 to
 * Dimension() against cells 0 onward. Every flag change goes through SetFlag, which calls the
 * FlagChanged hook only when a bit really flips.
 */
#include "values/points.h"

#include <cstdio>
#include <locale.h>

std::unique_ptr<t_doublecoord> t_doublecoord::Clone() const {
    return std::make_unique<t_doublecoord>(*this);
}

std::unique_ptr<t_doublecoord> t_xyval::Clone() const {
    return std::make_unique<t_xyval>(*this);
}

std::unique_ptr<t_xyval> t_xyval::ClonePoint() const {
    // Clone dispatches virtually, and each shown override creates an object of the caller's own
    // class, so the downcast holds.
    return std::unique_ptr<t_xyval>(static_cast<t_xyval*>(Clone().release()));
}

double t_xyval::Coordinate(int number) const {
    switch (number) {
    case CoordinateNumber::X:
        return x;
    case CoordinateNumber::Y:
        return y;
    default:
        return 0.0;
    }
}

bool t_xyval::SetCoordinate(int number, double value) {
    switch (number) {
    case CoordinateNumber::X:
        x = value;
        return true;
    case CoordinateNumber::Y:
        y = value;
        return true;
    default:
        return false;
    }
}

void t_xyval::FlagChanged(int, bool) {}

int t_xyval::Compare(const t_xyval* other) const {
    if (!other) return -1;
    // Plain == comparison, so a NaN coordinate never matches. No ordering is given: a difference
    // and a null pointer both give -1.
    return other->x == x && other->y == y && other->flags_ == flags_ ? 0 : -1;
}

void t_xyval::SetFlag(int bit, bool value) {
    // ValidAndStored equals 2 and is caught before the range check, so bit 2 of the byte cannot be
    // changed through SetFlag.
    if (bit == FlagBit::ValidAndStored) {
        if (value) {
            SetFlag(FlagBit::Valid, true);
            SetFlag(FlagBit::Stored, true);
        }
        return;
    }
    // Returning early on an unchanged bit keeps FlagChanged from firing without a real change.
    if (bit < 0 || bit > 7 || Flag(bit) == value) return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    // Example: flags_ 0x03, bit 1 cleared: mask 0x02, so 0x03 & ~0x02 gives 0x01.
    flags_ = static_cast<std::uint8_t>(value ? flags_ | mask : flags_ & ~mask);
    FlagChanged(bit, value);
}

void t_xyval::TakeCellFlags(bool valid, bool stored) {
    SetFlag(FlagBit::Valid, valid);
    SetFlag(FlagBit::Stored, stored);
}

bool t_xyval::ReadCells(std::span<const MeasuredValue> cells) {
    const int n = Dimension();
    // Cells beyond Dimension() are ignored.
    if (static_cast<int>(cells.size()) < n) return false;
    bool valid = true, stored = true;
    for (int k = 0; k < n; ++k) {
        const MeasuredValue& cell = cells[static_cast<size_t>(k)];
        // Coordinate k + 1 comes from cell k. For a t_3dval, cells[2] reaches z through the
        // overridden SetCoordinate.
        SetCoordinate(k + 1, cell.value);
        valid = valid && cell.IsValid();
        stored = stored && cell.HasStoredBit();
    }
    // The flags are set once, after all cells are read. One invalid cell makes the whole point
    // invalid.
    TakeCellFlags(valid, stored);
    return true;
}

bool t_xyval::WriteCells(std::span<MeasuredValue> cells) const {
    const int n = Dimension();
    if (static_cast<int>(cells.size()) < n) return false;
    for (int k = 0; k < n; ++k) {
        MeasuredValue& cell = cells[static_cast<size_t>(k)];
        cell.Store(Coordinate(k + 1));
        if (!IsValid()) cell.Invalidate();
        // Bits are only cleared here, never set, so a cell keeps whatever bits Store left on it
        // when the point has them.
        if (!HasStoredBit()) cell.ClearStoredBit();
    }
    return true;
}

void t_xyval::ReadX(const MeasuredValue& cell) {
    x = cell.value;
    // Both flags come from this one cell, replacing what an earlier ReadY set.
    TakeCellFlags(cell.IsValid(), cell.HasStoredBit());
}

void t_xyval::ReadY(const MeasuredValue& cell) {
    y = cell.value;
    TakeCellFlags(cell.IsValid(), cell.HasStoredBit());
}

std::string t_xyval::Format(std::string_view format) const {
    return FormatDoubles(format, x, y);
}

std::unique_ptr<t_doublecoord> t_3dval::Clone() const {
    return std::make_unique<t_3dval>(*this);
}

double t_3dval::Coordinate(int number) const {
    // Only Z is answered here; X, Y and unknown numbers go to t_xyval.
    return number == CoordinateNumber::Z ? z : t_xyval::Coordinate(number);
}

bool t_3dval::SetCoordinate(int number, double value) {
    if (number != CoordinateNumber::Z) return t_xyval::SetCoordinate(number, value);
    z = value;
    return true;
}

std::unique_ptr<t_doublecoord> t_4dval::Clone() const {
    return std::make_unique<t_4dval>(*this);
}

double t_4dval::Coordinate(int number) const {
    return number == CoordinateNumber::W ? w : t_3dval::Coordinate(number);
}

bool t_4dval::SetCoordinate(int number, double value) {
    if (number != CoordinateNumber::W) return t_3dval::SetCoordinate(number, value);
    w = value;
    return true;
}

namespace {

// The "C" locale for the calling thread while it lives, so printf writes "." whatever the
// process locale says.
class CLocaleScope {
public:
    CLocaleScope() {
        // Created once and shared by all threads. If newlocale fails, the thread locale stays as
        // it is.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        if (cLocale) previous_ = uselocale(cLocale);
    }
    ~CLocaleScope() {
        // Restores the thread's earlier locale, so the switch lasts only for this scope.
        if (previous_) uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatDoubles(std::string_view format, double first, double second) {
    // Example: "%1000f" has four width digits and is written as text.
    constexpr size_t kMaxNumberDigits = 3; // width and precision up to 999
    CLocaleScope cLocale;
    std::string out;
    const double args[2] = {first, second};
    int next = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        // %[flags][width][.precision]conversion
        size_t k = i + 1;
        while (k < format.size() &&
               std::string_view("-+ #0").find(format[k]) != std::string_view::npos)
            ++k;
        size_t digits = 0;
        while (k < format.size() && isDigit(format[k]))
            ++k, ++digits;
        bool ok = digits <= kMaxNumberDigits;
        if (k < format.size() && format[k] == '.') {
            ++k;
            digits = 0;
            while (k < format.size() && isDigit(format[k]))
                ++k, ++digits;
            ok = ok && digits <= kMaxNumberDigits;
        }
        const bool conversion = k < format.size() && std::string_view("fFeEgGaA").find(format[k]) !=
                                                         std::string_view::npos;
        // A third conversion has no argument left and is copied verbatim, like a malformed one.
        if (!conversion || !ok || next >= 2) {
            // Written as it stands (up to and including the character that ended it).
            const size_t end = k < format.size() ? k + 1 : k;
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        const std::string spec(format.substr(i, k + 1 - i));
        // The first call only measures the length; the buffer gets one extra byte for snprintf's
        // terminating zero, which is then cut off.
        const int n = std::snprintf(nullptr, 0, spec.c_str(), args[next]);
        if (n > 0) {
            std::string piece(static_cast<size_t>(n) + 1, '\0');
            std::snprintf(piece.data(), piece.size(), spec.c_str(), args[next]);
            piece.resize(static_cast<size_t>(n));
            out += piece;
        }
        // The argument is used up even when snprintf produced nothing.
        ++next;
        i = k + 1;
    }
    return out;
}
