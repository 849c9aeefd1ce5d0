#include "templates/kivpolygon.h"

#include "base/messagetext.h"
#include "base/numbertext.h"

t_kivpolygon::t_kivpolygon() {
    SetValueCount(6, true);
    SetValue(ValueIndex::Surfaces, 6);
    name = DefaultName(6);
}

std::unique_ptr<t_item> t_kivpolygon::NewOfSameClass() const {
    return std::make_unique<t_kivpolygon>();
}

std::string t_kivpolygon::DefaultName(int surfaces) {
    return FormatString("Polygon  -  N=%d", {surfaces});
}

double t_kivpolygon::GetValue(int index) const {
    if (index == ValueIndex::Pitch) {
        const int n = Surfaces();
        return n > 0 ? RoundToDecimals(3, 0, 360.0 / n) : 0.0;
    }
    return t_item::GetValue(index);
}

void t_kivpolygon::SetValue(int index, double value) {
    if (index != ValueIndex::Surfaces) {
        t_item::SetValue(index, value);
        return;
    }
    const int n = RoundHalfEven(value);
    if (n < kMinSurfaces || n > kMaxSurfaces) return;
    t_item::SetValue(ValueIndex::Surfaces, n);
    xErrors_.resize(static_cast<size_t>(n), 0.0);
    yErrors_.resize(static_cast<size_t>(n), 0.0);
    lineCount_ = (n + 9) / 10 + 2;
}

double t_kivpolygon::SurfaceAngle(int i) const {
    const int n = Surfaces();
    return (i >= 0 && i < n) ? static_cast<double>(i) / n * 360.0 : -1.0;
}

double t_kivpolygon::XError(int surface) const {
    return surface >= 0 && surface < static_cast<int>(xErrors_.size())
               ? xErrors_[static_cast<size_t>(surface)]
               : 0.0;
}

double t_kivpolygon::YError(int surface) const {
    return surface >= 0 && surface < static_cast<int>(yErrors_.size())
               ? yErrors_[static_cast<size_t>(surface)]
               : 0.0;
}

void t_kivpolygon::SetError(int surface, double x, double y) {
    if (surface < 0 || surface >= static_cast<int>(xErrors_.size())) return;
    xErrors_[static_cast<size_t>(surface)] = x;
    yErrors_[static_cast<size_t>(surface)] = y;
}

std::string t_kivpolygon::GetLine(int line) const {
    if (line < 2) return t_item::GetLine(line);
    const int block = line - 2;
    const int k = BlockSize(std::min(Surfaces(), static_cast<int>(xErrors_.size())), block);
    if (k == 0) return {};
    const size_t first = static_cast<size_t>(10 * block);
    return JoinNumbers(&xErrors_[first], k) + ";" + JoinNumbers(&yErrors_[first], k);
}

void t_kivpolygon::SetLine(int line, const std::string& text) {
    if (line < 2) {
        t_item::SetLine(line, text);
        return;
    }
    const int block = line - 2;
    const int k = BlockSize(std::min(Surfaces(), static_cast<int>(xErrors_.size())), block);
    if (k == 0) return;
    const size_t first = static_cast<size_t>(10 * block);
    const size_t split = NthSeparator(text, k);
    std::fill_n(&xErrors_[first], k, 0.0);
    if (split == std::string::npos) {
        ReadNumberList(text, &xErrors_[first], k); // Y errors of the block stay as they are
        return;
    }
    ReadNumberList(text.substr(0, split), &xErrors_[first], k);
    std::fill_n(&yErrors_[first], k, 0.0);
    ReadNumberList(text.substr(split + 1), &yErrors_[first], k);
}

bool t_kivpolygon::IsValid(int mode) const {
    const int n = Surfaces();
    return t_item::IsValid(mode) && n >= kMinSurfaces && n <= kMaxSurfaces;
}

void t_kivpolygon::Assign(const t_item& other) {
    t_item::Assign(other);
    if (const auto* polygon = dynamic_cast<const t_kivpolygon*>(&other)) {
        xErrors_ = polygon->xErrors_;
        yErrors_ = polygon->yErrors_;
    }
}
