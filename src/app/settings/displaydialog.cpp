#include "app/settings/displaydialog.h"

#include "base/messagetext.h"
#include "controls/numericedit.h"
#include "platform/qt/textcodec.h"
#include "settings/elcglobalobject.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

using platform::qt::toQString;

namespace {

// The settings keep a colour with red in the lowest byte and blue in the third.
QColor toQColor(int stored) {
    return QColor(stored & 0xff, (stored >> 8) & 0xff, (stored >> 16) & 0xff);
}
int fromQColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

T_LongEdit* longField(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* field = new T_LongEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->SetRange(minimum, minimum, 1, maximum);
    field->setMinimumWidth(70);
    return field;
}

} // namespace

T_kiv_parameterdialog4::T_kiv_parameterdialog4(t_elcglobalobject& settings, QWidget* parent)
    : T_nuv_globaldialog1(parent), target_(settings), working_(CopyOfSettings(settings)),
      settings_(*working_) {
    setObjectName(QStringLiteral("T_kiv_parameterdialog4"));
    setWindowTitle(QStringLiteral("Settings of the measured value display"));
    buildDisplayPage(AddPage(QStringLiteral("Measured value display"),
                             QStringLiteral("Units and decimals of the shown values.")));
    buildColourPage(AddPage(QStringLiteral("Colours"),
                            QStringLiteral("Colours of the value and the position display.")));
    buildProcessPage(AddPage(QStringLiteral("Measurement process"),
                             QStringLiteral("Waiting times and the measurement flow control.")));
    buildWindowPage(AddPage(QStringLiteral("Status window"),
                            QStringLiteral("What the status window shows besides the values.")));
}

void T_kiv_parameterdialog4::buildDisplayPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* channels = new QGroupBox(QStringLiteral("Data channels"), page);
    auto* grid = new QGridLayout(channels);
    grid->addWidget(new QLabel(QStringLiteral("Unit"), channels), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Decimals"), channels), 0, 2);
    static const char* const kUnits[kUnitCount] = {"SEC", "\u00b5RAD",   "MRAD",
                                                   "DEG", "DEG MIN SEC", "MIN SEC"};
    static const char* const kChannel[3] = {"X", "Y", "Z"};
    for (size_t c = 0; c < 3; ++c) {
        const int row = static_cast<int>(c) + 1;
        grid->addWidget(new QLabel(QString::fromLatin1(kChannel[c]) + QLatin1Char(':'), channels),
                        row, 0);
        units_[c] = new QComboBox(channels);
        units_[c]->setObjectName(QStringLiteral("Unit") + QString::fromLatin1(kChannel[c]));
        for (const char* unit : kUnits)
            units_[c]->addItem(QString::fromUtf8(unit));
        grid->addWidget(units_[c], row, 1);
        decimals_[c] = longField(channels, (std::string("Decimals") + kChannel[c]).c_str(), 0,
                                 kMaxChannelDecimals);
        grid->addWidget(decimals_[c], row, 2);
    }
    grid->setColumnStretch(3, 1);
    layout->addWidget(channels);

    auto* position = new QGroupBox(QStringLiteral("Measuring position"), page);
    auto* form = new QFormLayout(position);
    positionDecimals_ = longField(position, "PositionDecimals", 0, kMaxPositionDecimals);
    positionUnit_ = checkBox(position, "PositionUnit", QStringLiteral("Show the unit"));
    form->addRow(QStringLiteral("Decimals:"), positionDecimals_);
    form->addRow(positionUnit_);
    layout->addWidget(position);
    layout->addStretch(1);
}

void T_kiv_parameterdialog4::buildColourPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    static const char* const kNames[ColourCount] = {"ValueText", "ValueBackground", "PositionText",
                                                    "PositionBackground"};
    const char* const groups[2] = {"Measured value display", "Position display"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new QGroupBox(QString::fromLatin1(groups[g]), page);
        auto* form = new QFormLayout(group);
        for (int k = 0; k < 2; ++k) {
            const auto which = static_cast<Colour>(2 * g + k);
            auto* button = new QPushButton(group);
            button->setObjectName(QString::fromLatin1(kNames[which]));
            button->setMinimumWidth(90);
            connect(button, &QPushButton::clicked, this, [this, which] { chooseColour(which); });
            colourButtons_[which] = button;
            form->addRow(k == 0 ? QStringLiteral("Text:") : QStringLiteral("Background:"), button);
        }
        layout->addWidget(group);
    }
    layout->addStretch(1);
}

void T_kiv_parameterdialog4::buildProcessPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* waits = new QGroupBox(QStringLiteral("Waiting times (s)"), page);
    auto* form = new QFormLayout(waits);
    auto waitField = [&](const char* name, size_t which) {
        const auto& param = settings_.waitingTimes[which];
        auto* field = new T_FloatEdit(waits);
        field->setObjectName(QString::fromLatin1(name));
        field->SetRange(1, param.Maximum(), param.Minimum(), param.Minimum());
        field->setMinimumWidth(90);
        return field;
    };
    firstWait_ = waitField("WaitFirst", 0);
    nextWait_ = waitField("WaitNext", 1);
    form->addRow(QStringLiteral("Before the first value:"), firstWait_);
    form->addRow(QStringLiteral("Between values:"), nextWait_);
    layout->addWidget(waits);
    flowOn_ = checkBox(page, "FlowControlOn", toQString(LoadText(489, 2)).trimmed());
    fullyAutomatic_ = checkBox(page, "FullyAutomatic", toQString(LoadText(489, 3)).trimmed());
    startAfterInterrupt_ = checkBox(page, "StartAfterInterrupt",
                                    QStringLiteral("Start after the first signal interruption"));
    for (QCheckBox* box : {flowOn_, fullyAutomatic_, startAfterInterrupt_}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, box] { OnControlChange(box); });
    }
    layout->addStretch(1);
}

void T_kiv_parameterdialog4::buildWindowPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    showTables_ =
        checkBox(page, "ShowTables", QStringLiteral("Show the measured value table and chart"));
    realValues_ = checkBox(page, "RealValues", QStringLiteral("Show the real measured values"));
    averages_ = checkBox(page, "Averages", QStringLiteral("Show the averages"));
    for (QCheckBox* box : {showTables_, realValues_, averages_})
        layout->addWidget(box);
    layout->addStretch(1);
}

void T_kiv_parameterdialog4::setColour(Colour which, int value) {
    colours_[which] = value & 0xffffff;
    const QColor colour = toQColor(colours_[which]);
    colourButtons_[which]->setText(colour.name());
    colourButtons_[which]->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                             .arg(colour.name(), colour.lightness() < 128
                                                                     ? QStringLiteral("white")
                                                                     : QStringLiteral("black")));
}

void T_kiv_parameterdialog4::chooseColour(Colour which) {
    const QColor chosen = QColorDialog::getColor(toQColor(colours_[which]), this);
    if (chosen.isValid()) setColour(which, fromQColor(chosen));
}

void T_kiv_parameterdialog4::loadAll() {
    for (size_t c = 0; c < 3; ++c) {
        units_[c]->setCurrentIndex(std::clamp(settings_.displayUnits[c], 0, kUnitCount - 1));
        decimals_[c]->SetStoredValue(settings_.displayDecimals[c + 1]);
    }
    positionDecimals_->SetStoredValue(settings_.displayDecimals[0]);
    positionUnit_->setChecked(settings_.Flag(GlobalFlag::ShowPositionUnit));
    for (int k = 0; k < ColourCount; ++k)
        setColour(static_cast<Colour>(k), settings_.displayColors[static_cast<size_t>(k)]);
    firstWait_->SetStoredValue(settings_.waitingTimes[0].Value());
    nextWait_->SetStoredValue(settings_.waitingTimes[1].Value());
    flowOn_->setChecked(settings_.Flag2(GlobalFlag2::FlowControlOn));
    fullyAutomatic_->setChecked(settings_.Flag2(GlobalFlag2::FullyAutomatic));
    startAfterInterrupt_->setChecked(settings_.Flag2(GlobalFlag2::StartAfterInterrupt));
    showTables_->setChecked(settings_.Flag2(GlobalFlag2::StatusTables));
    realValues_->setChecked(settings_.Flag2(GlobalFlag2::ChartRealValues));
    averages_->setChecked(settings_.Flag2(GlobalFlag2::ChartAverages));
    updateEnabling();
}

void T_kiv_parameterdialog4::LoadPage(int mode) {
    if (mode == LoadOpening) loadAll();
    T_nuv_globaldialog1::LoadPage(mode);
}

void T_kiv_parameterdialog4::OnControlChange(QObject* control) {
    if (control == flowOn_ || control == fullyAutomatic_) updateEnabling();
    T_nuv_globaldialog1::OnControlChange(control);
}

void T_kiv_parameterdialog4::Apply() {
    target_.Assign(settings_);
}

void T_kiv_parameterdialog4::updateEnabling() {
    // The automatic starts only mean something with the flow control on; their ticks stay.
    fullyAutomatic_->setEnabled(flowOn_->isChecked());
    startAfterInterrupt_->setEnabled(flowOn_->isChecked() && fullyAutomatic_->isChecked());
}

bool T_kiv_parameterdialog4::StorePage(int mode) {
    bool stored = true;
    switch (ActivePage()) {
    case DisplayPage:
        stored = storeDisplay();
        break;
    case ColourPage:
        for (size_t k = 0; k < ColourCount; ++k)
            settings_.displayColors[k] = colours_[k];
        break;
    case ProcessPage:
        stored = storeProcess();
        break;
    case WindowPage:
        settings_.SetFlag2(GlobalFlag2::StatusTables, showTables_->isChecked());
        settings_.SetFlag2(GlobalFlag2::ChartRealValues, realValues_->isChecked());
        settings_.SetFlag2(GlobalFlag2::ChartAverages, averages_->isChecked());
        break;
    default:
        break;
    }
    return stored && T_nuv_globaldialog1::StorePage(mode);
}

bool T_kiv_parameterdialog4::storeDisplay() {
    for (T_LongEdit* f : {decimals_[0], decimals_[1], decimals_[2], positionDecimals_})
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    for (size_t c = 0; c < 3; ++c) {
        settings_.displayUnits[c] = units_[c]->currentIndex();
        settings_.displayDecimals[c + 1] = decimals_[c]->GetValue();
    }
    settings_.displayDecimals[0] = positionDecimals_->GetValue();
    settings_.SetFlag(GlobalFlag::ShowPositionUnit, positionUnit_->isChecked());
    return true;
}

bool T_kiv_parameterdialog4::storeProcess() {
    for (T_FloatEdit* f : {firstWait_, nextWait_})
        if (!f->CheckInput()) {
            f->setFocus();
            return false;
        }
    settings_.waitingTimes[0].Set(0, firstWait_->GetValue());
    settings_.waitingTimes[1].Set(0, nextWait_->GetValue());
    settings_.SetFlag2(GlobalFlag2::FlowControlOn, flowOn_->isChecked());
    settings_.SetFlag2(GlobalFlag2::FullyAutomatic, fullyAutomatic_->isChecked());
    settings_.SetFlag2(GlobalFlag2::StartAfterInterrupt, startAfterInterrupt_->isChecked());
    return true;
}
