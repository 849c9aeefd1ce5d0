#include "app/measurement/messoptionsdialog.h"

#include "app/measurement/signtestform.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/textutil.h"
#include "controls/numericedit.h"
#include "controls/recorddatafields.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"
#include "records/protokollzusatz.h"
#include "settings/reginifile.h"
#include "templates/kivpolygon.h"
#include "templates/kivvorlage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using platform::qt::toQString;

namespace {

constexpr int kCaptionText = 200;
constexpr int kTemplateTexts = 201; // group, no polygon, current template, current polygon
constexpr int kSurfaceTexts = 203;  // group, ascending, descending, first surface
constexpr int kSignTestText = 204;
constexpr int kSaveAsDefaultText = 385;
constexpr int kDefaultsNotSavedText = 8150;
// Common words.
constexpr int kOk = 1, kCancel = 2, kName = 42, kDate = 43, kTime = 44, kComment = 45;
constexpr int kMeasuringRecord = 75;

bool saveAsDefault = false;
int lastSurfaceOrder = T_kiv_messoptionsdialog::Ascending;
int lastFirstSurface = 1;

QString text(int number, int item = 0) {
    return toQString(LoadText(number, item));
}

QString caption(int commonWord) {
    return toQString(CommonWord(commonWord, " ", ":"));
}

QLineEdit* readOnlyField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

// A read-only field as wide as its text: a template name must not be cut off.
void showWhole(QLineEdit& field) {
    const QFontMetrics metrics(field.font());
    const int needed = metrics.horizontalAdvance(field.text()) + 2 * metrics.averageCharWidth() +
                       field.textMargins().left() + field.textMargins().right() + 8;
    field.setMinimumWidth(std::max(field.minimumWidth(), needed));
    field.setCursorPosition(0);
}

// Surface `s` moved by `by` places, counted round the polygon's n surfaces.
int cyclic(int s, int by, int n) {
    return ((s - 1 + by) % n + n) % n + 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------

bool T_wek_kiv_messoptionsdialog::SaveAsDefault() {
    return saveAsDefault;
}
void T_wek_kiv_messoptionsdialog::SetSaveAsDefault(bool on) {
    saveAsDefault = on;
}

T_wek_kiv_messoptionsdialog::T_wek_kiv_messoptionsdialog(t_kivdaten& record,
                                                         t_protokollzusatz& additional,
                                                         QWidget* parent)
    : QDialog(parent), record_(record), additional_(additional) {
    setObjectName(QStringLiteral("T_kiv_messoptionsdialog"));
    setWindowTitle(text(kCaptionText, 1));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    upper_ = new QVBoxLayout();
    layout->addLayout(upper_);
    buildRecordGroup();
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    ok_ = new QPushButton(toQString(CommonWord(kOk)), this);
    ok_->setObjectName(QStringLiteral("OK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(toQString(CommonWord(kCancel)), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

T_wek_kiv_messoptionsdialog::~T_wek_kiv_messoptionsdialog() = default;

QDateEdit* T_wek_kiv_messoptionsdialog::datePicker() const {
    return fields_->date;
}

QTimeEdit* T_wek_kiv_messoptionsdialog::timePicker() const {
    return fields_->time;
}

void T_wek_kiv_messoptionsdialog::buildRecordGroup() {
    auto* group = new QGroupBox(toQString(CommonWord(kMeasuringRecord, "  ", ":  ")), this);
    group->setObjectName(QStringLiteral("RecordGroup"));
    auto* form = new QFormLayout(group);
    const int titles = std::clamp(additional_.titleCount, 0, t_protokollzusatz::kMaxTitles);
    fields_ = std::make_unique<RecordDataFields>(group, titles, HistorySettingsFile(),
                                                 group->fontMetrics().averageCharWidth() * 48);
    form->addRow(caption(kName), fields_->name);
    form->addRow(caption(kComment), fields_->comment);
    auto* when = new QHBoxLayout();
    when->addWidget(fields_->date);
    when->addWidget(new QLabel(caption(kTime), group));
    when->addWidget(fields_->time);
    when->addStretch(1);
    form->addRow(caption(kDate), when);
    for (size_t k = 0; k < fields_->data.size(); ++k)
        form->addRow(toQString(" " + std::string(TrimBlanks(additional_.titles[k])) + ":"),
                     fields_->data[k]);
    saveAsDefault_ = new QCheckBox(text(kSaveAsDefaultText), group);
    saveAsDefault_->setObjectName(QStringLiteral("SaveAsDefault"));
    form->addRow(QString(), saveAsDefault_);
    layout()->addWidget(group);
}

void T_wek_kiv_messoptionsdialog::showEvent(QShowEvent* event) {
    if (!loaded_) {
        loaded_ = true;
        LoadData();
        FitToContents();
    }
    QDialog::showEvent(event);
}

void T_wek_kiv_messoptionsdialog::LoadData() {
    fields_->Load(record_);
    saveAsDefault_->setChecked(saveAsDefault);
}

void T_wek_kiv_messoptionsdialog::FitToContents() {
    adjustSize();
    // Every measurement gets its own name: the operator starts typing there, and the data
    // that usually stay (customer, machine) follow with Tab.
    fields_->name->setFocus();
    if (QLineEdit* edit = fields_->name->lineEdit()) edit->selectAll();
}

void T_wek_kiv_messoptionsdialog::accept() {
    if (StoreData()) done(ResultOk);
}

void T_wek_kiv_messoptionsdialog::reject() {
    done(ResultCancel);
}

bool T_wek_kiv_messoptionsdialog::StoreData() {
    if (!fields_->CheckDateTime()) return false;
    const RecordDataFields::Input input = fields_->Read();

    // The defaults are written first: when the file refuses them, nothing has been taken yet
    // and the operator can untick the box or free the file.
    if (saveAsDefault_->isChecked()) {
        t_protokollzusatz defaults = additional_;
        defaults.standardData[0] = input.name;
        defaults.standardData[1] = input.comment;
        // The record's data, with what was typed in place of the data shown.
        for (size_t k = 0; k < defaults.data.size() && k < record_.recordData.size(); ++k)
            defaults.data[k] = k < input.data.size() ? input.data[k] : record_.recordData[k];
        if (!defaults.WriteData(defaults.fileName)) {
            ShowNumberedError(kDefaultsNotSavedText,
                              FormatText(kDefaultsNotSavedText, defaults.fileName));
            saveAsDefault_->setFocus();
            return false;
        }
        additional_.Assign(defaults);
    }
    saveAsDefault = saveAsDefault_->isChecked();
    fields_->Store(record_, input);
    return true;
}

// ---------------------------------------------------------------------------------------------

int T_kiv_messoptionsdialog::LastSurfaceOrder() {
    return lastSurfaceOrder;
}
int T_kiv_messoptionsdialog::LastFirstSurface() {
    return lastFirstSurface;
}
void T_kiv_messoptionsdialog::ForgetSurfaceChoice() {
    lastSurfaceOrder = Ascending;
    lastFirstSurface = 1;
}

T_kiv_messoptionsdialog::T_kiv_messoptionsdialog(t_kivdaten& record, t_protokollzusatz& additional,
                                                 t_kiv_messung& process,
                                                 t_elcglobalobject& settings, QWidget* parent)
    : T_wek_kiv_messoptionsdialog(record, additional, parent), process_(process),
      settings_(settings) {
    buildTemplateGroup();
    buildSurfaceGroup();
}

T_kiv_messoptionsdialog::~T_kiv_messoptionsdialog() = default;

void T_kiv_messoptionsdialog::buildTemplateGroup() {
    auto* group = new QGroupBox(text(kTemplateTexts, 1), this);
    group->setObjectName(QStringLiteral("TemplateGroup"));
    auto* grid = new QGridLayout(group);
    template_ = new QLabel(group);
    polygon_ = new QLabel(group);
    QLineEdit* templateField = readOnlyField(group, QStringLiteral("CurrentTemplate"));
    QLineEdit* polygonField = readOnlyField(group, QStringLiteral("CurrentPolygon"));
    template_->setText(text(kTemplateTexts, 3));
    polygon_->setText(text(kTemplateTexts, 4));
    grid->addWidget(template_, 0, 0);
    grid->addWidget(templateField, 0, 1);
    grid->addWidget(polygon_, 1, 0);
    grid->addWidget(polygonField, 1, 1);
    grid->setColumnStretch(1, 1);
    signTest_ = new QPushButton(text(kSignTestText), group);
    signTest_->setObjectName(QStringLiteral("SignTest"));
    signTest_->setAutoDefault(false);
    signTest_->setMinimumHeight(signTest_->fontMetrics().lineSpacing() * 3);
    grid->addWidget(signTest_, 0, 2, 2, 1);
    connect(signTest_, &QPushButton::clicked, this, [this] { runSignTest(); });
    upperGroups()->addWidget(group);
}

void T_kiv_messoptionsdialog::buildSurfaceGroup() {
    surfaceGroup_ = new QGroupBox(text(kSurfaceTexts, 1), this);
    surfaceGroup_->setObjectName(QStringLiteral("SurfaceGroup"));
    auto* grid = new QGridLayout(surfaceGroup_);
    order_ = new QButtonGroup(this);
    for (int order : {Ascending, Descending}) {
        auto* button = new QRadioButton(text(kSurfaceTexts, order + 2), surfaceGroup_);
        button->setObjectName(order == Ascending ? QStringLiteral("Ascending")
                                                 : QStringLiteral("Descending"));
        order_->addButton(button, order);
        auto* label = new QLabel(surfaceGroup_);
        label->setObjectName(button->objectName() + QStringLiteral("Preview"));
        previews_.push_back(label);
        grid->addWidget(button, order, 0);
        grid->addWidget(label, order, 1);
    }
    firstSurface_ = new T_LongEdit(surfaceGroup_);
    firstSurface_->setObjectName(QStringLiteral("FirstSurface"));
    firstSurface_->setMaximumWidth(firstSurface_->fontMetrics().averageCharWidth() * 8 +
                                   T_CountEdit::kSpinWidth);
    grid->addWidget(new QLabel(text(kSurfaceTexts, 4), surfaceGroup_), 2, 0, 1, 2);
    grid->addWidget(firstSurface_, 2, 2);
    grid->setColumnStretch(1, 1);
    connect(firstSurface_, &T_CountEdit::valueChanged, this, [this] { updatePreviews(); });
    connect(firstSurface_, &QLineEdit::textEdited, this, [this] { updatePreviews(); });
    upperGroups()->addWidget(surfaceGroup_);
}

QRadioButton* T_kiv_messoptionsdialog::orderButton(int order) const {
    return qobject_cast<QRadioButton*>(order_->button(order));
}

QLabel* T_kiv_messoptionsdialog::preview(int order) const {
    return order == Descending ? previews_[1] : previews_[0];
}

void T_kiv_messoptionsdialog::LoadData() {
    T_wek_kiv_messoptionsdialog::LoadData();
    const t_kivvorlage& t = record_.Template();
    auto* templateField = findChild<QLineEdit*>(QStringLiteral("CurrentTemplate"));
    templateField->setText(toQString(t.name));
    showWhole(*templateField);
    const t_kivpolygon* polygon = t.Polygon();
    surfaces_ = polygon ? std::max(polygon->Surfaces(), 0) : 0;
    auto* polygonField = findChild<QLineEdit*>(QStringLiteral("CurrentPolygon"));
    if (surfaces_ > 0) {
        polygonField->setText(toQString(polygon->name));
        orderButton(lastSurfaceOrder == Descending ? Descending : Ascending)->setChecked(true);
        const bool remembered = lastFirstSurface >= 1 && lastFirstSurface <= surfaces_;
        const int first =
            remembered ? lastFirstSurface : (lastSurfaceOrder == Descending ? surfaces_ : 1);
        firstSurface_->SetRange(first, 1, 1, surfaces_);
        firstSurface_->SetValue(first);
        updatePreviews();
    } else {
        polygonField->setText(text(kTemplateTexts, 2));
    }
    showWhole(*polygonField);
    surfaceGroup_->setVisible(surfaces_ > 0);
}

void T_kiv_messoptionsdialog::updatePreviews() {
    if (surfaces_ <= 0) return;
    const int f = std::clamp(firstSurface_->GetValue(), 1, surfaces_);
    const QString arrow = QString(QChar(0x2192));
    for (int order : {Ascending, Descending}) {
        const int direction = order == Ascending ? 1 : -1;
        preview(order)->setText(QStringLiteral("( %1 %4 %2 %4 %3 %4 %5 )")
                                    .arg(f)
                                    .arg(cyclic(f, direction, surfaces_))
                                    .arg(cyclic(f, 2 * direction, surfaces_))
                                    .arg(arrow, QString(QChar(0x2026))));
    }
}

bool T_kiv_messoptionsdialog::StoreData() {
    if (surfaces_ > 0 && !firstSurface_->CheckInput()) {
        firstSurface_->setFocus();
        return false;
    }
    if (!T_wek_kiv_messoptionsdialog::StoreData()) return false;
    if (surfaces_ > 0) {
        lastSurfaceOrder = order_->checkedId() == Descending ? Descending : Ascending;
        lastFirstSurface = firstSurface_->GetValue();
        // They decide which surface's calibration corrects each reading.
        record_.Template().surfaceOrder = lastSurfaceOrder;
        record_.Template().firstSurface = lastFirstSurface;
    }
    return true;
}

void T_kiv_messoptionsdialog::runSignTest() {
    RunSignTest(process_, settings_, SignTestChannel(record_.Template()), this);
}
