#include "app/documents/filerptparamwindow.h"

#include "base/messagetext.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using platform::qt::toQString;

namespace {
constexpr int kCaptionText = 250, kVisibleText = 251, kTableText = 252, kUnitText = 107;
constexpr int kColumnsCaption = 8127;
constexpr int kMinimumFont = 6, kMaximumFont = 20, kMinimumColumns = 4, kMaximumColumns = 100;

QString item(int number, int index) {
    return toQString(LoadText(number, index));
}
} // namespace

T_kiv_filerptparamwindow::T_kiv_filerptparamwindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("T_kiv_filerptparamwindow"));
    setWindowTitle(item(kCaptionText, 1));
    auto* layout = new QVBoxLayout(this);

    visible_ = new QGroupBox(item(kCaptionText, 3).trimmed(), this);
    visible_->setObjectName(QStringLiteral("GBVisible"));
    layout->addWidget(visible_);
    auto* grid = new QGridLayout(visible_);
    auto font = [this](const char* name) {
        auto* field = new T_LongEdit(visible_);
        field->setObjectName(QString::fromLatin1(name));
        field->SetRange(8, kMinimumFont, 1, kMaximumFont);
        field->setMaximumWidth(70);
        connect(field, &T_CountEdit::valueChanged, this, [this] { changed(); });
        return field;
    };
    auto withFont = [this, grid](QCheckBox* check, T_LongEdit* field, int row) {
        grid->addWidget(check, row, 0);
        grid->addWidget(new QLabel(item(kVisibleText, 2), visible_), row, 1);
        grid->addWidget(field, row, 2);
    };
    text_ = box("CBReportText", kVisibleText, 1);
    textFont_ = font("SETextFont");
    withFont(text_, textFont_, 0);
    x_ = box("CBEvaluationX", kVisibleText, 3);
    grid->addWidget(x_, 1, 0, 1, 3);
    y_ = box("CBEvaluationY", kVisibleText, 4);
    grid->addWidget(y_, 2, 0, 1, 3);
    graphics_ = box("CBGraphics", kVisibleText, 5);
    grid->addWidget(graphics_, 3, 0, 1, 3);
    legend_ = box("CBLegend", kVisibleText, 6);
    grid->addWidget(legend_, 4, 0, 1, 3);
    legend_->setContentsMargins(20, 0, 0, 0);
    table_ = box("CBTable", kVisibleText, 7);
    tableFont_ = font("SETableFont");
    withFont(table_, tableFont_, 5);

    // The table's own choices, indented under it.
    auto* tableBox = new QVBoxLayout;
    tableBox->setContentsMargins(20, 0, 0, 0);
    grid->addLayout(tableBox, 6, 0, 1, 3);
    real_ = box("CBRealValues", kTableText, 1);
    differences_ = box("CBDifferences", kTableText, 2);
    showUnit_ = box("CBShowUnit", kTableText, 3);
    for (QCheckBox* b : {real_, differences_, showUnit_})
        tableBox->addWidget(b);
    unitBox_ = new QGroupBox(item(kTableText, 4).trimmed(), visible_);
    unitBox_->setObjectName(QStringLiteral("RGUnit"));
    auto* units = new QHBoxLayout(unitBox_);
    unit_ = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* radio = new QRadioButton(item(kUnitText, i + 1), unitBox_);
        radio->setObjectName(i == 0 ? QStringLiteral("RBSeconds") : QStringLiteral("RBDegrees"));
        unit_->addButton(radio, i);
        units->addWidget(radio);
    }
    connect(unit_, &QButtonGroup::idClicked, this, [this] { changed(); });
    tableBox->addWidget(unitBox_);
    auto* columnsRow = new QHBoxLayout;
    columnsRow->addWidget(new QLabel(item(kColumnsCaption, 0), visible_));
    columns_ = new T_LongEdit(visible_);
    columns_->setObjectName(QStringLiteral("SEColumns"));
    columns_->SetRange(16, kMinimumColumns, 1, kMaximumColumns);
    columns_->setMaximumWidth(70);
    connect(columns_, &T_CountEdit::valueChanged, this, [this] { changed(); });
    columnsRow->addWidget(columns_);
    columnsRow->addStretch(1);
    tableBox->addLayout(columnsRow);

    default_ = new QCheckBox(item(kCaptionText, 2), this);
    default_->setObjectName(QStringLiteral("CBDefault"));
    connect(default_, &QCheckBox::toggled, this, [this] { changed(); });
    layout->addWidget(default_);
    layout->addStretch(1);
}

QCheckBox* T_kiv_filerptparamwindow::box(const char* name, int text, int index) {
    auto* check = new QCheckBox(item(text, index), visible_);
    check->setObjectName(QString::fromLatin1(name));
    connect(check, &QCheckBox::toggled, this, [this] { changed(); });
    return check;
}

void T_kiv_filerptparamwindow::ShowFor(t_kivdaten& record, const Values& values) {
    record_ = &record;
    values_ = values;
    filling_ = true;
    default_->setChecked(record.Flag(t_kivdaten::SaveAsDefault));
    text_->setChecked(record.Flag(t_kivdaten::ShowText));
    x_->setChecked(record.Flag(t_kivdaten::ShowX));
    y_->setChecked(record.Flag(t_kivdaten::ShowY));
    graphics_->setChecked(record.Flag(t_kivdaten::ShowGraphics));
    legend_->setChecked(record.Flag(t_kivdaten::ShowLegend));
    table_->setChecked(record.Flag(t_kivdaten::ShowTable));
    real_->setChecked(record.Flag(t_kivdaten::TableRealValues));
    differences_->setChecked(record.Flag(t_kivdaten::TableDifferences));
    showUnit_->setChecked(record.Flag(t_kivdaten::ShowUnit));
    unit_->button(record.Flag(t_kivdaten::UnitDegrees) ? 1 : 0)->setChecked(true);
    textFont_->SetValue(values.textFont);
    tableFont_->SetValue(values.tableFont);
    columns_->SetValue(values.columns);
    filling_ = false;
    applyEnabling();
}

void T_kiv_filerptparamwindow::applyEnabling() {
    const bool hasX = record_ && record_->Channel(t_kivdaten::ChannelNumber::X)->active;
    const bool hasY = record_ && record_->Channel(t_kivdaten::ChannelNumber::Y)->active;
    textFont_->setEnabled(text_->isChecked());
    x_->setEnabled(hasX);
    y_->setEnabled(hasY);
    // A box that cannot be changed counts as what it shows only when its channel exists.
    const bool evaluation = (hasX && x_->isChecked()) || (hasY && y_->isChecked());
    graphics_->setEnabled(evaluation);
    table_->setEnabled(evaluation);
    legend_->setEnabled(evaluation && graphics_->isChecked());
    const bool table = evaluation && table_->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{real_, differences_, showUnit_, unitBox_,
                                                      tableFont_, columns_})
        w->setEnabled(table);
}

void T_kiv_filerptparamwindow::changed() {
    if (filling_) return;
    applyEnabling();
    ReadBack();
}

void T_kiv_filerptparamwindow::ReadBack() {
    if (!record_) return;
    t_kivdaten& r = *record_;
    r.SetFlag(t_kivdaten::ShowText, text_->isChecked());
    if (x_->isEnabled()) r.SetFlag(t_kivdaten::ShowX, x_->isChecked());
    if (y_->isEnabled()) r.SetFlag(t_kivdaten::ShowY, y_->isChecked());
    if (graphics_->isEnabled()) r.SetFlag(t_kivdaten::ShowGraphics, graphics_->isChecked());
    if (legend_->isEnabled()) r.SetFlag(t_kivdaten::ShowLegend, legend_->isChecked());
    if (table_->isEnabled()) {
        r.SetFlag(t_kivdaten::ShowTable, table_->isChecked());
        r.SetFlag(t_kivdaten::TableRealValues, real_->isChecked());
        r.SetFlag(t_kivdaten::TableDifferences, differences_->isChecked());
        r.SetFlag(t_kivdaten::ShowUnit, showUnit_->isChecked());
        r.SetFlag(t_kivdaten::UnitDegrees, unit_->checkedId() == 1);
    }
    r.SetFlag(t_kivdaten::SaveAsDefault, default_->isChecked());
    values_.textFont = textFont_->GetValue();
    values_.tableFont = tableFont_->GetValue();
    values_.columns = columns_->GetValue();
    if (onReadBack) onReadBack(values_);
}
