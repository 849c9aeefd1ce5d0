#include "app/templates/vldialog.h"

#include "app/templates/numericcell.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/textutil.h"
#include "controls/numericedit.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/textcodec.h"
#include "settings/extstringlist.h"
#include "settings/reginifile.h"
#include "templates/itemhandling.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

using TV = t_kivvorlage::ValueIndex;
using TP = t_kivvorlage::PointKind;

constexpr int kTemplateInRunningMeasurement = 8200;
constexpr int kPolygonInRunningMeasurement = 8201;
constexpr int kHistoryEntries = 20;
constexpr int kNameLength = 80;
constexpr int kRecordTemplateLength = 100;
constexpr int kStoredWidths = 16;
constexpr int kMinColumnWidth = 3;
constexpr int kMaxColumnWidth = 600;
constexpr double kSameNumber = 1e-12;
const char* const kWidthSection = "Messablauf\\Messvorlagen";

QString text(int number, int item = 0) {
    return toQString(LoadText(number, item));
}

std::string trimmedText(const QString& s) {
    return std::string(TrimBlanks(fromQString(s)));
}

// A field equals a record's value when its text is a number within 1e-12 of it. A value the
// field cannot show (outside its range) counts as what the field shows for it, or a record
// read from a file with such a value could never be left unchanged.
bool fieldShows(const T_CountEdit& field, double value) {
    bool valid = false;
    const double shown = ParseNumber(fromQString(field.text()), 0.0, &valid);
    if (!valid) return false;
    const double lo = field.Limit(T_CountEdit::EffectiveMinimum);
    const double hi = field.Limit(T_CountEdit::EffectiveMaximum);
    if (field.lowerMode() != T_CountEdit::NoBound && value < lo) value = lo;
    if (field.upperMode() != T_CountEdit::NoBound && value > hi) value = hi;
    return std::fabs(shown - value) < kSameNumber;
}

QString number(double value) {
    return toQString(FormatNumber(kAutomaticDecimals, value));
}

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headings) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(static_cast<int>(headings.size()));
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns share the width: no horizontal scrolling to reach the Y errors.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return grid;
}

// The headings of a numbered text, one per ";" item; "\n" breaks a heading into two lines.
QStringList headings(int number, int count, const QString& prefix = {}) {
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << prefix + text(number, i).trimmed();
    return list;
}

QLabel* label(const QString& caption, QWidget* parent) {
    return new QLabel(caption.trimmed(), parent);
}

QString unitDegrees() {
    return text(107, 2);
}

void setEditable(QTableWidgetItem* item, bool editable) {
    item->setFlags(editable ? (item->flags() | Qt::ItemIsEditable)
                            : (item->flags() & ~Qt::ItemIsEditable));
}

} // namespace

int T_kiv_vldialog::lastSubPage = T_kiv_vldialog::PositionSheet;

T_kiv_vldialog::T_kiv_vldialog(QWidget* owner, int mode, t_kivpolygonliste& polygons,
                               t_kivvorlagenliste& templates, TemplateEditorSetup setup)
    : QDialog(owner), mode_(std::clamp(mode, 0, 2)), polygons_(polygons), templates_(templates),
      setup_(std::move(setup)) {
    setObjectName(QStringLiteral("T_KIV_VLDIALOG"));
    setModal(true);
    recordHistory_ = std::make_unique<t_extstringlist>(
        1, t_extstringlist::kRemoveOldest, kHistoryEntries, "",
        setup_.historyFile.empty() ? HistorySettingsFile() : setup_.historyFile,
        HistorySection("History_Protokollvorlagen"));
    buildLayout();
    connectChanges();
    makeHandling();
    LoadPage(LoadOpening);
}

T_kiv_vldialog::~T_kiv_vldialog() = default;

// ---- layout ----

void T_kiv_vldialog::buildLayout() {
    auto* top = new QVBoxLayout(this);
    mainPages_ = new QTabWidget(this);
    mainPages_->setObjectName(QStringLiteral("MainPages"));
    const std::array<std::pair<const char*, QString>, 2> sheets{
        {{"MainVLSheet", QStringLiteral("Measurement templates")},
         {"MainPolygonSheet", QStringLiteral("Polygons")}}};
    for (const auto& [name, caption] : sheets) {
        auto* sheet = new QWidget(mainPages_);
        sheet->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(sheet);
        mainPages_->addTab(sheet, caption);
        mainSheets_.push_back(sheet);
    }
    top->addWidget(mainPages_, 1);

    pageContent_ = new QWidget(mainSheets_[0]);
    auto* content = new QVBoxLayout(pageContent_);
    content->setContentsMargins(0, 0, 0, 0);
    objGrid_ = makeGrid(pageContent_, "ObjGrid", {});
    objGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    objGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    objGrid_->horizontalHeader()->setMinimumSectionSize(kMinColumnWidth);
    objGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    objGrid_->setMinimumHeight(130);
    content->addWidget(objGrid_, 1);

    auto* lower = new QHBoxLayout();
    objBox_ = new QGroupBox(QStringLiteral(" Data modification/addition: "), pageContent_);
    objBox_->setObjectName(QStringLiteral("ObjBox"));
    auto* box = new QVBoxLayout(objBox_);
    auto* nameRow = new QHBoxLayout();
    vlName_ = new QLineEdit(objBox_);
    vlName_->setObjectName(QStringLiteral("VlName"));
    vlName_->setMaxLength(kNameLength);
    autoNameButton_ = new QPushButton(QStringLiteral("Auto-Name"), objBox_);
    autoNameButton_->setObjectName(QStringLiteral("AutoNameButton"));
    autoNameButton_->setAutoDefault(false);
    nameRow->addWidget(label(QStringLiteral(" Name:"), objBox_));
    nameRow->addWidget(vlName_, 1);
    nameRow->addWidget(autoNameButton_);
    box->addLayout(nameRow);
    controls_ = {vlName_, autoNameButton_};

    vlPages_ = new QTabWidget(objBox_);
    vlPages_->setObjectName(QStringLiteral("VlPages"));
    positionSheet_ = buildPositionSheet();
    loggingSheet_ = buildLoggingSheet();
    auto* polygonSheet = new QWidget(vlPages_);
    polygonSheet->setObjectName(QStringLiteral("VlPolygonSheet"));
    miscSheet_ = buildMiscSheet();
    vlPages_->addTab(positionSheet_, QStringLiteral("Measuring positions"));
    vlPages_->addTab(loggingSheet_, QStringLiteral("Measured value logging"));
    vlPages_->addTab(polygonSheet, QStringLiteral("Polygon"));
    vlPages_->addTab(miscSheet_, QStringLiteral("Miscellaneous"));
    // The polygon of a template is chosen in the correction list; the page is not offered.
    vlPages_->setTabVisible(PolygonSheet, false);
    box->addWidget(vlPages_, 1);
    polPanel_ = buildPolygonPanel();
    box->addWidget(polPanel_, 1);
    lower->addWidget(objBox_, 1);

    ctrlButtons_ = new QWidget(pageContent_);
    ctrlButtons_->setObjectName(QStringLiteral("CtrlButtons"));
    auto* buttons = new QVBoxLayout(ctrlButtons_);
    buttons->setContentsMargins(0, 8, 0, 0);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, ctrlButtons_);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    acceptButton_ = button("CtrlAccept", QStringLiteral("Accept"));
    resetButton_ = button("CtrlReset", QStringLiteral("Reset"));
    addButton_ = button("CtrlAdd", QStringLiteral("Add"));
    deleteButton_ = button("CtrlDelete", QStringLiteral("Delete"));
    buttons->addStretch(1);
    lower->addWidget(ctrlButtons_);
    content->addLayout(lower);

    auto* resultRow = new QHBoxLayout();
    auto* results = new QWidget(this);
    results->setObjectName(QStringLiteral("ResultButtons"));
    resultRow->setContentsMargins(0, 0, 0, 0);
    results->setLayout(resultRow);
    resultRow->addStretch(1);
    auto resultButton = [&](const char* name, const QString& caption, int result) {
        auto* b = new QPushButton(caption, results);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(90);
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        resultRow->addWidget(b);
        resultButtons_.push_back(b);
        return b;
    };
    if (mode_ == EditMode) {
        resultButton("ResultClose", text(7465), ResultAccept)->setAutoDefault(false);
    } else {
        // Selecting, Enter (either key), Alt+A and a double-click on a row take the template;
        // only showing, Enter closes.
        QPushButton* accept = nullptr;
        if (mode_ == SelectMode)
            accept = resultButton("ResultAccept", QStringLiteral("&Accept"), ResultAccept);
        QPushButton* cancel = resultButton("ResultCancel", QStringLiteral("Cancel"), ResultCancel);
        for (QPushButton* b : resultButtons_)
            b->setAutoDefault(false);
        (accept ? accept : cancel)->setDefault(true);
    }
    top->addWidget(results);
    resize(820, 640);
}

QWidget* T_kiv_vldialog::buildPositionSheet() {
    auto* sheet = new QWidget(vlPages_);
    sheet->setObjectName(QStringLiteral("VlPositionSheet"));
    auto* layout = new QHBoxLayout(sheet);
    auto* form = new QGridLayout();
    int row = 0;
    auto addField = [&](const QString& caption, QWidget* field, bool degrees) {
        form->addWidget(label(caption, sheet), row, 0);
        form->addWidget(field, row, 1);
        if (degrees) form->addWidget(new QLabel(unitDegrees(), sheet), row, 2);
        ++row;
        controls_.push_back(field);
    };
    mpZykl_ = new T_LongEdit(sheet);
    mpZykl_->setObjectName(QStringLiteral("MPZykl"));
    mpZykl_->SetRange(5, 1, 1, 20);
    addField(QStringLiteral(" No of measuring cycles:"), mpZykl_, false);
    mpAnz_ = new T_LongEdit(sheet);
    mpAnz_->setObjectName(QStringLiteral("MPAnz"));
    mpAnz_->SetRange(6, 2, 1, 100);
    addField(QStringLiteral(" No of measuring positions per cycle:"), mpAnz_, false);
    kind_ = new QButtonGroup(sheet);
    const std::array<QString, 3> kinds{
        QStringLiteral("Full circle with constant angle differences"),
        QStringLiteral("Pitch circle with constant angle differences"),
        QStringLiteral("Pitch circle with variable angle differences")};
    for (int k = 0; k < 3; ++k) {
        auto* radio = new QRadioButton(kinds[static_cast<size_t>(k)], sheet);
        radio->setObjectName(QStringLiteral("MP_ID%1").arg(k));
        kind_->addButton(radio, k);
        form->addWidget(radio, row++, 0, 1, 3);
        controls_.push_back(radio);
    }
    mpStart_ = new T_FloatEdit(sheet);
    mpStart_->setObjectName(QStringLiteral("MPStart"));
    mpStart_->SetRange(kAutomaticDecimals, 360, -360, 0);
    addField(QStringLiteral(" First measuring position:"), mpStart_, true);
    mpDist_ = new T_FloatEdit(sheet);
    mpDist_->setObjectName(QStringLiteral("MPDist"));
    mpDist_->SetRange(kAutomaticDecimals, 180, 0.001, 60);
    addField(QStringLiteral(" Angle difference:"), mpDist_, true);
    msCorrlist_ = new QComboBox(sheet);
    msCorrlist_->setObjectName(QStringLiteral("MSCorrlist"));
    form->addWidget(label(QStringLiteral(" Pos. correction / polygon:"), sheet), row++, 0, 1, 3);
    form->addWidget(msCorrlist_, row++, 0, 1, 3);
    controls_.push_back(msCorrlist_);
    form->setRowStretch(row, 1);
    for (QWidget* field : {static_cast<QWidget*>(mpZykl_), static_cast<QWidget*>(mpAnz_),
                           static_cast<QWidget*>(mpStart_), static_cast<QWidget*>(mpDist_)})
        field->setFixedWidth(fontMetrics().averageCharWidth() * 12 + T_CountEdit::kSpinWidth);
    layout->addLayout(form);
    layout->addSpacing(fontMetrics().averageCharWidth());

    msGrid_ = makeGrid(sheet, "MSGrid", headings(165, 3));
    msGrid_->horizontalHeader()->setMinimumHeight(32);
    msGrid_->setItemDelegate(new NumericCellDelegate(NumericCellDelegate::PointOnly, msGrid_));
    layout->addWidget(msGrid_, 1);
    return sheet;
}

QWidget* T_kiv_vldialog::buildLoggingSheet() {
    auto* sheet = new QWidget(vlPages_);
    sheet->setObjectName(QStringLiteral("VlLoggingSheet"));
    auto* layout = new QVBoxLayout(sheet);
    auto* group = new QGroupBox(QStringLiteral("Log the measured values"), sheet);
    auto* groupLayout = new QVBoxLayout(group);
    msChX_ = new QCheckBox(QStringLiteral("in the X-data channel"), group);
    msChX_->setObjectName(QStringLiteral("MSChX"));
    msChY_ = new QCheckBox(QStringLiteral("in the Y-data channel"), group);
    msChY_->setObjectName(QStringLiteral("MSChY"));
    groupLayout->addWidget(msChX_);
    groupLayout->addWidget(msChY_);
    layout->addWidget(group);
    layout->addStretch(1);
    controls_.push_back(msChX_);
    controls_.push_back(msChY_);
    return sheet;
}

QWidget* T_kiv_vldialog::buildMiscSheet() {
    auto* sheet = new QWidget(vlPages_);
    sheet->setObjectName(QStringLiteral("VlMiscSheet"));
    auto* layout = new QGridLayout(sheet);
    auto way = [&](const char* name, const QString& caption, int row) {
        auto* field = new T_FloatEdit(sheet);
        field->setObjectName(QString::fromLatin1(name));
        field->SetRange(kAutomaticDecimals, 100, 0, 5);
        field->setFixedWidth(fontMetrics().averageCharWidth() * 12 + T_CountEdit::kSpinWidth);
        auto* row_ = new QHBoxLayout();
        row_->addWidget(label(caption, sheet));
        row_->addStretch(1);
        row_->addWidget(field);
        row_->addWidget(new QLabel(unitDegrees(), sheet));
        layout->addLayout(row_, row, 1);
        controls_.push_back(field);
        return field;
    };
    auto* procedures = new QGroupBox(QStringLiteral("Positioning"), sheet);
    auto* procedureLayout = new QVBoxLayout(procedures);
    procedure_ = new QButtonGroup(sheet);
    const std::array<QString, 3> names{QStringLiteral("Linear positioning"),
                                       QStringLiteral("Quasi-pilgrim-stepping-positioning"),
                                       QStringLiteral("Pendulum-stepping-positioning")};
    for (int p = 0; p < 3; ++p) {
        auto* radio = new QRadioButton(names[static_cast<size_t>(p)], procedures);
        radio->setObjectName(QStringLiteral("MSMode%1").arg(p + 1));
        procedure_->addButton(radio, p);
        procedureLayout->addWidget(radio);
        controls_.push_back(radio);
    }
    layout->addWidget(procedures, 0, 0, 3, 1);
    auto* directions = new QGroupBox(QStringLiteral("Direction"), sheet);
    auto* directionLayout = new QHBoxLayout(directions);
    msPosDir1_ = new QRadioButton(QStringLiteral("bidirectional"), directions);
    msPosDir1_->setObjectName(QStringLiteral("MSPosDir1"));
    msPosDir2_ = new QRadioButton(QStringLiteral("unidirectional"), directions);
    msPosDir2_->setObjectName(QStringLiteral("MSPosDir2"));
    directionLayout->addWidget(msPosDir1_);
    directionLayout->addWidget(msPosDir2_);
    directionLayout->addStretch(1);
    layout->addWidget(directions, 2, 1);
    controls_.push_back(msPosDir1_);
    controls_.push_back(msPosDir2_);
    msWeg1_ = way("MSWeg1", QStringLiteral(" Startup way:"), 0);
    msWeg2_ = way("MSWeg2", QStringLiteral(" Turn back way:"), 1);

    layout->addWidget(label(QStringLiteral(" Measuring record template:"), sheet), 3, 0, 1, 2);
    auto* fileRow = new QHBoxLayout();
    fboxVorlage_ = new QComboBox(sheet);
    fboxVorlage_->setObjectName(QStringLiteral("Fbox_Vorlage"));
    fboxVorlage_->setEditable(true);
    fboxVorlage_->setInsertPolicy(QComboBox::NoInsert);
    fboxVorlage_->lineEdit()->setMaxLength(kRecordTemplateLength);
    sButton_ = new QPushButton(QStringLiteral("..."), sheet);
    sButton_->setObjectName(QStringLiteral("SButton"));
    sButton_->setAutoDefault(false);
    sButton_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    fileRow->addWidget(fboxVorlage_, 1);
    fileRow->addWidget(sButton_);
    layout->addLayout(fileRow, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    controls_.push_back(fboxVorlage_);
    controls_.push_back(sButton_);
    return sheet;
}

QWidget* T_kiv_vldialog::buildPolygonPanel() {
    auto* panel = new QWidget(objBox_);
    panel->setObjectName(QStringLiteral("PolPanel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    polAnz_ = new T_LongEdit(panel);
    polAnz_->setObjectName(QStringLiteral("PolAnz"));
    polAnz_->SetRange(6, t_kivpolygon::kMinSurfaces, 1, t_kivpolygon::kMaxSurfaces);
    polAnz_->setFixedWidth(fontMetrics().averageCharWidth() * 8 + T_CountEdit::kSpinWidth);
    row->addWidget(label(QStringLiteral(" No of polygon surfaces:"), panel));
    row->addWidget(polAnz_);
    row->addStretch(1);
    layout->addLayout(row);
    polGrid_ = makeGrid(panel, "PolGrid", headings(176, 4));
    polGrid_->horizontalHeader()->setMinimumHeight(32);
    polGrid_->setItemDelegate(new NumericCellDelegate(NumericCellDelegate::PointOrComma, polGrid_));
    layout->addWidget(polGrid_, 1);
    controls_.push_back(polAnz_);
    return panel;
}

void T_kiv_vldialog::connectChange(QObject* control) {
    if (auto* field = qobject_cast<T_CountEdit*>(control)) {
        connect(field, &T_CountEdit::valueChanged, this, [this, field] { OnControlChange(field); });
        connect(field, &QLineEdit::textEdited, this, [this] {
            if (ready_) updateEnabling();
        });
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            if (on) OnControlChange(radio);
        });
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
        connect(check, &QCheckBox::toggled, this, [this, check] { OnControlChange(check); });
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        connect(button, &QPushButton::clicked, this, [this, button] { OnControlChange(button); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo] { OnControlChange(combo); });
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, [this, combo] {
                if (ready_) OnControlChange(combo);
            });
    }
}

void T_kiv_vldialog::connectChanges() {
    for (QWidget* control : controls_)
        if (control != vlName_) connectChange(control);
    for (QPushButton* b : {acceptButton_, resetButton_, addButton_, deleteButton_})
        connectChange(b);
    connect(vlName_, &QLineEdit::textEdited, this, [this] {
        if (ready_) updateEnabling();
    });
    connect(vlName_, &QLineEdit::editingFinished, this, &T_kiv_vldialog::onnameexit);
    connect(objGrid_, &QTableWidget::cellClicked, this, [this](int row) { ObjGridClick(row); });
    // The arrow keys choose a row as a click does.
    connect(objGrid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        const t_itemlist& list =
            page_ == PolygonsPage ? static_cast<const t_itemlist&>(polygons_) : templates_;
        if (row != list.CurrentIndex()) ObjGridClick(row);
    });
    // A double-click on a row takes it (see eventFilter).
    objGrid_->viewport()->installEventFilter(this);
    connect(mainPages_, &QTabWidget::currentChanged, this, &T_kiv_vldialog::mainPageChanged);
    connect(vlPages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (ready_ && index == PositionSheet) rebuildPositionsGrid();
    });
    connect(msGrid_, &QTableWidget::itemChanged, this, [this] {
        if (ready_) updateEnabling();
    });
    connect(polGrid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!ready_) return;
        colourPolygonCell(item->row(), item->column());
        updateEnabling();
    });
    // Leaving a grid reads it back, which repairs the cells that hold no number. The focus
    // moves before the cell editor hands over its text: the grid is read once it has.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        for (QTableWidget* grid : {msGrid_, polGrid_}) {
            const bool wasIn = from && (from == grid || grid->isAncestorOf(from));
            const bool isIn = to && (to == grid || grid->isAncestorOf(to));
            if (!wasIn || isIn) continue;
            QTimer::singleShot(0, this, [this, grid] {
                QWidget* now = QApplication::focusWidget();
                if (now && (now == grid || grid->isAncestorOf(now))) return;
                grid == msGrid_ ? MSGridExit() : PolGridExit();
            });
        }
    });
}

// ---- pages ----

void T_kiv_vldialog::makeHandling() {
    t_itemlist& list = page_ == PolygonsPage ? static_cast<t_itemlist&>(polygons_) : templates_;
    handling_ = std::make_unique<t_item_handling>(list);
    handling_->OnGetData = [this](t_item& record) {
        if (auto* t = dynamic_cast<t_kivvorlage*>(&record)) return templateGetData(*t);
        if (auto* p = dynamic_cast<t_kivpolygon*>(&record)) return polygonGetData(*p);
        return false;
    };
    handling_->OnShow = [this](t_item& record) {
        if (auto* t = dynamic_cast<t_kivvorlage*>(&record)) return templateShow(*t);
        if (auto* p = dynamic_cast<t_kivpolygon*>(&record)) return polygonShow(*p);
        return false;
    };
    handling_->OnCompare = [this](const t_item& record) {
        if (auto* t = dynamic_cast<const t_kivvorlage*>(&record)) return templateCompare(*t);
        if (auto* p = dynamic_cast<const t_kivpolygon*>(&record)) return polygonCompare(*p);
        return false;
    };
}

void T_kiv_vldialog::LoadPage(int loadMode) {
    ready_ = false;
    if (loadMode == LoadOpening) {
        ctrlButtons_->setVisible(mode_ == EditMode);
        switch (mode_) {
        case EditMode:
            setWindowTitle(text(9616));
            break;
        case SelectMode:
            setWindowTitle(text(9617));
            break;
        default:
            setWindowTitle(text(168, 3));
            break;
        }
        // A new measurement picks a template; the polygons are no business of it.
        mainPages_->setTabVisible(PolygonsPage, mode_ != SelectMode);
        {
            const QSignalBlocker block(mainPages_);
            mainPages_->setCurrentIndex(TemplatesPage);
        }
        page_ = TemplatesPage;
        int sub = std::clamp(lastSubPage, 0, vlPages_->count() - 1);
        if (!vlPages_->isTabVisible(sub)) sub = PositionSheet;
        const QSignalBlocker block(vlPages_);
        vlPages_->setCurrentIndex(sub);
        if (mode_ != EditMode) applyReadOnly();
    }
    QWidget* sheet = mainSheets_[static_cast<size_t>(page_)];
    sheet->layout()->addWidget(pageContent_);
    pageContent_->show();
    if (page_ == TemplatesPage) {
        // A polygon added under the name a template keeps links that template again, and a
        // work copy (shown while the list is empty) must not keep a deleted polygon.
        templates_.ResolvePolygons(polygons_);
        for (int which : {1, 2})
            static_cast<t_kivvorlage&>(templates_.WorkCopy(which))
                .ResolvePolygon(std::nullopt, polygons_);
        fillCorrectionList();
    }
    makeHandling();
    autoNameButton_->setVisible(page_ == TemplatesPage);
    vlPages_->setVisible(page_ == TemplatesPage);
    polPanel_->setVisible(page_ == PolygonsPage);
    fillObjGrid();
    loadColumnWidths();
    // A list without a current record would leave nothing to show and block the dialog.
    handling_->SelectAndShow(
        std::max(0, page_ == PolygonsPage ? polygons_.CurrentIndex() : templates_.CurrentIndex()));
    fillObjGrid();
    ready_ = true;
    updateEnabling();
}

bool T_kiv_vldialog::StorePage(int) {
    fillObjGrid();
    return true;
}

bool T_kiv_vldialog::leaveMainPage() {
    const bool allowed = mode_ != EditMode || nothingToApply_;
    // The list of the page being left is written whether or not the page may be left: what
    // was accepted so far is safe even when the program ends abnormally later.
    if (mode_ == EditMode) {
        const t_itemlist& list =
            page_ == PolygonsPage ? static_cast<const t_itemlist&>(polygons_) : templates_;
        list.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    }
    storeColumnWidths();
    return allowed;
}

void T_kiv_vldialog::mainPageChanged(int index) {
    if (changingPage_ || index == page_) return;
    if (!leaveMainPage()) {
        changingPage_ = true;
        mainPages_->setCurrentIndex(page_);
        changingPage_ = false;
        return;
    }
    page_ = index;
    LoadPage(LoadEntering);
}

bool T_kiv_vldialog::SetPage(int index) {
    if (index < 0 || index >= mainPages_->count() || !mainPages_->isTabVisible(index)) return false;
    mainPages_->setCurrentIndex(index);
    return page_ == index;
}

void T_kiv_vldialog::loadColumnWidths() {
    t_reginifile store(StoreKind::Default, "Main", MainSettingsFile());
    store.SetPath(t_reginifile::PathLevel::Subsection, kWidthSection);
    std::array<std::int32_t, kStoredWidths> widths{};
    const int found =
        store.ReadIntegerList("Dialog-TabWidth" + std::to_string(page_), kStoredWidths, widths);
    // A list of fewer than eight widths is not one this dialog wrote; the default stays.
    if (found <= 7) {
        objGrid_->resizeColumnsToContents();
        const int nameWidth = objGrid_->fontMetrics().averageCharWidth() * 30;
        objGrid_->setColumnWidth(0, std::max(objGrid_->columnWidth(0), nameWidth));
        return;
    }
    for (int c = 0; c < objGrid_->columnCount() && c < kStoredWidths; ++c)
        objGrid_->setColumnWidth(
            c, std::clamp<int>(widths[static_cast<size_t>(c)], kMinColumnWidth, kMaxColumnWidth));
}

void T_kiv_vldialog::storeColumnWidths() const {
    std::array<std::int32_t, kStoredWidths> widths{};
    for (int c = 0; c < objGrid_->columnCount() && c < kStoredWidths; ++c)
        widths[static_cast<size_t>(c)] = objGrid_->columnWidth(c);
    t_reginifile store(StoreKind::Default, "Main", MainSettingsFile());
    store.SetPath(t_reginifile::PathLevel::Subsection, kWidthSection);
    store.WriteIntegerList("Dialog-TabWidth" + std::to_string(page_), kStoredWidths, false, widths);
}

t_item* T_kiv_vldialog::currentRecord() const {
    return page_ == PolygonsPage ? polygons_.Current() : templates_.Current();
}

void T_kiv_vldialog::fillObjGrid() {
    const QSignalBlocker block(objGrid_);
    const bool templates = page_ == TemplatesPage;
    const int columns = templates ? 6 : 2;
    if (objGrid_->columnCount() != columns) {
        objGrid_->setColumnCount(columns);
        objGrid_->setHorizontalHeaderLabels(
            headings(templates ? 172 : 173, columns, QStringLiteral(" ")));
    }
    const t_itemlist& list = templates ? static_cast<const t_itemlist&>(templates_) : polygons_;
    objGrid_->clearContents();
    objGrid_->setRowCount(std::max(1, list.Count()));
    static const std::array<const char*, 4> channels{"-", "X", "Y", "XY"};
    static const std::array<const char*, 3> procedures{"LIN", "PIL", "PDL"};
    for (int i = 0; i < list.Count(); ++i) {
        const t_item* record = list.ItemAt(i);
        QStringList cells{QLatin1Char(' ') + toQString(record->name)};
        if (const auto* t = dynamic_cast<const t_kivvorlage*>(record)) {
            QString correction = QStringLiteral("[Man]");
            if (t->HasFlag(t_kivvorlage::UsesPolygon))
                correction = toQString(t->polygonName);
            else if (t->HasFlag(t_kivvorlage::NoCorrection))
                correction.clear();
            const int procedure = std::clamp(t->GetInt(TV::Procedure), 0, 2);
            cells << QString::number(t->GetInt(TV::Cycles))
                  << QString::number(t->GetInt(TV::Positions)) << correction
                  << QString::fromLatin1(channels[t->GetInt(TV::Flags) & 3])
                  << QString::fromLatin1(procedures[static_cast<size_t>(procedure)]);
        } else if (const auto* p = dynamic_cast<const t_kivpolygon*>(record)) {
            cells << QString::number(p->Surfaces());
        }
        for (int c = 0; c < columns; ++c)
            objGrid_->setItem(i, c, new QTableWidgetItem(cells.value(c)));
    }
    if (list.CurrentIndex() >= 0) objGrid_->selectRow(list.CurrentIndex());
}

void T_kiv_vldialog::fillCorrectionList() {
    const QSignalBlocker block(msCorrlist_);
    msCorrlist_->clear();
    msCorrlist_->addItem(text(169, 1));
    msCorrlist_->addItem(text(169, 2));
    // The names as the list holds them now (its own names list follows only its edits).
    std::vector<std::string> names;
    polygons_.ListNames(&names);
    for (const std::string& name : names)
        msCorrlist_->addItem(toQString(name));
    msCorrlist_->setCurrentIndex(NoCorrections);
}

int T_kiv_vldialog::correctionIndex() const {
    return msCorrlist_->currentIndex();
}

const t_kivpolygon* T_kiv_vldialog::selectedPolygon() const {
    if (correctionIndex() < FirstPolygon) return nullptr;
    return dynamic_cast<const t_kivpolygon*>(
        polygons_.FindByName(fromQString(msCorrlist_->currentText())));
}

int T_kiv_vldialog::selectedKind() const {
    return std::max(kind_->checkedId(), 0);
}

// ---- templates ----

bool T_kiv_vldialog::templateShow(const t_kivvorlage& t) {
    const bool wasReady = ready_;
    ready_ = false;
    vlName_->setText(toQString(t.name));
    mpZykl_->SetValue(t.GetInt(TV::Cycles));
    if (QAbstractButton* kind = kind_->button(t.GetInt(TV::Kind))) kind->setChecked(true);
    mpAnz_->SetValue(t.GetInt(TV::Positions));
    mpStart_->SetValue(t.GetValue(TV::FirstPosition));
    mpDist_->SetValue(t.GetValue(TV::Step));
    int correction = t.HasFlag(t_kivvorlage::NoCorrection) ? NoCorrections : ManualCorrections;
    if (t.HasFlag(t_kivvorlage::UsesPolygon)) {
        const int index = polygons_.IndexOfName(t.polygonName);
        if (index >= 0) correction = FirstPolygon + index;
    }
    msCorrlist_->setCurrentIndex(correction);
    msWeg1_->SetValue(t.GetValue(TV::StartupWay));
    msWeg2_->SetValue(t.GetValue(TV::TurnBackWay));
    msChX_->setChecked(t.HasFlag(t_kivvorlage::LogX));
    msChY_->setChecked(t.HasFlag(t_kivvorlage::LogY));
    if (QAbstractButton* procedure = procedure_->button(t.GetInt(TV::Procedure)))
        procedure->setChecked(true);
    msPosDir1_->setChecked(!t.HasFlag(t_kivvorlage::Unidirectional));
    msPosDir2_->setChecked(t.HasFlag(t_kivvorlage::Unidirectional));
    fboxVorlage_->clear();
    for (const std::string& entry : recordHistory_->Texts())
        fboxVorlage_->addItem(toQString(entry));
    fboxVorlage_->setEditText(toQString(setup_.alias.ToStored(t.recordTemplate)));
    fillPositionsGrid(t);
    ready_ = wasReady;
    if (ready_) updateEnabling();
    return true;
}

bool T_kiv_vldialog::templateGetData(t_kivvorlage& t) {
    if (!msChX_->isChecked() && !msChY_->isChecked()) {
        ShowError(171);
        vlPages_->setCurrentWidget(loggingSheet_);
        msChX_->setFocus();
        return false;
    }
    t.name = trimmedText(vlName_->text());
    const int correction = correctionIndex();
    t.SetFlag(t_kivvorlage::PolygonCorrection, correction >= FirstPolygon);
    t.SetFlag(t_kivvorlage::NoCorrection, correction == NoCorrections);
    t.ResolvePolygon(fromQString(msCorrlist_->currentText()), polygons_);
    t.SetValue(TV::Cycles, mpZykl_->GetValue());
    t.SetValue(TV::Positions, mpAnz_->GetValue());
    t.SetValue(TV::Kind, selectedKind());
    const t_kivpolygon* polygon = t.HasFlag(t_kivvorlage::UsesPolygon) ? t.Polygon() : nullptr;
    if (polygon) {
        // Over a polygon the positions follow its surfaces: no variable differences, and a
        // full circle visits every surface and the first one again.
        if (selectedKind() == t_kivvorlage::VariablePitch)
            t.SetValue(TV::Kind, t_kivvorlage::PitchCircle);
        if (selectedKind() == t_kivvorlage::FullCircle)
            t.SetValue(TV::Positions, polygon->Surfaces() + 1);
    }
    if (t.GetInt(TV::Kind) == t_kivvorlage::PitchCircle) {
        t.SetValue(TV::FirstPosition, mpStart_->GetValue());
        t.SetValue(TV::Step, mpDist_->GetValue());
    }
    // The positions of the new kind before the grid is read: reading refills the grid, and
    // it must not show the positions of the kind the record had before.
    t.Recalculate();
    if (!polygon) readPositionsGrid(t);
    t.SetValue(TV::StartupWay, msWeg1_->GetValue());
    t.SetValue(TV::TurnBackWay, msWeg2_->GetValue());
    t.SetFlag(t_kivvorlage::LogX, msChX_->isChecked());
    t.SetFlag(t_kivvorlage::LogY, msChY_->isChecked());
    t.SetValue(TV::Procedure, std::max(procedure_->checkedId(), 0));
    t.SetFlag(t_kivvorlage::Unidirectional, msPosDir2_->isChecked());
    const std::string recordTemplate = trimmedText(fboxVorlage_->currentText());
    if (!recordTemplate.empty()) recordHistory_->Add(recordTemplate);
    if (recordTemplate != setup_.alias.ToStored(t.recordTemplate))
        t.recordTemplate = setup_.alias.FromStored(recordTemplate);
    return true;
}

bool T_kiv_vldialog::templateCompare(const t_kivvorlage& t) const {
    if (trimmedText(vlName_->text()) != t.name) return false;
    if (!fieldShows(*mpZykl_, t.GetValue(TV::Cycles)) || selectedKind() != t.GetInt(TV::Kind) ||
        !fieldShows(*mpStart_, t.GetValue(TV::FirstPosition)))
        return false;
    const int correction = correctionIndex();
    const bool usesPolygon = t.HasFlag(t_kivvorlage::UsesPolygon);
    if (correction == NoCorrections && (!t.HasFlag(t_kivvorlage::NoCorrection) || usesPolygon))
        return false;
    if (correction == ManualCorrections && (t.HasFlag(t_kivvorlage::NoCorrection) || usesPolygon))
        return false;
    if (correction >= FirstPolygon && !usesPolygon) return false;
    if (usesPolygon) {
        if (t.GetInt(TV::Kind) == t_kivvorlage::PitchCircle &&
            !fieldShows(*mpAnz_, t.GetValue(TV::Positions)))
            return false;
        if (fromQString(msCorrlist_->currentText()) != t.polygonName) return false;
    } else {
        if (correction == ManualCorrections && positionsGridDiffers(t)) return false;
        if (!fieldShows(*mpAnz_, t.GetValue(TV::Positions))) return false;
        // A full circle derives its difference; only a pitch circle takes it from the field.
        if (t.GetInt(TV::Kind) == t_kivvorlage::PitchCircle &&
            !fieldShows(*mpDist_, t.GetValue(TV::Step)))
            return false;
    }
    return fieldShows(*msWeg1_, t.GetValue(TV::StartupWay)) &&
           fieldShows(*msWeg2_, t.GetValue(TV::TurnBackWay)) &&
           std::max(procedure_->checkedId(), 0) == t.GetInt(TV::Procedure) &&
           msChX_->isChecked() == t.HasFlag(t_kivvorlage::LogX) &&
           msChY_->isChecked() == t.HasFlag(t_kivvorlage::LogY) &&
           msPosDir2_->isChecked() == t.HasFlag(t_kivvorlage::Unidirectional) &&
           fromQString(fboxVorlage_->currentText()) == setup_.alias.ToStored(t.recordTemplate);
}

void T_kiv_vldialog::fillPositionsGrid(const t_kivvorlage& t) {
    const QSignalBlocker block(msGrid_);
    const int n = std::max(t.GetInt(TV::Positions), 0);
    msGrid_->setRowCount(n);
    const bool manual = mode_ == EditMode && correctionIndex() == ManualCorrections;
    const bool variable = selectedKind() == t_kivvorlage::VariablePitch;
    const QColor editable = palette().color(QPalette::ToolTipBase);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(number(t.PointValue(r, c)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const bool canEdit = manual && (c > 0 || variable);
            setEditable(item, canEdit);
            if (canEdit) item->setBackground(editable);
            msGrid_->setItem(r, c, item);
        }
}

bool T_kiv_vldialog::positionsGridDiffers(const t_kivvorlage& t) const {
    if (t.HasFlag(t_kivvorlage::UsesPolygon) || t.HasFlag(t_kivvorlage::NoCorrection)) return false;
    const bool variable = selectedKind() == t_kivvorlage::VariablePitch;
    const int rows = std::min(t.GetInt(TV::Positions), msGrid_->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = variable ? 0 : 1; c < 3; ++c) {
            bool valid = false;
            const double value = ParseNumber(fromQString(cellText(msGrid_, r, c)), 0.0, &valid);
            if (valid && std::fabs(value - t.PointValue(r, c)) >= kSameNumber) return true;
        }
    return false;
}

void T_kiv_vldialog::readPositionsGrid(t_kivvorlage& t) {
    if (t.HasFlag(t_kivvorlage::UsesPolygon) || t.HasFlag(t_kivvorlage::NoCorrection)) return;
    const bool variable = selectedKind() == t_kivvorlage::VariablePitch;
    const int rows = std::min(t.GetInt(TV::Positions), msGrid_->rowCount());
    for (int r = 0; r < rows; ++r) {
        std::array<double, 3> values{t.PointValue(r, TP::Position),
                                     t.PointValue(r, TP::XCorrection),
                                     t.PointValue(r, TP::YCorrection)};
        for (int c = variable ? 0 : 1; c < 3; ++c) {
            bool valid = false;
            const double value = ParseNumber(fromQString(cellText(msGrid_, r, c)), 0.0, &valid);
            if (valid) values[static_cast<size_t>(c)] = value;
        }
        t.SetPoint(r, values[0], values[1], values[2]);
    }
    if (variable) t.SortPositions();
    // Refilled in every case: a cell that held no number shows the record's value again.
    fillPositionsGrid(t);
}

void T_kiv_vldialog::rebuildPositionsGrid() {
    t_kivvorlage t;
    const int correction = correctionIndex();
    t.SetFlag(t_kivvorlage::PolygonCorrection, correction >= FirstPolygon);
    t.SetFlag(t_kivvorlage::NoCorrection, correction == NoCorrections);
    t.ResolvePolygon(fromQString(msCorrlist_->currentText()), polygons_);
    // N is set while the fresh template is a full circle, so its difference (360 / (N − 1))
    // is what new variable positions step by.
    t.SetValue(TV::Positions, mpAnz_->GetValue());
    int kind = selectedKind();
    const t_kivpolygon* polygon = t.HasFlag(t_kivvorlage::UsesPolygon) ? t.Polygon() : nullptr;
    if (polygon && kind == t_kivvorlage::VariablePitch) kind = t_kivvorlage::PitchCircle;
    t.SetValue(TV::Kind, kind);
    if (polygon && kind == t_kivvorlage::FullCircle)
        t.SetValue(TV::Positions, polygon->Surfaces() + 1);
    if (kind == t_kivvorlage::PitchCircle) {
        t.SetValue(TV::FirstPosition, mpStart_->GetValue());
        t.SetValue(TV::Step, mpDist_->GetValue());
    }
    t.Recalculate();
    if (kind == t_kivvorlage::VariablePitch) {
        const int n = t.GetInt(TV::Positions);
        const int oldRows = msGrid_->rowCount();
        for (int r = 0; r < n; ++r) {
            double position = t.PointValue(r, TP::Position);
            if (r < oldRows) {
                bool valid = false;
                const double cell = ParseNumber(fromQString(cellText(msGrid_, r, 0)), 0.0, &valid);
                if (valid) position = cell;
            } else if (r > 0) {
                position = t.PointValue(r - 1, TP::Position) + t.GetValue(TV::Step);
            }
            t.SetPoint(r, position, 0.0, 0.0);
        }
    }
    readPositionsGrid(t);
    fillPositionsGrid(t);
}

void T_kiv_vldialog::MSGridExit() {
    if (!ready_ || mode_ != EditMode || correctionIndex() != ManualCorrections) return;
    t_kivvorlage copy;
    if (const t_item* current = templates_.Current()) copy.Assign(*current);
    // The grid belongs to the controls, which may already say "manual corrections" and
    // another number or kind of positions than the record.
    copy.SetFlag(t_kivvorlage::PolygonCorrection, false);
    copy.SetFlag(t_kivvorlage::NoCorrection, false);
    copy.SetValue(TV::Positions, msGrid_->rowCount());
    copy.SetValue(TV::Kind, selectedKind());
    ready_ = false;
    readPositionsGrid(copy);
    ready_ = true;
    updateEnabling();
}

// ---- polygons ----

bool T_kiv_vldialog::polygonShow(const t_kivpolygon& p) {
    const bool wasReady = ready_;
    ready_ = false;
    vlName_->setText(toQString(p.name));
    polAnz_->SetValue(p.Surfaces());
    fillPolygonGrid(p);
    ready_ = wasReady;
    if (ready_) updateEnabling();
    return true;
}

bool T_kiv_vldialog::polygonGetData(t_kivpolygon& p) {
    p.name = trimmedText(vlName_->text());
    p.SetValue(t_kivpolygon::ValueIndex::Surfaces, polAnz_->GetValue());
    readPolygonGrid(p);
    return true;
}

bool T_kiv_vldialog::polygonCompare(const t_kivpolygon& p) const {
    return trimmedText(vlName_->text()) == p.name && !polygonGridDiffers(p) &&
           fieldShows(*polAnz_, p.Surfaces());
}

void T_kiv_vldialog::fillPolygonGrid(const t_kivpolygon& p) {
    const QSignalBlocker block(polGrid_);
    const int n = p.Surfaces();
    polGrid_->setRowCount(n);
    const bool editable = mode_ == EditMode && page_ == PolygonsPage;
    for (int r = 0; r < n; ++r) {
        const std::array<QString, 4> cells{QString::number(r + 1), number(p.SurfaceAngle(r)),
                                           number(p.XError(r)), number(p.YError(r))};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[static_cast<size_t>(c)]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            setEditable(item, editable && c >= 2);
            polGrid_->setItem(r, c, item);
            colourPolygonCell(r, c);
        }
    }
}

void T_kiv_vldialog::colourPolygonCell(int row, int column) {
    QTableWidgetItem* item = polGrid_->item(row, column);
    if (!item || !(item->flags() & Qt::ItemIsEditable)) return;
    const QSignalBlocker block(polGrid_);
    bool valid = false;
    ParseCellNumber(item->text(), NumericCellDelegate::PointOrComma, &valid);
    item->setBackground(valid ? palette().color(QPalette::ToolTipBase) : QColor(Qt::red));
}

bool T_kiv_vldialog::polygonGridDiffers(const t_kivpolygon& p) const {
    const int rows = std::min(p.Surfaces(), polGrid_->rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 2; c < 4; ++c) {
            bool valid = false;
            const double value = ParseCellNumber(cellText(polGrid_, r, c),
                                                 NumericCellDelegate::PointOrComma, &valid);
            const double stored = c == 2 ? p.XError(r) : p.YError(r);
            if (!valid || std::fabs(value - stored) >= kSameNumber) return true;
        }
    return false;
}

void T_kiv_vldialog::readPolygonGrid(t_kivpolygon& p) {
    const int rows = std::min(p.Surfaces(), polGrid_->rowCount());
    for (int r = 0; r < rows; ++r) {
        std::array<double, 2> errors{p.XError(r), p.YError(r)};
        for (int c = 2; c < 4; ++c) {
            bool valid = false;
            const double value = ParseCellNumber(cellText(polGrid_, r, c),
                                                 NumericCellDelegate::PointOrComma, &valid);
            if (valid) errors[static_cast<size_t>(c - 2)] = value;
        }
        p.SetError(r, errors[0], errors[1]);
    }
    fillPolygonGrid(p);
}

void T_kiv_vldialog::rebuildPolygonGrid() {
    t_kivpolygon p;
    p.SetValue(t_kivpolygon::ValueIndex::Surfaces, polAnz_->GetValue());
    p.name = t_kivpolygon::DefaultName(p.Surfaces());
    readPolygonGrid(p);
}

void T_kiv_vldialog::PolGridExit() {
    if (!ready_ || mode_ != EditMode || page_ != PolygonsPage) return;
    t_kivpolygon copy;
    if (const auto* current = dynamic_cast<const t_kivpolygon*>(polygons_.Current()))
        copy.Assign(*current);
    copy.SetValue(t_kivpolygon::ValueIndex::Surfaces, polAnz_->GetValue());
    ready_ = false;
    readPolygonGrid(copy);
    ready_ = true;
    updateEnabling();
}

// ---- control changes ----

void T_kiv_vldialog::OnControlChange(QObject* control) {
    if (!ready_) return;
    auto* widget = qobject_cast<QWidget*>(control);
    if (control == autoNameButton_) {
        autoName();
    } else if (control == sButton_) {
        chooseRecordTemplate();
    } else if (control == acceptButton_) {
        accept_();
    } else if (control == resetButton_) {
        reset_();
    } else if (control == addButton_) {
        add_();
    } else if (control == deleteButton_) {
        delete_();
    } else if (widget && widget != msGrid_ && positionSheet_->isAncestorOf(widget)) {
        rebuildPositionsGrid();
    } else if (widget && widget != polGrid_ && polPanel_->isAncestorOf(widget)) {
        rebuildPolygonGrid();
    }
    updateEnabling();
}

void T_kiv_vldialog::onnameexit() {
    if (ready_) updateEnabling();
}

void T_kiv_vldialog::ObjGridClick(int row) {
    if (!ready_) return;
    const t_itemlist& list =
        page_ == PolygonsPage ? static_cast<const t_itemlist&>(polygons_) : templates_;
    if (row < 0 || row >= list.Count()) return;
    // Pending edits are applied, added or reset first: the grid is disabled until then.
    if (mode_ == EditMode && !nothingToApply_) return;
    ready_ = false;
    handling_->SelectAndShow(row);
    fillObjGrid();
    ready_ = true;
    updateEnabling();
}

void T_kiv_vldialog::autoName() {
    std::unique_ptr<t_item> copy = templates_.NewCopyOfCurrent();
    auto* t = dynamic_cast<t_kivvorlage*>(copy.get());
    if (!t) return;
    if (!templates_.Current()) t->ResolvePolygon(std::nullopt, polygons_);
    if (templateGetData(*t)) vlName_->setText(toQString(t->DisplayName()));
}

void T_kiv_vldialog::chooseRecordTemplate() {
    std::string name = setup_.alias.FromStored(fromQString(fboxVorlage_->currentText()));
    t_foldermemory folders;
    if (!setup_.folders.empty()) folders.folder = setup_.alias.FromStored(setup_.folders.front());
    folders.defaultFolder = folders.folder;
    if (!FileDialog(t_nuvfilecontrol::kOpenDialog, {}, name, FileFilter(2), ".PVL", &folders))
        return;
    fboxVorlage_->setEditText(toQString(setup_.alias.ToStored(name)));
}

bool T_kiv_vldialog::runningUses(const t_kivpolygon* polygon) const {
    if (!polygon || !setup_.runningTemplate) return false;
    const t_kivvorlage* running = setup_.runningTemplate();
    return running && running->Polygon() == polygon;
}

void T_kiv_vldialog::accept_() {
    if (page_ == PolygonsPage) {
        const auto* polygon = dynamic_cast<const t_kivpolygon*>(polygons_.Current());
        if (!polygon) return;
        // The running measurement reads the surfaces and errors of this very record.
        if (runningUses(polygon)) {
            ShowNumberedError(kPolygonInRunningMeasurement,
                              FormatText(kPolygonInRunningMeasurement, polygon->name));
            return;
        }
        const int users = templates_.CountUsers(polygon);
        if (users >= 1 && AskWarningYesNo(0, FormatText(178, polygon->name, users), mrNo) != mrYes)
            return;
    }
    ready_ = false;
    handling_->ApplyToCurrent();
    fillObjGrid();
    ready_ = true;
}

void T_kiv_vldialog::reset_() {
    ready_ = false;
    handling_->ShowCurrent();
    ready_ = true;
}

void T_kiv_vldialog::add_() {
    ready_ = false;
    const int index = handling_->AddFromEdit();
    ready_ = true;
    if (index < 0) return;
    fillObjGrid();
    if (QTableWidgetItem* top = objGrid_->item(std::max(0, index - 6), 0))
        objGrid_->scrollToItem(top, QAbstractItemView::PositionAtTop);
}

void T_kiv_vldialog::delete_() {
    t_item* current = currentRecord();
    if (!current) return;
    if (page_ == TemplatesPage) {
        const t_kivvorlage* running = setup_.runningTemplate ? setup_.runningTemplate() : nullptr;
        if (running && running->name == current->name) {
            ShowNumberedError(kTemplateInRunningMeasurement,
                              FormatText(kTemplateInRunningMeasurement, current->name));
            return;
        }
        if (AskYesNo(9625) != mrYes) return;
    } else {
        const auto* polygon = static_cast<const t_kivpolygon*>(current);
        // Templates hold a reference to their polygon: deleting it under them would leave
        // them pointing at a freed record.
        const int users = templates_.CountUsers(polygon);
        if (users >= 1) {
            ShowNumberedError(175, FormatText(175, polygon->name, users));
            return;
        }
        if (runningUses(polygon)) {
            ShowNumberedError(kPolygonInRunningMeasurement,
                              FormatText(kPolygonInRunningMeasurement, polygon->name));
            return;
        }
        if (AskYesNo(0, FormatText(177, polygon->name)) != mrYes) return;
    }
    ready_ = false;
    handling_->DeleteCurrent();
    fillObjGrid();
    ready_ = true;
}

// ---- enabling ----

void T_kiv_vldialog::applyReadOnly() {
    for (QWidget* control : controls_)
        control->setEnabled(false);
    for (QTableWidget* grid : {msGrid_, polGrid_})
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void T_kiv_vldialog::updateEnabling() {
    const bool wasReady = ready_;
    ready_ = false;
    msGrid_->setVisible(correctionIndex() > NoCorrections);
    if (mode_ != EditMode) {
        nothingToApply_ = true;
        for (QPushButton* b : resultButtons_)
            b->setEnabled(true);
        ready_ = wasReady;
        return;
    }
    for (QWidget* control : controls_)
        control->setEnabled(true);
    if (page_ == TemplatesPage) {
        const t_kivpolygon* polygon = selectedPolygon();
        if (polygon) {
            if (selectedKind() == t_kivvorlage::FullCircle)
                mpAnz_->SetValue(polygon->Surfaces() + 1);
            else if (selectedKind() == t_kivvorlage::VariablePitch)
                kind_->button(t_kivvorlage::PitchCircle)->setChecked(true);
            mpDist_->SetValue(polygon->GetValue(t_kivpolygon::ValueIndex::Pitch));
        }
        const bool pitch = selectedKind() == t_kivvorlage::PitchCircle;
        mpAnz_->setEnabled(!polygon || pitch);
        mpStart_->setEnabled(pitch);
        mpDist_->setEnabled(pitch && !polygon);
        kind_->button(t_kivvorlage::VariablePitch)->setEnabled(!polygon);
    }
    const t_item_handling::NameCheck check = handling_->CheckName(fromQString(vlName_->text()));
    objGrid_->setEnabled(check.unchanged);
    deleteButton_->setEnabled(check.unchanged);
    acceptButton_->setEnabled(check.canApply);
    resetButton_->setEnabled(!check.nothingToApply);
    addButton_->setEnabled(check.canAdd);
    nothingToApply_ = check.nothingToApply;
    for (QPushButton* b : resultButtons_)
        b->setEnabled(nothingToApply_);
    ready_ = wasReady;
}

bool T_kiv_vldialog::eventFilter(QObject* watched, QEvent* event) {
    // The first click of a double-click already selected the row and refilled the grid, so
    // the grid itself no longer tells a double-click: the viewport's event is taken here.
    if (watched == objGrid_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        mode_ == SelectMode && ready_) {
        const int row = objGrid_->rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        if (row >= 0 && row < templates_.Count()) {
            ObjGridClick(row);
            done(ResultAccept);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- closing ----

void T_kiv_vldialog::done(int result) {
    if (mode_ == SelectMode && result != ResultCancel &&
        !templateGetData(static_cast<t_kivvorlage&>(templates_.WorkCopy(1))))
        return;
    if (mode_ == EditMode) {
        if (ready_) updateEnabling();
        if (!nothingToApply_) return;
        if (const t_item* current = templates_.Current()) templates_.WorkCopy(1).Assign(*current);
        polygons_.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        templates_.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        storeColumnWidths();
    } else if (mode_ == SelectMode && result != ResultCancel) {
        templates_.Save(StoreKind::IniFile, t_itemlist::ListPart::CurrentIndex);
        storeColumnWidths();
    }
    lastSubPage = vlPages_->currentIndex();
    QDialog::done(result);
}

// ---- entry points ----

int OpenTemplateEditor(QWidget* owner, int code, t_kivpolygonliste& polygons,
                       t_kivvorlagenliste& templates, const TemplateEditorSetup& setup) {
    T_kiv_vldialog dialog(owner, (code >> 8) & 0xFF, polygons, templates, setup);
    ModalDialogScope modal;
    return dialog.exec();
}

void InstallTemplateEditor(QWidget* owner, t_kivpolygonliste& polygons,
                           t_kivvorlagenliste& templates,
                           std::function<TemplateEditorSetup()> setup) {
    templates.onEditorRequest =
        [owner, &polygons, setup = std::move(setup)](t_kivvorlagenliste& list, int code, int) {
            return OpenTemplateEditor(owner, code, polygons, list,
                                      setup ? setup() : TemplateEditorSetup{});
        };
}

const t_kivvorlage* SelectMeasurementTemplate(t_kivvorlagenliste& templates) {
    if (templates.RequestEditor(T_kiv_vldialog::SelectMode, 8) != T_kiv_vldialog::ResultAccept)
        return nullptr;
    return dynamic_cast<const t_kivvorlage*>(&templates.WorkCopy(1));
}
