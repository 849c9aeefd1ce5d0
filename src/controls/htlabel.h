#pragma once
#include "report/captionmarkup.h"

#include <QWidget>
#include <string>

// A caption label: one line in the caption markup (subscripts, bars, symbol-font arrows),
// placed in the label by its alignment.
class T_htlabel : public QWidget {
    Q_OBJECT
public:
    explicit T_htlabel(QWidget* parent = nullptr);

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    void SetFonts(const CaptionFonts& fonts);
    const CaptionFonts& Fonts() const { return fonts_; }
    // 0 left, 1 right, 2 centre; 0 top, 1 centre, 2 bottom.
    void SetAlignment(int horizontal, int vertical);

    int barOffset = 0;
    int verticalCorrection = 0;

    // Draws the caption into another area with the label's rules (the value tables do so).
    void DrawInto(platform::Canvas& canvas, const platform::CanvasRect& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string caption_;
    CaptionFonts fonts_;
    int horizontal_ = 0, vertical_ = 0;
};
