#pragma once
#include <QDialog>
#include <array>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFont;
class QFormLayout;
class QPushButton;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class t_2dgrafik;
class t_2dgrafikpanel;
class t_extstringlist;
struct t_font;

// "Graphics - parameter": the non-modal dialog on a chart panel's chart. Changes on
// "Scaling" and "Representation" act at once; the other pages apply with "Accept" or when
// the page is left. "Reset" brings back the chart as it was when the dialog opened.
class T_2dgrafik_parameterdialog : public QDialog {
    Q_OBJECT
public:
    enum Page { ScalingPage = 0, AxesPage, GridPage, RepresentationPage, LabelingPage };

    // `historyFile`: where the recently used titles are kept ("History_2D-Grafik-Titel",
    // "-X" and "-Y" in its history section); empty keeps them only while the dialog lives.
    explicit T_2dgrafik_parameterdialog(t_2dgrafikpanel& panel, QWidget* parent = nullptr,
                                        const std::string& historyFile = {});
    ~T_2dgrafik_parameterdialog() override;

    QTabWidget& Pages() { return *pages_; }
    // Shows the chart's values on every page.
    void LoadPages();
    // Takes the page's values into the chart; false when a value was refused (the field
    // keeps the focus).
    bool ApplyPage(int page);
    void Reset();
    // Leaves out controls of things the owner's chart does not use: the page "Representation"
    // (border and cross hairs), the option of the scaling bars, the axes' relative position.
    void HideUnusedControls(bool representation, bool scalingBars, bool axisShift);

    // The texts whose font the "Change font" buttons set (shown only when the panel allows
    // font changes).
    enum FontTarget { TitleFont = 0, XAxisFont, YAxisFont };
    // Takes the family, size and style of `font` into the chart's font of that text at once;
    // the colour stays. A family that is what the stored name is drawn with keeps that name,
    // so settings written elsewhere still name the font they knew.
    void ApplyFont(int target, const QFont& font);

private:
    struct AxisFields {
        QScrollBar* pixels = nullptr;
        QLineEdit* origin = nullptr;
        QLineEdit* step = nullptr;
        QSpinBox* divisions = nullptr;
        QSpinBox* decimals = nullptr;
        QSpinBox* shift = nullptr;
        QComboBox* title = nullptr;
        QComboBox* position = nullptr;
        QRadioButton* distanceMode[3] = {};
        QLineEdit* distance = nullptr;
        QFormLayout* form = nullptr;
    };
    QWidget* scalingPage();
    QWidget* axesPage();
    QWidget* gridPage();
    QWidget* representationPage();
    QWidget* labelingPage();
    void changed();
    void loadElement();
    void applyElement();
    const t_font& chartFont(int target) const;
    void chooseFont(int target);

    t_2dgrafikpanel& panel_;
    t_2dgrafik& chart_;
    std::unique_ptr<t_2dgrafik> original_;
    QTabWidget* pages_ = nullptr;
    AxisFields axes_[2];
    QCheckBox* bars_ = nullptr;
    QCheckBox* keyboard_ = nullptr;
    QRadioButton* gridShow_[4] = {};
    QComboBox* gridColour_ = nullptr;
    QComboBox* gridStyle_ = nullptr;
    QSpinBox* gridWidth_ = nullptr;
    QListWidget* elements_ = nullptr;
    QCheckBox* elementShown_ = nullptr;
    QComboBox* elementColour_ = nullptr;
    QComboBox* elementStyle_ = nullptr;
    QSpinBox* elementWidth_ = nullptr;
    QComboBox* title_ = nullptr;
    // Recently used texts of the chart title, the X and the Y title.
    std::array<std::unique_ptr<t_extstringlist>, 3> histories_;
    void remember(int which, QComboBox* box);
    QCheckBox* yVertical_ = nullptr;
    std::array<QPushButton*, 3> fontButtons_ = {};
    int currentPage_ = 0;
    bool loading_ = false;
};
