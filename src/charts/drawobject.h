#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class t_reginifile;
namespace platform {
class Canvas;
struct CanvasPen;
struct CanvasFont;
} // namespace platform

// Colours are 0x00BBGGRR values throughout the charts.
constexpr int kColourNone = 0x1FFFFFFF; // "no colour" of marker fills
constexpr int kMaxColour = 0xFFFFFF;

// The 16 colours addressed by index (style index 3, the grid's default colour, …).
inline constexpr std::array<int, 16> kStandardColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Index of `colour` in kStandardColours, or -1.
int StandardColourIndex(int colour);

// Pen styles 0..6: solid, dash, dot, dash-dot, dash-dot-dot, clear, inside frame.
struct t_pen {
    int style = 0;
    int width = 1;
    int colour = 0x000000;
    friend bool operator==(const t_pen&, const t_pen&) = default;
};

// Brush styles 0..7; 0 is a solid fill.
struct t_brush {
    int style = 0;
    int colour = 0xFFFFFF;
    friend bool operator==(const t_brush&, const t_brush&) = default;
};

struct t_font {
    static constexpr int Bold = 1;
    static constexpr int Italic = 2;
    static constexpr int Underline = 4;
    static constexpr int StrikeOut = 8;

    std::string name = "Arial";
    int charset = 1; // 0..255
    int height = 11; // pixels
    int size = 8;    // points
    int colour = 0x000000;
    int style = 0; // the bits above
    friend bool operator==(const t_font&, const t_font&) = default;
};

// "name;charset;height;size;colour;style".
std::string FontToText(const t_font& font);
// The reverse of FontToText. Every item is checked first (name not empty after trimming,
// charset 0..255, height and size integers, colour an integer, style 0..15); only when all
// pass does the font take the values (a height or size of 0 or less keeps the current one).
// A name that itself contains ";" survives: the last five items are the numbers.
bool FontFromText(t_font& font, std::string_view text);

// Every element of a chart is a drawing object: a kind number chosen by its owner, a name,
// 32 flag bits and optional pen, brush and font.
//
// Flag bits: 0 visible; 2 scale changed (axes); 3 axis rounds from its maximum; 17 the name
// belongs to the text form; 18 redraw requests are passed on to the redraw receiver (the bit
// is dropped while the receiver runs, so a request made from inside the receiver is not
// passed on again). Other bits belong to derived classes. Objects start with 0x50001.
class t_drawobject {
public:
    static constexpr std::uint32_t kInitialFlags = 0x50001;
    static constexpr int VisibleBit = 0;
    static constexpr int ScaleChangedBit = 2;
    static constexpr int RoundFromMaximumBit = 3;
    static constexpr int NameInTextBit = 17;
    static constexpr int RedrawGateBit = 18;

    // Receivers get the object that changed; the owner binds itself into the callback.
    using Receiver = std::function<void(t_drawobject& sender)>;

    // Pen only.
    explicit t_drawobject(const t_pen& pen = t_pen{});
    t_drawobject(const t_pen& pen, const t_brush& brush, const t_font& font);
    // The general form: the flags say which of pen, brush and font exist (defaults).
    t_drawobject(int kind, bool withBrush, bool withFont, bool withPen);
    virtual ~t_drawobject();
    t_drawobject(const t_drawobject&) = delete;
    t_drawobject& operator=(const t_drawobject&) = delete;

    // Copies kind, flags, name and each of pen, brush and font (creating or dropping them to
    // match the source), then fires the change receiver. Receivers are not copied.
    virtual void Assign(const t_drawobject& other);
    // A new object of the same class holding a copy of this one.
    virtual std::unique_ptr<t_drawobject> Clone() const;

    bool IsFlag(int bit) const;
    // Calls FlagChanged only when the bit really changes. Bits outside 0..31 are ignored.
    void SetFlag(int bit, bool value);
    std::uint32_t Flags() const { return flags_; }
    bool IsVisible() const { return IsFlag(VisibleBit); }
    void SetVisible(bool visible) { SetFlag(VisibleBit, visible); }

    // Calls the redraw receiver (see bit 18).
    virtual void RequestRedraw();

    struct StyleIndex {
        enum : int {
            PenStyle = 0,       // 0..6
            PenWidth = 1,       // 0..5
            PenColour = 2,      // 0..0xFFFFFF
            PenColourIndex = 3, // standard colour index 0..15; reads -1 for other colours
            FreeValue1 = 8,
            FreeValue2 = 9,
        };
    };
    // Values outside the range are ignored; pen indexes of an object without a pen, and
    // unknown indexes, read -1.
    int GetStyle(int index) const;
    void SetStyle(int index, int value);
    // Style 0..6, width 1..5, colour 0..0xFFFFFF (each only when in range) and the visible
    // bit. True when anything changed.
    bool SetLine(int style, int width, int colour, bool visible);

    // The style as one line, items joined by `separator` (usually ","; the measured-value
    // file uses ";"): kind, flags & 0xFFFF, the quoted name (only with bit 17, else an empty
    // item); pen style, width, colour; brush style, colour; quoted font name, font style bits,
    // size, colour. Numbers are number text. A missing pen is written as three "-1" when a
    // brush or font follows, a missing brush as two "-1" when a font follows; trailing
    // missing tools are left out.
    std::string ToText(char separator = ',') const;
    // Reads ToText: kind; the low 16 flag bits; the name only while bit 17 is set; pen items
    // (style 0..6, width 1..5, colour 0..0xFFFFFF) when the object has a pen and the text more
    // than 5 items; brush items (style 0..7, colour) with more than 7; font items (name, style
    // bits 0..15 or else none, size above 0, colour) with more than 11. Only items that parse
    // and lie in range change a value; a separator inside a quoted name does not split. True
    // when the text has at least three items.
    bool FromText(std::string_view text, char separator = ',');

    // The text form with "," under `key` of the accessor's section. Load keeps everything
    // when the key is missing or empty and returns false then.
    virtual bool Load(const t_reginifile& store, std::string_view key);
    virtual void Save(t_reginifile& store, std::string_view key) const;

    // The value range of the object (x minimum, x maximum, y minimum, y maximum). With merge
    // 0 the range is first set to zeros and then to the object's range; with merge 1 the
    // object's range widens the given one. Returns how many values were used; 0 leaves the
    // range as it is (after the zeroing of merge 0). The base has no values.
    struct Range {
        double xMinimum = 0.0, xMaximum = 0.0, yMinimum = 0.0, yMaximum = 0.0;
    };
    virtual int Extent(Range& range, int merge) const;

    int kind = 0;
    std::string name;

    const t_pen* Pen() const { return pen_.get(); }
    const t_brush* Brush() const { return brush_.get(); }
    const t_font* Font() const { return font_.get(); }
    // Each setter is ignored when the object has no such tool; a real change fires the
    // change receiver.
    void SetPen(const t_pen& pen);
    void SetBrush(const t_brush& brush);
    void SetFont(const t_font& font);

    // Copies pen, brush and font (those the object has) onto the canvas.
    void ApplyTo(platform::Canvas& canvas) const;
    // When visible: ApplyTo, then DrawContent.
    void Draw(platform::Canvas& canvas) const;
    // What the object looks like; derived classes draw here.
    virtual void DrawContent(platform::Canvas& canvas) const;

    void SetOnChange(Receiver receiver) { onChange_ = std::move(receiver); }
    void SetOnRedraw(Receiver receiver) { onRedraw_ = std::move(receiver); }

protected:
    // Called by SetFlag after a bit really changed; a change of the visible bit asks for a
    // redraw.
    virtual void FlagChanged(int bit, bool value);
    void NotifyChange();
    // For Clone: Assign (the copy's own, so derived data follows) plus the free values,
    // which Assign leaves alone.
    void CloneInto(t_drawobject& copy) const;

private:
    void setLowFlags(std::uint32_t low);

    std::uint32_t flags_ = kInitialFlags;
    int param8_ = 0;
    int param9_ = 0;
    std::unique_ptr<t_pen> pen_;
    std::unique_ptr<t_brush> brush_;
    std::unique_ptr<t_font> font_;
    Receiver onChange_;
    Receiver onRedraw_;
};

// The canvas's view of the chart tools.
platform::CanvasPen CanvasPenOf(const t_pen& pen);
platform::CanvasFont CanvasFontOf(const t_font& font);

// Text helpers shared by the chart objects' text forms.
namespace charttext {
// The text in double quotes, quotes inside doubled.
std::string Quote(std::string_view text);
// An item as written by Quote (or by an apostrophe-quoting writer); an unquoted item is
// returned trimmed.
std::string Unquote(std::string_view item);
// Splits at `separator`, but not inside a quoted item, so names may hold the separator.
std::vector<std::string> Split(std::string_view text, char separator);
// A real as written by FormatNumber or by printf's %f and %g; false when it does not read.
bool ReadReal(std::string_view item, double& value);
} // namespace charttext
