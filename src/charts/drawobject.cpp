/*
 * Gives drawing objects a comma-separated text form for settings storage and helpers to read and
 * write it. It also implements the base drawing object: optional pen, brush and font tools, a
 * 32-bit flag word with a change hook, and redraw and change receivers. ToText writes the kind,
 * the low 16 flag bits, an optional name, then the pen, brush and font fields at fixed positions.
 * FromText splits the text with charttext::Split and reads the same positions back, keeping any
 * field it cannot read. Load and Save wrap these with the settings store, and FontToText and
 * FontFromText give fonts their own semicolon-separated form.
 */
#include "charts/drawobject.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "settings/reginifile.h"

#include <charconv>
#include <cmath>

namespace {

std::string IntegerText(int value) {
    return FormatNumber(0, value);
}

// An integer item in [minimum, maximum]; nothing when it does not read or lies outside.
bool ReadInteger(std::string_view item, int minimum, int maximum, int& value) {
    bool valid = false;
    const int v = ParseInteger(item, 0, minimum, maximum, &valid);
    if (valid) value = v;
    return valid;
}

// A colour item: decimal, or hexadecimal after "$" or "0x" (the usual ways colours are
// typed into settings files by hand).
bool ReadColour(std::string_view item, int& value) {
    // A plain integer is tried first; only text that fails as a plain integer is tried as
    // hexadecimal. Example: "$FF" and "0xff" both give 255.
    std::string_view s = TrimBlanks(item);
    bool valid = false;
    const int v = ParseInteger(s, 0, 0, 0, &valid);
    if (valid) {
        value = v;
        return true;
    }
    if (s.starts_with('$'))
        s.remove_prefix(1);
    else if (s.starts_with("0x") || s.starts_with("0X"))
        s.remove_prefix(2);
    else
        return false;
    // At most 8 hex digits fit into 32 bits; a bare prefix is rejected.
    if (s.empty() || s.size() > 8) return false;
    std::uint32_t hex = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), hex, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    // Hex values above 0x7FFFFFFF become negative here, which ReadColourInRange then rejects.
    value = static_cast<int>(hex);
    return true;
}

bool ReadColourInRange(std::string_view item, int& value) {
    int v = 0;
    if (!ReadColour(item, v) || v < 0 || v > kMaxColour) return false;
    value = v;
    return true;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

} // namespace

namespace charttext {

std::string Quote(std::string_view text) {
    // Embedded double quotes are doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string Unquote(std::string_view item) {
    const std::string_view t = TrimBlanks(item);
    // Unquoted items come back trimmed. Either quote character may open an item, and only the same
    // character closes it.
    if (t.empty() || !IsQuote(t.front())) return std::string(t);
    const char quote = t.front();
    std::string out;
    for (size_t i = 1; i < t.size(); ++i) {
        // A doubled quote stands for one quote. Text after the closing quote is dropped, and an
        // item with no closing quote takes the rest.
        if (t[i] == quote) {
            if (i + 1 < t.size() && t[i + 1] == quote) {
                out += quote;
                ++i;
                continue;
            }
            break;
        }
        out += t[i];
    }
    return out;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    // There is always at least one item, so empty text gives one empty item.
    std::vector<std::string> items(1);
    bool atStart = true; // only blanks so far in this item
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& item = items.back();
        // Inside quotes, separators are kept as text; a doubled quote keeps both characters and
        // stays inside.
        if (quote != 0) {
            item += c;
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote)
                    item += text[++i];
                else
                    quote = 0;
            }
            continue;
        }
        if (c == separator) {
            items.emplace_back();
            atStart = true;
            continue;
        }
        // A quote opens only as the first non-blank character of an item. Items keep their quotes
        // and blanks for Unquote, so "a,b",c splits into "a,b" and c.
        if (atStart && IsQuote(c)) quote = c;
        if (!IsBlank(c)) atStart = false;
        item += c;
    }
    return items;
}

bool ReadReal(std::string_view item, double& value) {
    bool valid = false;
    const double v = ParseNumber(item, 0.0, &valid);
    if (valid) {
        value = v;
        return true;
    }
    // printf's %g writes a lower-case exponent ("1e-05"), which number text does not take.
    std::string_view s = TrimBlanks(item);
    // std::from_chars takes no leading plus; it does read "inf" and "nan", which the finiteness
    // check then rejects.
    if (s.starts_with('+')) s.remove_prefix(1);
    double parsed = 0.0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace charttext

int StandardColourIndex(int colour) {
    for (size_t i = 0; i < kStandardColours.size(); ++i)
        if (kStandardColours[i] == colour) return static_cast<int>(i);
    // The first matching index is returned, or −1 when the colour is not a standard one.
    return -1;
}

std::string FontToText(const t_font& font) {
    return FormatString("%s;%d;%d;%d;%d;%d",
                        {font.name, font.charset, font.height, font.size, font.colour, font.style});
}

bool FontFromText(t_font& font, std::string_view text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(';', start);
        items.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A font needs at least six items; the last five are always the numbers.
    if (items.size() < 6) return false;
    const size_t first = items.size() - 5;
    std::string name = items[0];
    // Any earlier items are joined back with ';' so that a name containing semicolons survives:
    // "A;B;0;12;10;0;1" gives the name "A;B".
    for (size_t i = 1; i < first; ++i)
        name += ";" + items[i];
    const std::string trimmed(TrimBlanks(name));
    int charset = 0, height = 0, size = 0, colour = 0, style = 0;
    bool heightValid = false, sizeValid = false;
    height = ParseInteger(items[first + 1], 0, 0, 0, &heightValid);
    size = ParseInteger(items[first + 2], 0, 0, 0, &sizeValid);
    // Every field is checked before anything is assigned, so a failed read leaves the font
    // unchanged.
    if (trimmed.empty() || !ReadInteger(items[first], 0, 255, charset) || !heightValid ||
        !sizeValid || !ReadColour(items[first + 3], colour) ||
        !ReadInteger(items[first + 4], 0, 15, style))
        return false;
    font.name = trimmed;
    font.charset = charset;
    // A height or size that is zero or negative keeps the current value.
    if (height > 0) font.height = height;
    if (size > 0) font.size = size;
    font.colour = colour;
    font.style = style;
    return true;
}

t_drawobject::t_drawobject(const t_pen& pen) : pen_(std::make_unique<t_pen>(pen)) {}

t_drawobject::t_drawobject(const t_pen& pen, const t_brush& brush, const t_font& font)
    : pen_(std::make_unique<t_pen>(pen)), brush_(std::make_unique<t_brush>(brush)),
      font_(std::make_unique<t_font>(font)) {}

t_drawobject::t_drawobject(int kindNumber, bool withBrush, bool withFont, bool withPen)
    : kind(kindNumber) {
    // Tools are made only when asked for; for a missing tool the setters do nothing and the text
    // form writes −1 placeholders.
    if (withPen) pen_ = std::make_unique<t_pen>();
    if (withBrush) brush_ = std::make_unique<t_brush>();
    if (withFont) font_ = std::make_unique<t_font>();
}

t_drawobject::~t_drawobject() = default;

namespace {
template <class T> void CopyTool(std::unique_ptr<T>& target, const std::unique_ptr<T>& source) {
    // The target ends up with a tool exactly when the source has one, and an existing target tool
    // is overwritten in place.
    if (!source)
        target.reset();
    else if (!target)
        target = std::make_unique<T>(*source);
    else
        *target = *source;
}
} // namespace

void t_drawobject::Assign(const t_drawobject& other) {
    // Assigning to itself changes nothing and sends no notification.
    if (&other == this) return;
    kind = other.kind;
    // The redraw gate is this object's own state (it may be down while the source's receiver
    // runs); copying it could silence this object for good.
    const std::uint32_t gate = 1u << RedrawGateBit;
    flags_ = (other.flags_ & ~gate) | (flags_ & gate);
    name = other.name;
    CopyTool(pen_, other.pen_);
    CopyTool(brush_, other.brush_);
    CopyTool(font_, other.font_);
    // One notification follows the whole copy. The free values are not copied here; CloneInto
    // copies them.
    NotifyChange();
}

std::unique_ptr<t_drawobject> t_drawobject::Clone() const {
    // The copy is made with the same kind and the same set of tools before the values are
    // assigned.
    auto copy =
        std::make_unique<t_drawobject>(kind, brush_ != nullptr, font_ != nullptr, pen_ != nullptr);
    CloneInto(*copy);
    return copy;
}

void t_drawobject::CloneInto(t_drawobject& copy) const {
    copy.Assign(*this);
    copy.param8_ = param8_;
    copy.param9_ = param9_;
}

bool t_drawobject::IsFlag(int bit) const {
    // Bits outside 0…31 read as false, and SetFlag ignores them.
    if (bit < 0 || bit > 31) return false;
    return (flags_ >> bit) & 1u;
}

void t_drawobject::SetFlag(int bit, bool value) {
    // The hook runs only on a real change, and after the bit is updated, so FlagChanged sees the
    // new state.
    if (bit < 0 || bit > 31 || IsFlag(bit) == value) return;
    if (value)
        flags_ |= 1u << bit;
    else
        flags_ &= ~(1u << bit);
    FlagChanged(bit, value);
}

void t_drawobject::FlagChanged(int bit, bool) {
    if (bit == VisibleBit) RequestRedraw();
}

void t_drawobject::RequestRedraw() {
    // Nothing happens while the gate bit is down or when no receiver is set.
    if (!IsFlag(RedrawGateBit) || !onRedraw_) return;
    const std::uint32_t gate = 1u << RedrawGateBit;
    // The gate is down during the call, so a redraw requested from inside the receiver returns at
    // once instead of recursing.
    flags_ &= ~gate;
    const Receiver receiver = onRedraw_; // the receiver may replace itself
    receiver(*this);
    flags_ |= gate;
}

void t_drawobject::NotifyChange() {
    if (onChange_) {
        // A copy is called because the receiver may replace onChange_ while it runs.
        const Receiver receiver = onChange_;
        receiver(*this);
    }
}

int t_drawobject::GetStyle(int index) const {
    // Pen fields give −1 when there is no pen; unknown indices give −1.
    switch (index) {
    case StyleIndex::PenStyle:
        return pen_ ? pen_->style : -1;
    case StyleIndex::PenWidth:
        return pen_ ? pen_->width : -1;
    case StyleIndex::PenColour:
        return pen_ ? pen_->colour : -1;
    case StyleIndex::PenColourIndex:
        return pen_ ? StandardColourIndex(pen_->colour) : -1;
    case StyleIndex::FreeValue1:
        return param8_;
    case StyleIndex::FreeValue2:
        return param9_;
    default:
        return -1;
    }
}

void t_drawobject::SetStyle(int index, int value) {
    // The free values are stored even for objects without a pen.
    if (index == StyleIndex::FreeValue1) {
        param8_ = value;
        return;
    }
    if (index == StyleIndex::FreeValue2) {
        param9_ = value;
        return;
    }
    if (!pen_) return;
    // A value outside its range leaves that field unchanged; SetPen then notifies only if the pen
    // really changed.
    t_pen pen = *pen_;
    switch (index) {
    case StyleIndex::PenStyle:
        if (value >= 0 && value <= 6) pen.style = value;
        break;
    case StyleIndex::PenWidth:
        if (value >= 0 && value <= 5) pen.width = value;
        break;
    case StyleIndex::PenColour:
        if (value >= 0 && value <= kMaxColour) pen.colour = value;
        break;
    case StyleIndex::PenColourIndex:
        if (value >= 0 && value < static_cast<int>(kStandardColours.size()))
            pen.colour = kStandardColours[static_cast<size_t>(value)];
        break;
    default:
        return;
    }
    SetPen(pen);
}

bool t_drawobject::SetLine(int style, int width, int colour, bool visible) {
    bool changed = false;
    if (pen_) {
        t_pen pen = *pen_;
        if (style >= 0 && style <= 6) pen.style = style;
        // Widths below 1 are ignored here, while SetStyle also accepts 0.
        if (width >= 1 && width <= 5) pen.width = width;
        if (colour >= 0 && colour <= kMaxColour) pen.colour = colour;
        changed = !(pen == *pen_);
        SetPen(pen);
    }
    if (IsVisible() != visible) {
        changed = true;
        SetVisible(visible);
    }
    return changed;
}

void t_drawobject::SetPen(const t_pen& pen) {
    // Nothing happens when the tool is absent or already equal, so no notification is sent.
    if (!pen_ || *pen_ == pen) return;
    *pen_ = pen;
    NotifyChange();
}

void t_drawobject::SetBrush(const t_brush& brush) {
    if (!brush_ || *brush_ == brush) return;
    *brush_ = brush;
    NotifyChange();
}

void t_drawobject::SetFont(const t_font& font) {
    if (!font_ || *font_ == font) return;
    *font_ = font;
    NotifyChange();
}

std::string t_drawobject::ToText(char separator) const {
    const std::string s(1, separator);
    // Only the low 16 flag bits are written. The name item stays empty unless NameInTextBit is
    // set, so item 2 always exists.
    std::string text = IntegerText(kind) + s + IntegerText(static_cast<int>(flags_ & 0xFFFFu)) + s;
    if (IsFlag(NameInTextBit)) text += charttext::Quote(name);
    // The −1 placeholders keep the brush fields at items 6–7 and the font fields at 8–11 when an
    // earlier tool is missing.
    if (pen_)
        text += s + IntegerText(pen_->style) + s + IntegerText(pen_->width) + s +
                IntegerText(pen_->colour);
    else if (brush_ || font_)
        text += s + "-1" + s + "-1" + s + "-1";
    if (brush_)
        text += s + IntegerText(brush_->style) + s + IntegerText(brush_->colour);
    else if (font_)
        text += s + "-1" + s + "-1";
    // The font form holds name, style, size and colour, but not charset and height.
    if (font_)
        text += s + charttext::Quote(font_->name) + s + IntegerText(font_->style) + s +
                IntegerText(font_->size) + s + IntegerText(font_->colour);
    return text;
}

void t_drawobject::setLowFlags(std::uint32_t low) {
    // Each bit goes through SetFlag, so FlagChanged runs for every bit that changes.
    for (int bit = 0; bit < 16; ++bit)
        SetFlag(bit, (low >> bit) & 1u);
}

bool t_drawobject::FromText(std::string_view text, char separator) {
    const std::vector<std::string> items = charttext::Split(text, separator);
    // At least kind, flags and the name item are required.
    if (items.size() <= 2) return false;
    ReadInteger(items[0], 0, 0, kind);
    int flags = 0;
    if (ReadInteger(items[1], 0, 0, flags))
        setLowFlags(static_cast<std::uint32_t>(flags) & 0xFFFFu);
    // The name is read after the flags, so the loaded NameInTextBit decides whether it is taken.
    if (IsFlag(NameInTextBit)) name = charttext::Unquote(items[2]);

    bool changed = false;
    // A field that is unreadable or out of range keeps its value, so the −1 placeholders leave the
    // tool unchanged.
    if (pen_ && items.size() > 5) {
        t_pen pen = *pen_;
        ReadInteger(items[3], 0, 6, pen.style);
        ReadInteger(items[4], 1, 5, pen.width);
        ReadColourInRange(items[5], pen.colour);
        changed |= !(pen == *pen_);
        *pen_ = pen;
    }
    if (brush_ && items.size() > 7) {
        t_brush brush = *brush_;
        ReadInteger(items[6], 0, 7, brush.style);
        ReadColourInRange(items[7], brush.colour);
        changed |= !(brush == *brush_);
        *brush_ = brush;
    }
    if (font_ && items.size() > 11) {
        t_font font = *font_;
        const std::string fontName = charttext::Unquote(items[8]);
        if (!fontName.empty()) font.name = fontName;
        bool valid = false;
        const int style = ParseInteger(items[9], 0, 0, 0, &valid);
        // Unlike the other fields, a readable style outside 0…15 resets to 0 instead of being
        // kept.
        if (valid) font.style = style >= 0 && style <= 15 ? style : 0;
        int size = 0;
        if (ReadInteger(items[10], 0, 0, size) && size > 0) font.size = size;
        ReadColourInRange(items[11], font.colour);
        changed |= !(font == *font_);
        *font_ = font;
    }
    if (changed) NotifyChange();
    // The result is true whenever there were three items, even if no field was read.
    return true;
}

bool t_drawobject::Load(const t_reginifile& store, std::string_view key) {
    const std::string text = store.ReadText(key);
    // Blank text returns false and changes nothing.
    if (TrimBlanks(text).empty()) return false;
    return FromText(text, ',');
}

void t_drawobject::Save(t_reginifile& store, std::string_view key) const {
    store.WriteText(key, ToText(','));
}

int t_drawobject::Extent(Range& range, int merge) const {
    // Merge 0 resets the range; the base object adds no extent and always returns 0.
    if (merge == 0) range = Range{};
    return 0;
}
