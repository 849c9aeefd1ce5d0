#pragma once
#include <string>
#include <string_view>

// The page a printout lands on, in printer dots.
struct PrinterPage {
    int width = 0;  // dots
    int height = 0; // dots
    int dpiX = 0;   // dots per inch
    int dpiY = 0;
};

// A rectangle in printer dots.
struct PrintRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PrintRect&) const = default;
};

// The print layout: page margins (as fractions of the page, or in millimetres), orientation,
// magnification and centring. One instance serves the whole program (PrintLayout()).
class t_printparam {
public:
    enum Unit { Fractions = 0, Millimetres = 1 };
    enum Orientation { Portrait = 0, Landscape = 1 };
    // Indices of SetPrintValue and of PrintableSize.
    enum Value {
        LeftMargin = 0,
        TopMargin = 1,
        RightMargin = 2,
        BottomMargin = 3,
        PageWidth = 4,
        PageHeight = 5,
        Magnification = 8,
        PrintableWidth = 10,
        PrintableHeight = 11,
    };

    explicit t_printparam(int unit = Millimetres);

    int unit() const { return unit_; }
    int orientation = Portrait;
    double left = 0, top = 0, right = 0, bottom = 0;
    double pageWidth = 0, pageHeight = 0;
    double magnification = 1.0;
    bool centre = false;

    double PrintableSize(int which) const;
    // A value outside its bounds (or an unknown index) leaves the layout unchanged; false then.
    bool SetPrintValue(int index, double value);
    void Assign(const t_printparam& other) { *this = other; }

    void LoadPrintSettings(int storeKind, std::string_view base, std::string_view section);
    // False when the settings could not be written.
    bool SavePrintSettings(int storeKind, std::string_view base, std::string_view section) const;

    // The printable area of the page in dots (see the unit); halves round to even.
    PrintRect PrintArea(const PrinterPage& page) const;

private:
    int unit_;
};

// A picture of `sourceWidth` × `sourceHeight` scaled into the area with its aspect ratio kept:
// returns its width and height; with `centre` the free direction is split evenly by moving x
// or y.
void FitToArea(int sourceWidth, int sourceHeight, int areaWidth, int areaHeight, bool centre,
               int& x, int& y, int& width, int& height);

// Where a source lands on a page: PrintArea, then FitToArea into it.
PrintRect PlaceOnPage(const t_printparam& layout, const PrinterPage& page, int sourceWidth,
                      int sourceHeight);

// The program's print layout and its two frame switches: a frame around a picture put on the
// clipboard, and one around a printed picture.
t_printparam& PrintLayout();
bool& CopyFrameSwitch();
bool& PrintFrameSwitch();

// The section of the print settings below the main settings location.
std::string PrintSettingsSection();
