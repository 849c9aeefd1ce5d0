#include "records/printparam.h"

#include "settings/reginifile.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr char kOrientationKey[] = "Orientierung";
constexpr char kLeftKey[] = "MarginLeft";
constexpr char kTopKey[] = "MarginTop";
constexpr char kRightKey[] = "MarginRight";
constexpr char kBottomKey[] = "MarginBottom";
constexpr char kMagnificationKey[] = "Vergroesserung";
constexpr char kCentreKey[] = "Zentrieren";

constexpr double kMinimumMagnification = 0.01;
constexpr double kMaximumMagnification = 100.0;

// Printer dots are whole: halves go to the even neighbour (the default rounding mode).
int dots(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// a × b / c with a 64-bit intermediate, rounded to the nearest integer (halves away from 0).
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = std::int64_t(a) * b;
    const std::int64_t half = std::abs(std::int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace

t_printparam::t_printparam(int unit) : unit_(unit) {
    if (unit == Fractions) {
        left = 0.12;
        top = right = bottom = 0.04;
        pageWidth = pageHeight = 1.0;
    } else {
        left = 25;
        top = right = bottom = 20;
        pageWidth = 210;
        pageHeight = 297;
    }
}

double t_printparam::PrintableSize(int which) const {
    switch (which) {
    case PrintableWidth:
        return pageWidth - left - right;
    case PrintableHeight:
        return pageHeight - top - bottom;
    default:
        return 0.0;
    }
}

bool t_printparam::SetPrintValue(int index, double value) {
    const auto inside = [value](double lo, double hi) { return value >= lo && value <= hi; };
    switch (index) {
    case LeftMargin:
    case RightMargin:
        if (!inside(0.0, pageWidth)) return false;
        (index == LeftMargin ? left : right) = value;
        return true;
    case TopMargin:
    case BottomMargin:
        if (!inside(0.0, pageHeight)) return false;
        (index == TopMargin ? top : bottom) = value;
        return true;
    case PageWidth:
    case PageHeight:
        if (!(value > 0.0)) return false;
        (index == PageWidth ? pageWidth : pageHeight) = value;
        return true;
    case Magnification:
        if (!inside(kMinimumMagnification, kMaximumMagnification)) return false;
        magnification = value;
        return true;
    default:
        return false;
    }
}

void t_printparam::LoadPrintSettings(int storeKind, std::string_view base,
                                     std::string_view section) {
    const t_reginifile store(storeKind, section, base);
    orientation = store.ReadInteger(kOrientationKey, orientation, Landscape, Portrait);
    left = store.ReadReal(kLeftKey, pageWidth, 0.0, left);
    top = store.ReadReal(kTopKey, pageHeight, 0.0, top);
    right = store.ReadReal(kRightKey, pageWidth, 0.0, right);
    bottom = store.ReadReal(kBottomKey, pageHeight, 0.0, bottom);
    magnification = store.ReadReal(kMagnificationKey, kMaximumMagnification, kMinimumMagnification,
                                   magnification);
    centre = store.ReadBool(kCentreKey, centre);
}

bool t_printparam::SavePrintSettings(int storeKind, std::string_view base,
                                     std::string_view section) const {
    t_reginifile store(storeKind, section, base);
    const int decimals = unit_ == Millimetres ? 1 : 3;
    store.WriteInteger(kOrientationKey, orientation);
    store.WriteReal(kLeftKey, decimals, left);
    store.WriteReal(kTopKey, decimals, top);
    store.WriteReal(kRightKey, decimals, right);
    store.WriteReal(kBottomKey, decimals, bottom);
    store.WriteReal(kMagnificationKey, 2, magnification);
    store.WriteBool(kCentreKey, centre);
    return store.Flush();
}

PrintRect t_printparam::PrintArea(const PrinterPage& page) const {
    PrintRect area{0, 0, page.width, page.height};
    if (unit_ == Fractions) {
        area.x = dots(page.width * left);
        area.y = dots(page.height * top);
        area.width = dots(page.width * PrintableSize(PrintableWidth));
        area.height = dots(page.height * PrintableSize(PrintableHeight));
    } else if (unit_ == Millimetres) {
        const double dx = dots(page.dpiX / 25.4);
        const double dy = dots(page.dpiY / 25.4);
        area.x = dots(dx * left);
        area.y = dots(dy * top);
        area.width = dots(page.width - area.x - dx * right);
        area.height = dots(page.height - area.y - dy * bottom);
    }
    return area;
}

void FitToArea(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight, bool centre,
               int& x, int& y, int& width, int& height) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || areaHeight <= 0) {
        width = height = 0;
        return;
    }
    // Compared as products: the same as comparing the two ratios, without rounding.
    if (std::int64_t(areaWidth) * sourceHeight > std::int64_t(sourceWidth) * areaHeight) {
        height = areaHeight;
        width = mulDiv(areaHeight, sourceWidth, sourceHeight);
        if (centre) x += (areaWidth - width) / 2;
    } else {
        width = areaWidth;
        height = mulDiv(areaWidth, sourceHeight, sourceWidth);
        if (centre) y += (areaHeight - height) / 2;
    }
}

PrintRect PlaceOnPage(const t_printparam& layout, const PrinterPage& page, int sourceWidth,
                      int sourceHeight) {
    PrintRect placed = layout.PrintArea(page);
    FitToArea(sourceWidth, sourceHeight, placed.width, placed.height, layout.centre, placed.x,
              placed.y, placed.width, placed.height);
    return placed;
}

t_printparam& PrintLayout() {
    static t_printparam layout(t_printparam::Millimetres);
    return layout;
}

bool& CopyFrameSwitch() {
    static bool on = false;
    return on;
}

bool& PrintFrameSwitch() {
    static bool on = true;
    return on;
}

std::string PrintSettingsSection() {
    return JoinPath("Main", "Druck");
}
