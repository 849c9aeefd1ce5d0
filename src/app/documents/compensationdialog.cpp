#include "app/documents/compensationdialog.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/textcodec.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {
constexpr int kLabels = 8125, kChoices = 8126, kRefused = 8128, kFilterName = 8129;

QString item(int number, int index) {
    return toQString(LoadText(number, index));
}

// The default extension of each format's file.
const char* extensionOf(CompensationFormat format) {
    switch (format) {
    case CompensationFormat::Siemens:
        return ".mpf";
    case CompensationFormat::LinuxCnc:
        return ".comp";
    case CompensationFormat::Beckhoff:
        return ".lis";
    case CompensationFormat::Heidenhain:
        return ".com";
    case CompensationFormat::Fanuc:
        return ".txt";
    default:
        return ".csv";
    }
}
} // namespace

T_kiv_compensationdialog::T_kiv_compensationdialog(const t_kivdaten& record, std::string source,
                                                   QWidget* parent)
    : QDialog(parent), record_(record), source_(std::move(source)) {
    setObjectName(QStringLiteral("T_kiv_compensationdialog"));
    setWindowTitle(item(kLabels, 1));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("CBFormat"));
    for (const char* name : {"csv", "siemens", "linuxcnc", "beckhoff", "fanuc", "heidenhain"})
        format_->addItem(QString::fromLatin1(name));
    form->addRow(item(kLabels, 2), format_);

    channel_ = new QComboBox(this);
    channel_->setObjectName(QStringLiteral("CBChannel"));
    for (int c : {0, 1})
        if (record_.Channel(c)->active) channel_->addItem(c == 0 ? "X" : "Y", c);
    form->addRow(item(kLabels, 3), channel_);

    direction_ = new QComboBox(this);
    direction_->setObjectName(QStringLiteral("CBDirection"));
    direction_->addItem(item(kChoices, 1));
    direction_->addItem(item(kChoices, 2));
    form->addRow(item(kLabels, 4), direction_);

    sign_ = new QComboBox(this);
    sign_->setObjectName(QStringLiteral("CBSign"));
    for (int i = 3; i <= 5; ++i)
        sign_->addItem(item(kChoices, i));
    form->addRow(item(kLabels, 5), sign_);

    axis_ = new QLineEdit(this);
    axis_->setObjectName(QStringLiteral("EDAxis"));
    axis_->setText(QStringLiteral("C"));
    form->addRow(item(kLabels, 6), axis_);

    // The logical axis number a TwinCAT list names in its header (0: none written).
    axisNumber_ = new QSpinBox(this);
    axisNumber_->setObjectName(QStringLiteral("SEAxisNumber"));
    axisNumber_->setRange(0, kMaximumCompensationAxisNumber);
    axisNumber_->setSpecialValueText(item(kLabels, 10));
    form->addRow(item(kLabels, 9), axisNumber_);

    layout->addWidget(new QLabel(item(kLabels, 7), this));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("TableText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text_, 1);
    notes_ = new QLabel(this);
    notes_->setObjectName(QStringLiteral("TableNotes"));
    notes_->setWordWrap(true);
    layout->addWidget(notes_);
    // The backlash goes with every table of the mean: in a line of its own, not lost among the
    // notes.
    backlash_ = new QLabel(this);
    backlash_->setObjectName(QStringLiteral("TableBacklash"));
    backlash_->setWordWrap(true);
    layout->addWidget(backlash_);

    auto* buttons = new QDialogButtonBox(this);
    write_ = buttons->addButton(item(kLabels, 8), QDialogButtonBox::AcceptRole);
    write_->setObjectName(QStringLiteral("BTWrite"));
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(write_, &QPushButton::clicked, this, [this] { Write(); });
    layout->addWidget(buttons);

    for (QComboBox* box : {format_, channel_, direction_, sign_})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { remake(); });
    connect(axis_, &QLineEdit::textChanged, this, [this] { remake(); });
    connect(axisNumber_, &QSpinBox::valueChanged, this, [this] { remake(); });
    resize(640, 520);
    remake();
}

int T_kiv_compensationdialog::ChannelNumber() const {
    return channel_->count() > 0 ? channel_->currentData().toInt() : -1;
}

CompensationRequest T_kiv_compensationdialog::Request() const {
    CompensationRequest r;
    ParseCompensationFormat(fromQString(format_->currentText()), r.format);
    r.direction =
        direction_->currentIndex() == 1 ? CompensationDirection::Both : CompensationDirection::Mean;
    // The first choice leaves the sign to the format's documented convention.
    r.signGiven = sign_->currentIndex() > 0;
    r.sign =
        sign_->currentIndex() == 2 ? CompensationSign::Correction : CompensationSign::Deviation;
    r.axis = fromQString(axis_->text().trimmed());
    r.axisNumber = axisNumber_->value();
    r.source = source_;
    r.channelName.assign(1, ChannelNumber() == 1 ? 'Y' : 'X');
    return r;
}

void T_kiv_compensationdialog::remake() {
    const int channel = ChannelNumber();
    if (channel < 0) {
        table_ = {};
        table_.error = CompensationError::ChannelNotMeasured;
        text_->setPlainText(QString());
        notes_->setText(QString());
        backlash_->setText(QString());
        write_->setEnabled(false);
        return;
    }
    const t_kivscandaten& scan = *record_.Channel(channel);
    table_ = MakeCompensationTable(scan, Request());
    if (table_.ok()) {
        text_->setPlainText(toQString(table_.text));
        QStringList notes;
        for (const std::string& line : table_.notes)
            if (line != table_.backlash.text) notes << toQString(line);
        notes_->setText(notes.join(QLatin1Char('\n')));
        backlash_->setText(toQString(table_.backlash.text));
    } else {
        text_->setPlainText(QString());
        backlash_->setText(QString());
        notes_->setText(toQString(FormatText(kRefused, CompensationErrorText(table_, scan))));
    }
    write_->setEnabled(table_.ok());
}

bool T_kiv_compensationdialog::WriteTo(const std::string& path) {
    if (!table_.ok()) return false;
    if (!WriteFileReplacing(path, table_.text)) {
        ShowError(0, FormatText(MessageText::WriteFileError, path));
        return false;
    }
    return true;
}

void T_kiv_compensationdialog::Write() {
    if (!table_.ok()) return;
    const CompensationFormat format = Request().format;
    std::filesystem::path proposed(source_.empty() ? std::string("table") : source_);
    proposed.replace_extension(extensionOf(format));
    std::string name = proposed.string();
    const std::string mask = std::string("*") + extensionOf(format);
    if (!::FileDialog(t_nuvfilecontrol::kSaveDialog, LoadText(kLabels, 1), name,
                      FileFilter(0, LoadText(kFilterName), mask), extensionOf(format), nullptr))
        return;
    if (WriteTo(name)) accept();
}
