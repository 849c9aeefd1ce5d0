#pragma once
#include <QDialog>
#include <QImage>

#include <string>

class QPushButton;
class QWidget;
class t_nuvapplication;

// The version text for the info window: a date "dd.mm.yy" at its end (after a dash and a
// blank) is dropped, since the window shows the release elsewhere; anything else stays.
std::string InfoVersionLabel(const std::string& title);

// The program's picture, drawn for kiv: a polygon mirror on a rotary table in front of an
// autocollimator, with the product name.
// `pixelRatio` > 1 draws it for a scaled screen, as sharp as the screen can show it.
QImage InfoPicture(const std::string& productName, const std::string& version,
                   double pixelRatio = 1.0);

// The info window (kind Info, modal, with buttons) and the splash window (kind Splash, the
// picture alone, shown during the start without waiting). Both release themselves when closed.
class T_nuv_infoform : public QDialog {
    Q_OBJECT
public:
    enum Kind { Splash = 1, Info = 2 };
    static constexpr unsigned kSystemInfoOption = 1u << 4;
    static constexpr int kPictureWidth = 512;
    static constexpr int kPictureHeight = 410;

    T_nuv_infoform(int kind, const t_nuvapplication& application, QWidget* parent);
    int kind() const { return kind_; }
    // The close box counts as "Close".
    void reject() override { QDialog::accept(); }

private:
    void showSystemInformation();

    int kind_;
};
