#include "controls/grafikparameterdialog.h"

#include "base/numbertext.h"
#include "charts/grafik.h"
#include "controls/grafikpanel.h"
#include "controls/penboxes.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/qtcanvas.h"
#include "platform/qt/textcodec.h"
#include "settings/extstringlist.h"
#include "settings/reginifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using platform::qt::fromQString;
using platform::qt::toQString;

constexpr int kHistoryEntries = 20;
const char* const kXPositions[5] = {"left bottom", "right bottom", "centred bottom",
                                    "right at the axis", "half right bottom"};
const char* const kYPositions[5] = {"left top", "left bottom", "centred left", "top at the axis",
                                    "top inside left"};

QSpinBox* spin(QWidget* parent, int low, int high, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

bool readNumber(QLineEdit* field, double& value) {
    bool valid = false;
    const double v = ParseNumber(fromQString(field->text()), 0.0, &valid);
    if (!valid) {
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = v;
    return true;
}

} // namespace

T_2dgrafik_parameterdialog::T_2dgrafik_parameterdialog(t_2dgrafikpanel& panel, QWidget* parent,
                                                       const std::string& historyFile)
    : QDialog(parent), panel_(panel), chart_(panel.Chart()),
      original_(std::make_unique<t_2dgrafik>()) {
    const char* const historyNames[3] = {"History_2D-Grafik-Titel", "History_2D-Grafik-Titel-X",
                                         "History_2D-Grafik-Titel-Y"};
    for (size_t i = 0; i < histories_.size(); ++i)
        histories_[i] = std::make_unique<t_extstringlist>(
            1, t_extstringlist::kRemoveOldest, kHistoryEntries, "", historyFile,
            historyFile.empty() ? std::string() : HistorySection(historyNames[i]));
    setObjectName(QStringLiteral("T_2dgrafik_parameterdialog"));
    setWindowTitle(QStringLiteral("Graphics - parameter"));
    setModal(false);
    original_->Assign(chart_);

    pages_ = new QTabWidget(this);
    pages_->addTab(scalingPage(), QStringLiteral("Scaling"));
    pages_->addTab(axesPage(), QStringLiteral("Axes"));
    pages_->addTab(gridPage(), QStringLiteral("Grid"));
    pages_->addTab(representationPage(), QStringLiteral("Representation"));
    pages_->addTab(labelingPage(), QStringLiteral("Labeling"));

    auto* buttons = new QDialogButtonBox(this);
    QString taken;
    auto button = [&](const char* caption, QDialogButtonBox::ButtonRole role) {
        return buttons->addButton(platform::qt::WithMnemonic(QString::fromLatin1(caption), taken),
                                  role);
    };
    QPushButton* accept = button("Accept", QDialogButtonBox::ApplyRole);
    QPushButton* reset = button("Reset", QDialogButtonBox::ResetRole);
    QPushButton* close = button("Close", QDialogButtonBox::RejectRole);
    accept->setObjectName(QStringLiteral("Accept"));
    reset->setObjectName(QStringLiteral("Reset"));
    close->setObjectName(QStringLiteral("Close"));
    // Enter takes what was typed and the dialog stays for the next value; Escape is Close
    // (QDialog's reject), which keeps what was taken.
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, [this] { ApplyPage(pages_->currentIndex()); });
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);

    LoadPages();
    pages_->setCurrentIndex(std::clamp(panel.lastPage, 0, pages_->count() - 1));
    currentPage_ = pages_->currentIndex();
    // Leaving a page applies it.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        ApplyPage(currentPage_);
        currentPage_ = page;
        panel_.lastPage = page;
    });
}

T_2dgrafik_parameterdialog::~T_2dgrafik_parameterdialog() = default;

QWidget* T_2dgrafik_parameterdialog::scalingPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    for (int axis : {0, 1}) {
        auto* group = new QGroupBox(axis == 0 ? QStringLiteral("Scaling of the x-axis:")
                                              : QStringLiteral("Scaling of the y-axis:"),
                                    page);
        auto* row = new QHBoxLayout(group);
        AxisFields& f = axes_[axis];
        f.pixels = new QScrollBar(Qt::Horizontal, group);
        f.pixels->setObjectName(axis == 0 ? QStringLiteral("ScaleX") : QStringLiteral("ScaleY"));
        row->addWidget(f.pixels, 1);
        for (bool forwards : {false, true}) {
            auto* step = new QToolButton(group);
            step->setText(QString::fromUtf8(forwards ? "\u25B6" : "\u25C0"));
            row->addWidget(step);
            connect(step, &QToolButton::clicked, this, [this, axis, forwards] {
                chart_.Axis(axis).ShiftOneStep(forwards);
                changed();
            });
        }
        auto* optimise = new QPushButton(
            axis == 0 ? QStringLiteral("Optimize X") : QStringLiteral("Optimize Y"), group);
        row->addWidget(optimise);
        connect(optimise, &QPushButton::clicked, this, [this, axis] {
            chart_.ScaleCommand(t_2dgrafik::OptimizeScale, axis == 0, axis == 1);
            LoadPages();
            changed();
        });
        connect(f.pixels, &QScrollBar::valueChanged, this, [this, axis](int value) {
            if (loading_) return;
            chart_.Axis(axis).SetIntParam(t_2dgrafikachse::PixelsPerDivision, value);
            changed();
        });
        layout->addWidget(group);
    }
    bars_ = new QCheckBox(QStringLiteral("Show the scaling bars in the graphics"), page);
    keyboard_ = new QCheckBox(QStringLiteral("Activate the scaling by keyboard"), page);
    layout->addWidget(bars_);
    layout->addWidget(keyboard_);
    layout->addStretch();
    connect(bars_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_) return;
        panel_.SetScalingBarsVisible(on);
        changed();
    });
    connect(keyboard_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_) return;
        chart_.SetFlag(t_2dgrafikdaten::KeyboardScalingBit, on);
        changed();
    });
    return page;
}

QWidget* T_2dgrafik_parameterdialog::axesPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    for (int axis : {0, 1}) {
        const QString unit = toQString(chart_.Axis(axis).unit);
        auto* group = new QGroupBox(
            (axis == 0 ? QStringLiteral("x-axis [%1]") : QStringLiteral("y-axis [%1]")).arg(unit),
            page);
        auto* form = new QFormLayout(group);
        AxisFields& f = axes_[axis];
        const char* prefix = axis == 0 ? "X_" : "Y_";
        f.origin = new QLineEdit(group);
        f.origin->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("NullPos"));
        f.step = new QLineEdit(group);
        f.step->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("IVSize"));
        f.divisions = spin(group, 1, 20, axis == 0 ? "X_IVCount" : "Y_IVCount");
        f.decimals = spin(group, 0, 4, axis == 0 ? "X_Decimals" : "Y_Decimals");
        f.shift = spin(group, -10, 10, axis == 0 ? "X_AxisDistance" : "Y_AxisDistance");
        form->addRow(QStringLiteral(" Origin:"), f.origin);
        form->addRow(QStringLiteral(" Value/interval:"), f.step);
        form->addRow(QStringLiteral(" Intervals/unit:"), f.divisions);
        form->addRow(QStringLiteral(" No. of decimals:"), f.decimals);
        form->addRow(QStringLiteral(" Rel. position [pixel]:"), f.shift);
        f.form = form;
        layout->addWidget(group);
    }
    return page;
}

QWidget* T_2dgrafik_parameterdialog::gridPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* show = new QGroupBox(QStringLiteral(" Representation: "), page);
    auto* showLayout = new QVBoxLayout(show);
    const char* shows[4] = {"Show the grid raster lines", "Show intersections as points",
                            "Show intersections as crosses", "Hide the grid"};
    for (int i = 0; i < 4; ++i) {
        gridShow_[i] = new QRadioButton(QString::fromLatin1(shows[i]), show);
        showLayout->addWidget(gridShow_[i]);
    }
    layout->addWidget(show);
    auto* pen = new QFormLayout;
    gridColour_ = NewColourBox(page);
    gridStyle_ = NewLineStyleBox(page);
    gridWidth_ = spin(page, 1, 5, "GridWidth");
    pen->addRow(QStringLiteral(" Line color:"), gridColour_);
    pen->addRow(QStringLiteral(" Line style:"), gridStyle_);
    pen->addRow(QStringLiteral(" Line thickness:"), gridWidth_);
    layout->addLayout(pen);
    for (int axis : {0, 1}) {
        auto* group =
            new QGroupBox(axis == 0 ? QStringLiteral(" Vertical grid raster distance: ")
                                    : QStringLiteral(" Horizontal grid raster distance: "),
                          page);
        auto* g = new QVBoxLayout(group);
        const QString letter = axis == 0 ? QStringLiteral("x") : QStringLiteral("y");
        AxisFields& f = axes_[axis];
        f.distanceMode[0] = new QRadioButton(
            QStringLiteral("Distance = %1-axis interval size ").arg(letter), group);
        f.distanceMode[1] =
            new QRadioButton(QStringLiteral("Distance = %1-axis unit size").arg(letter), group);
        f.distanceMode[2] = new QRadioButton(QStringLiteral("Other distance:"), group);
        f.distance = new QLineEdit(group);
        for (QRadioButton* b : f.distanceMode)
            g->addWidget(b);
        g->addWidget(f.distance);
        layout->addWidget(group);
    }
    return page;
}

QWidget* T_2dgrafik_parameterdialog::representationPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    elements_ = new QListWidget(page);
    elements_->addItem(toQString(chart_.crossHairs.name));
    elements_->addItem(toQString(chart_.border.name));
    layout->addWidget(elements_);
    auto* form = new QFormLayout;
    elementShown_ = new QCheckBox(QStringLiteral(" Show the element"), page);
    elementColour_ = NewColourBox(page);
    elementStyle_ = NewLineStyleBox(page);
    elementWidth_ = spin(page, 1, 5, "ElementWidth");
    form->addRow(elementShown_);
    form->addRow(QStringLiteral(" Line color:"), elementColour_);
    form->addRow(QStringLiteral(" Line style:"), elementStyle_);
    form->addRow(QStringLiteral(" Line thickness:"), elementWidth_);
    layout->addLayout(form);
    connect(elements_, &QListWidget::currentRowChanged, this, [this] { loadElement(); });
    connect(elementShown_, &QCheckBox::toggled, this, [this] { applyElement(); });
    connect(elementColour_, &QComboBox::currentIndexChanged, this, [this] { applyElement(); });
    connect(elementStyle_, &QComboBox::currentIndexChanged, this, [this] { applyElement(); });
    connect(elementWidth_, &QSpinBox::valueChanged, this, [this] { applyElement(); });
    return page;
}

QWidget* T_2dgrafik_parameterdialog::labelingPage() {
    auto* tabs = new QTabWidget;
    auto* caption = new QWidget;
    auto* c = new QFormLayout(caption);
    title_ = new QComboBox(caption);
    title_->setEditable(true);
    title_->setObjectName(QStringLiteral("Gr_Text"));
    c->addRow(QStringLiteral("Title:"), title_);
    const char* const fontButtonNames[3] = {"Gr_Font", "X_Font", "Y_Font"};
    for (int target : {TitleFont, XAxisFont, YAxisFont}) {
        auto* button = new QPushButton(QStringLiteral("Change font"));
        button->setObjectName(QString::fromLatin1(fontButtonNames[target]));
        connect(button, &QPushButton::clicked, this, [this, target] { chooseFont(target); });
        fontButtons_[static_cast<size_t>(target)] = button;
    }
    c->addRow(fontButtons_[TitleFont]);
    tabs->addTab(caption, QStringLiteral("Caption"));
    for (int axis : {0, 1}) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        AxisFields& f = axes_[axis];
        f.title = new QComboBox(page);
        f.title->setEditable(true);
        f.title->setObjectName(axis == 0 ? QStringLiteral("X_Caption")
                                         : QStringLiteral("Y_Caption"));
        f.position = new QComboBox(page);
        for (const char* p : axis == 0 ? kXPositions : kYPositions)
            f.position->addItem(QString::fromLatin1(p));
        form->addRow(QStringLiteral("Text:"), f.title);
        form->addRow(QStringLiteral(" Position: "), f.position);
        if (axis == 1) {
            yVertical_ = new QCheckBox(QStringLiteral("Show the text vertically"), page);
            form->addRow(yVertical_);
        }
        form->addRow(fontButtons_[static_cast<size_t>(axis == 0 ? XAxisFont : YAxisFont)]);
        tabs->addTab(page, axis == 0 ? QStringLiteral("x-axis") : QStringLiteral("y-axis"));
    }
    return tabs;
}

void T_2dgrafik_parameterdialog::LoadPages() {
    loading_ = true;
    for (int axis : {0, 1}) {
        const t_2dgrafikachse& a = chart_.Axis(axis);
        AxisFields& f = axes_[axis];
        f.pixels->setRange(a.GetIntParam(t_2dgrafikachse::LowestPixels),
                           std::max(a.GetIntParam(t_2dgrafikachse::LowestPixels),
                                    a.GetIntParam(t_2dgrafikachse::HighestPixels)));
        f.pixels->setValue(a.GetIntParam(t_2dgrafikachse::PixelsPerDivision));
        f.origin->setText(toQString(FormatNumber(kAutomaticDecimals, a.OriginValue())));
        f.step->setText(toQString(FormatNumber(kAutomaticDecimals, a.StepValue())));
        f.divisions->setValue(a.GetIntParam(t_grafikachse::DivisionsPerLabel));
        f.decimals->setValue(std::max(0, a.GetIntParam(t_grafikachse::LabelDecimals)));
        f.shift->setValue(a.GetIntParam(t_2dgrafikachse::AxisShift));
        f.title->setEditText(toQString(a.name));
        f.position->setCurrentIndex(a.GetIntParam(t_grafikachse::TitlePosition));
        const int mode = chart_.grid.DistanceMode(axis);
        f.distanceMode[std::clamp(mode, 0, 2)]->setChecked(true);
        f.distance->setText(
            toQString(FormatNumber(kAutomaticDecimals, chart_.grid.Distance(2 + axis))));
    }
    bars_->setChecked(chart_.IsFlag(t_2dgrafikdaten::ScalingBarsBit));
    keyboard_->setChecked(chart_.IsFlag(t_2dgrafikdaten::KeyboardScalingBit));
    const int show = chart_.grid.IsVisible() ? std::clamp(chart_.grid.DistanceMode(2), 0, 2) : 3;
    gridShow_[show]->setChecked(true);
    SelectColour(gridColour_, chart_.grid.GetStyle(2));
    gridStyle_->setCurrentIndex(std::clamp(chart_.grid.GetStyle(0), 0, 4));
    gridWidth_->setValue(std::max(1, chart_.grid.GetStyle(1)));
    QComboBox* boxes[3] = {title_, axes_[0].title, axes_[1].title};
    for (size_t i = 0; i < histories_.size(); ++i) {
        const QString current = boxes[i]->currentText();
        boxes[i]->clear();
        for (const std::string& text : histories_[i]->Texts())
            boxes[i]->addItem(toQString(text));
        boxes[i]->setEditText(current);
    }
    title_->setEditText(toQString(chart_.title));
    axes_[0].title->setEditText(toQString(chart_.xAxis.name));
    axes_[1].title->setEditText(toQString(chart_.yAxis.name));
    yVertical_->setChecked(chart_.yAxis.GetSwitch(t_grafikachse::VerticalTitleSwitch));
    for (QPushButton* button : fontButtons_)
        button->setVisible(panel_.allowFontChanges);
    if (elements_->currentRow() < 0) elements_->setCurrentRow(0);
    loading_ = false;
    loadElement();
}

void T_2dgrafik_parameterdialog::loadElement() {
    const t_drawobject& element = elements_->currentRow() == 1 ? chart_.border : chart_.crossHairs;
    const bool was = loading_;
    loading_ = true;
    elementShown_->setChecked(element.IsVisible());
    SelectColour(elementColour_, element.GetStyle(2));
    elementStyle_->setCurrentIndex(std::clamp(element.GetStyle(0), 0, 4));
    elementWidth_->setValue(std::max(1, element.GetStyle(1)));
    loading_ = was;
}

void T_2dgrafik_parameterdialog::applyElement() {
    if (loading_) return;
    t_drawobject& element = elements_->currentRow() == 1 ? chart_.border : chart_.crossHairs;
    element.SetLine(elementStyle_->currentIndex(), elementWidth_->value(),
                    elementColour_->currentData().toInt(), elementShown_->isChecked());
    changed();
}

bool T_2dgrafik_parameterdialog::ApplyPage(int page) {
    if (page == AxesPage) {
        for (int axis : {0, 1}) {
            AxisFields& f = axes_[axis];
            t_2dgrafikachse& a = chart_.Axis(axis);
            double origin = 0, step = 0;
            if (!readNumber(f.origin, origin) || !readNumber(f.step, step)) return false;
            if (std::abs(step) < a.GetRealParam(t_grafikachse::SmallestStep)) {
                f.step->setFocus();
                return false;
            }
            a.SetFlag(t_drawobject::ScaleChangedBit, false);
            a.SetScale(f.divisions->value(), f.decimals->value(), true, step, origin);
            a.SetIntParam(t_2dgrafikachse::AxisShift, f.shift->value());
            a.UpdatePixelLimits();
        }
    } else if (page == GridPage) {
        int show = 0;
        for (int i = 0; i < 4; ++i)
            if (gridShow_[i]->isChecked()) show = i;
        chart_.SetGrid(gridStyle_->currentIndex(), gridWidth_->value(), show == 3 ? 0 : show,
                       chart_.grid.DistanceMode(1), chart_.grid.DistanceMode(0), show != 3,
                       gridColour_->currentData().toInt());
        for (int axis : {0, 1}) {
            AxisFields& f = axes_[axis];
            int mode = 0;
            for (int m = 0; m < 3; ++m)
                if (f.distanceMode[m]->isChecked()) mode = m;
            if (mode == 2) {
                double distance = 0;
                if (!readNumber(f.distance, distance) || distance < 0.001) {
                    f.distance->setFocus();
                    return false;
                }
                chart_.grid.SetDistance(axis, distance);
            }
            chart_.grid.SetDistanceMode(axis, mode);
        }
    } else if (page == LabelingPage) {
        chart_.SetTexts(t_2dgrafikdaten::ChartTitle, fromQString(title_->currentText()));
        remember(0, title_);
        for (int axis : {0, 1}) {
            AxisFields& f = axes_[axis];
            chart_.SetTexts(axis == 0 ? t_2dgrafikdaten::XName : t_2dgrafikdaten::YName,
                            fromQString(f.title->currentText()));
            remember(1 + axis, f.title);
            chart_.Axis(axis).SetIntParam(t_grafikachse::TitlePosition, f.position->currentIndex());
        }
        chart_.yAxis.SetSwitch(t_grafikachse::VerticalTitleSwitch, yVertical_->isChecked());
    }
    changed();
    return true;
}

const t_font& T_2dgrafik_parameterdialog::chartFont(int target) const {
    if (target == TitleFont) return chart_.titleFont;
    // Axes are made with a font; an axis without one shows the chart's default text font.
    static const t_font kNone;
    const t_font* font = chart_.Axis(target == XAxisFont ? 0 : 1).Font();
    return font ? *font : kNone;
}

void T_2dgrafik_parameterdialog::chooseFont(int target) {
    const t_font& current = chartFont(target);
    QFont initial(platform::qt::familyOf(current.name));
    initial.setPointSize(std::max(1, current.size));
    initial.setBold((current.style & t_font::Bold) != 0);
    initial.setItalic((current.style & t_font::Italic) != 0);
    initial.setUnderline((current.style & t_font::Underline) != 0);
    initial.setStrikeOut((current.style & t_font::StrikeOut) != 0);
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, this, QStringLiteral("Font"));
    if (chosen) ApplyFont(target, font);
}

void T_2dgrafik_parameterdialog::ApplyFont(int target, const QFont& font) {
    if (target < TitleFont || target > YAxisFont) return;
    t_font result = chartFont(target);
    if (font.family() != platform::qt::familyOf(result.name))
        result.name = fromQString(font.family());
    // Charts lay out text at 96 pixels per inch (see QtCanvas).
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    if (points > 0) {
        result.size = std::max(1, static_cast<int>(std::lround(points)));
        result.height = std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0)));
    }
    result.style = (font.bold() ? t_font::Bold : 0) | (font.italic() ? t_font::Italic : 0) |
                   (font.underline() ? t_font::Underline : 0) |
                   (font.strikeOut() ? t_font::StrikeOut : 0);
    if (target == TitleFont)
        chart_.titleFont = result;
    else
        chart_.Axis(target == XAxisFont ? 0 : 1).SetFont(result);
    changed();
}

void T_2dgrafik_parameterdialog::remember(int which, QComboBox* box) {
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) return;
    histories_[static_cast<size_t>(which)]->Add(fromQString(text));
    if (box->findText(text) < 0) box->insertItem(0, text);
}

void T_2dgrafik_parameterdialog::Reset() {
    chart_.Assign(*original_);
    panel_.SetScalingBarsVisible(chart_.IsFlag(t_2dgrafikdaten::ScalingBarsBit));
    LoadPages();
    changed();
}

void T_2dgrafik_parameterdialog::changed() {
    if (panel_.scaleReceiver) panel_.scaleReceiver(panel_);
    panel_.Relayout();
}

void T_2dgrafik_parameterdialog::HideUnusedControls(bool representation, bool scalingBars,
                                                    bool axisShift) {
    pages_->setTabVisible(RepresentationPage, !representation);
    bars_->setVisible(!scalingBars);
    for (AxisFields& f : axes_)
        if (f.form) f.form->setRowVisible(f.shift, !axisShift);
}
