#include "app/settings/mspezdialog.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/shellcommand.h"
#include "controls/numericedit.h"
#include "controls/penboxes.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "settings/extstringlist.h"
#include "settings/global2dgrafikparameter.h"
#include "settings/reginifile.h"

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
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

constexpr int kInvalidDateText = 7280;
constexpr int kInvalidTimeText = 7281;
constexpr int kStandardNotSavedText = 8150;
constexpr int kSaveChartDefaultsText = 364;
constexpr int kLoadChartDefaultsText = 365;
constexpr int kStandardNamesText = 242;
constexpr int kMinLineWidth = 1;
constexpr int kMaxLineWidth = 5;

// The evaluation curves the chart page styles: the style entry of the chart parameters each
// one takes its line from, and the message text that names it in the legend.
struct ChartFunction {
    int entry;
    int text, item;
};
constexpr ChartFunction kChartFunctions[] = {
    {2, 256, 1}, {3, 256, 2}, {4, 257, 1},  {5, 257, 2},  {6, 257, 3},  {7, 261, 1},
    {8, 261, 2}, {9, 257, 4}, {10, 258, 1}, {11, 258, 2}, {12, 258, 3},
};

// The chart views an evaluation menu offers, in its order; the views 2 … 5 tell only under
// ISO 230-2 from the total graphics.
struct ChartView {
    int view;
    const char* caption;
    bool isoOnly;
};
constexpr ChartView kChartViews[] = {
    {1, "Total graphics", false},
    {2, "Mean deviations", true},
    {3, "Positive directed deviations", true},
    {4, "Negative directed deviations", true},
    {5, "Backlash", true},
    {0, "User defined", false},
};
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// The lines of the curves the dialog styles, from one set of chart parameters into another;
// the captions stay with their owner.
void copyCurveLines(const t_global2dgrafikparameter& from, t_global2dgrafikparameter& to) {
    for (const ChartFunction& f : kChartFunctions) {
        t_grafikentry& target = *to.Entry(f.entry);
        const std::string caption = target.caption;
        target = *from.Entry(f.entry);
        target.caption = caption;
    }
}

QComboBox* historyBox(QWidget* parent, const QString& name, int maxLength) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    box->setMinimumWidth(260);
    return box;
}

} // namespace

T_kiv_mspezdialog::T_kiv_mspezdialog(t_kivdaten& record, t_protokollzusatz& additional,
                                     t_elcglobalobject& settings, const std::string& historyFile,
                                     QWidget* parent)
    : T_nuv_globaldialog1(parent), record_(record), additional_(additional), settings_(settings) {
    setObjectName(QStringLiteral("T_kiv_mspezdialog"));
    setWindowTitle(QStringLiteral("Settings for the measured value file"));
    auto history = [&](const std::string& name) {
        return std::make_unique<t_extstringlist>(
            1, t_extstringlist::kRemoveOldest, kHistoryEntries, "", historyFile,
            historyFile.empty() ? std::string() : HistorySection(name));
    };
    nameHistory_ = history("History_Messreihe-Namen");
    commentHistory_ = history("History_Messreihe-Kommentare");
    const int titles = std::clamp(additional_.titleCount, 0, t_protokollzusatz::kMaxTitles);
    for (int t = 1; t <= titles; ++t)
        dataHistories_.push_back(history("History_Messreihe-Daten" + std::to_string(t)));
    buildGeneralPage(AddPage(QStringLiteral("General data"),
                             QStringLiteral("Name, comment, date and record data of the file.")));
    buildEvaluationPage(AddPage(QStringLiteral("Evaluation"),
                                QStringLiteral("The standard and the curves the charts show.")));
    buildChartPage(AddPage(QStringLiteral("Graphical presentation"),
                           QStringLiteral("The line of each evaluation curve in the charts.")));
    const bool mayEditCharts =
        SendShellCommand(this, scServiceLevel, ServiceLevelQuery::Plain) > 0 ||
        settings_.Flag2(GlobalFlag2::MayEditCharts);
    SetPageVisible(ChartPage, mayEditCharts);
}

void T_kiv_mspezdialog::ForNewMeasurement() {
    SetPageVisible(EvaluationPage, false);
    SetPageVisible(ChartPage, false);
}

T_kiv_mspezdialog::~T_kiv_mspezdialog() = default;

void T_kiv_mspezdialog::buildGeneralPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout();
    name_ = historyBox(page, QStringLiteral("Name"), kNameLength);
    comment_ = historyBox(page, QStringLiteral("Comment"), kCommentLength);
    date_ = new QDateEdit(page);
    date_->setObjectName(QStringLiteral("Date"));
    date_->setDisplayFormat(kDateFormat);
    date_->setCalendarPopup(true);
    date_->setMinimumWidth(date_->sizeHint().width() + fontMetrics().averageCharWidth() * 2);
    time_ = new QTimeEdit(page);
    time_->setObjectName(QStringLiteral("Time"));
    time_->setDisplayFormat(kTimeFormat);
    auto* when = new QHBoxLayout();
    when->addWidget(date_);
    when->addWidget(time_);
    when->addStretch(1);
    form->addRow(QStringLiteral("Name:"), name_);
    form->addRow(QStringLiteral("Comment:"), comment_);
    form->addRow(QStringLiteral("Date, time:"), when);
    for (size_t t = 0; t < dataHistories_.size(); ++t) {
        auto* box = historyBox(page, QStringLiteral("Data%1").arg(t + 1), kDataLength);
        data_.push_back(box);
        form->addRow(toQString(additional_.titles[t]) + QLatin1Char(':'), box);
    }
    layout->addLayout(form);

    // Which datum names the record in its title: the name, the comment or an additional one.
    auto* choice = new QGroupBox(QStringLiteral("Report title parameter"), page);
    auto* choiceLayout = new QGridLayout(choice);
    titleChoice_ = new QButtonGroup(this);
    auto radio = [&](const QString& caption, int index) {
        auto* button = new QRadioButton(caption, choice);
        button->setObjectName(QStringLiteral("Title%1").arg(index));
        titleChoice_->addButton(button, index);
        const int place = titleChoice_->buttons().size() - 1;
        choiceLayout->addWidget(button, place / 2, place % 2);
    };
    radio(QStringLiteral("Name"), RecordDataIndex::SampleName);
    radio(QStringLiteral("Comment"), RecordDataIndex::Comment);
    for (size_t t = 0; t < data_.size(); ++t)
        radio(toQString(additional_.titles[t]), static_cast<int>(t) + 1);
    layout->addWidget(choice);

    saveAsStandard_ =
        new QCheckBox(QStringLiteral("Save settings as standard for new measurements"), page);
    saveAsStandard_->setObjectName(QStringLiteral("SaveAsStandard"));
    layout->addWidget(saveAsStandard_);
    layout->addStretch(1);
}

void T_kiv_mspezdialog::fillHistory(QComboBox* box, const t_extstringlist& history,
                                    const std::string& text) {
    box->clear();
    for (const std::string& entry : history.Texts())
        box->addItem(toQString(entry));
    box->setEditText(toQString(text));
}

void T_kiv_mspezdialog::loadGeneral() {
    fillHistory(name_, *nameHistory_, record_.sample.Text(t_xycomment::Name));
    fillHistory(comment_, *commentHistory_, record_.sample.Text(t_xycomment::Comment));
    for (size_t t = 0; t < data_.size(); ++t)
        fillHistory(data_[t], *dataHistories_[t], record_.recordData[t]);
    const QDate date =
        QDate::fromString(toQString(record_.sample.Text(t_xycomment::Date)), kDateFormat);
    const QTime time =
        QTime::fromString(toQString(record_.sample.Text(t_xycomment::Time)), kTimeFormat);
    date_->setDate(date.isValid() ? date : QDate::currentDate());
    time_->setTime(time.isValid() ? time : QTime::currentTime());
    // A title datum the record cannot show (a title no longer there) falls back to the name.
    int index = record_.recordDataIndex;
    const bool known = (index >= 1 && index <= static_cast<int>(data_.size())) ||
                       index == RecordDataIndex::Comment;
    if (!known) index = RecordDataIndex::SampleName;
    titleChoice_->button(index)->setChecked(true);
    saveAsStandard_->setChecked(settings_.Flag(GlobalFlag::SaveAsStandard));
}

void T_kiv_mspezdialog::LoadPage(int mode) {
    if (mode == LoadOpening) {
        loadGeneral();
        loadEvaluation();
        loadChart();
    }
    T_nuv_globaldialog1::LoadPage(mode);
}

bool T_kiv_mspezdialog::StorePage(int mode) {
    bool stored = true;
    switch (ActivePage()) {
    case GeneralPage:
        stored = storeGeneral(mode);
        break;
    case EvaluationPage:
        storeEvaluation();
        break;
    case ChartPage:
        stored = storeChart();
        break;
    default:
        break;
    }
    return stored && T_nuv_globaldialog1::StorePage(mode);
}

void T_kiv_mspezdialog::OnControlChange(QObject* control) {
    if (control == standard_) {
        fillViews(standard_->checkedId(), view_->currentData().toInt());
    } else if (control == chartChannel_ || control == chartFunctions_) {
        showChartEntry();
    } else if (control == chartShown_ || control == chartStyle_ || control == chartWidth_ ||
               control == chartColour_) {
        takeChartField(control);
    } else if (control == liveUpdate_) {
        showLive(); // what was edited before shows at once, too
    } else if (control == saveDefaults_) {
        saveChartDefaults();
    } else if (control == loadDefaults_) {
        loadChartDefaults();
    }
    T_nuv_globaldialog1::OnControlChange(control);
}

void T_kiv_mspezdialog::done(int result) {
    if (result != ResultOk && liveChanged_) {
        for (size_t c = 0; c < 2; ++c)
            *chartStyles_[c] = *storedStyles_[c];
        applyChartStyles();
    }
    T_nuv_globaldialog1::done(result);
}

bool T_kiv_mspezdialog::storeGeneral(int mode) {
    if (!date_->date().isValid()) {
        ShowError(kInvalidDateText);
        date_->setFocus();
        return false;
    }
    if (!time_->time().isValid()) {
        ShowError(kInvalidTimeText);
        time_->setFocus();
        return false;
    }
    const std::string name = fromQString(name_->currentText().left(kNameLength));
    const std::string comment = fromQString(comment_->currentText().left(kCommentLength));
    std::vector<std::string> data;
    for (QComboBox* box : data_)
        data.push_back(fromQString(box->currentText().left(kDataLength)));
    const int checked = titleChoice_->checkedId();
    const int dataIndex = checked > 0 ? checked : RecordDataIndex::SampleName;

    // Leaving the page is no decision yet; "Ok" and "Accept" are. The standard is written
    // first: when that fails, nothing of the page has been taken yet.
    if (mode != StoreLeaving && saveAsStandard_->isChecked()) {
        t_protokollzusatz standard = additional_;
        standard.standardData[0] = name;
        standard.standardData[1] = comment;
        std::copy(data.begin(), data.end(), standard.data.begin());
        standard.dataIndex = dataIndex;
        if (!standard.WriteData(standard.fileName)) {
            ShowNumberedError(kStandardNotSavedText,
                              FormatText(kStandardNotSavedText, standard.fileName));
            return false;
        }
        additional_.Assign(standard);
    }
    const std::array<std::pair<int, std::string>, 4> texts = {{
        {t_xycomment::Name, name},
        {t_xycomment::Comment, comment},
        {t_xycomment::Date, fromQString(date_->date().toString(kDateFormat))},
        {t_xycomment::Time, fromQString(time_->time().toString(kTimeFormat))},
    }};
    for (const auto& [which, text] : texts) {
        if (record_.sample.Text(which) != text) recordChanged_ = true;
        record_.sample.SetText(which, text);
    }
    if (!std::equal(data.begin(), data.end(), record_.recordData.begin()) ||
        record_.recordDataIndex != dataIndex)
        recordChanged_ = true;
    std::copy(data.begin(), data.end(), record_.recordData.begin());
    record_.recordDataIndex = dataIndex;
    settings_.SetFlag(GlobalFlag::SaveAsStandard, saveAsStandard_->isChecked());
    nameHistory_->Add(name);
    commentHistory_->Add(comment);
    for (size_t t = 0; t < data.size(); ++t)
        dataHistories_[t]->Add(data[t]);
    return true;
}

void T_kiv_mspezdialog::buildEvaluationPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* standards = new QGroupBox(QStringLiteral("Evaluation standard"), page);
    auto* standardsLayout = new QVBoxLayout(standards);
    standard_ = new QButtonGroup(this);
    for (int s = t_kivscandaten::VDI3441; s <= t_kivscandaten::ISO230_2; ++s) {
        auto* button = new QRadioButton(toQString(LoadText(kStandardNamesText, s)), standards);
        button->setObjectName(QStringLiteral("Standard%1").arg(s));
        standard_->addButton(button, s);
        standardsLayout->addWidget(button);
    }
    layout->addWidget(standards);
    auto* form = new QFormLayout();
    view_ = new QComboBox(page);
    view_->setObjectName(QStringLiteral("ChartView"));
    form->addRow(QStringLiteral("Curves in the charts:"), view_);
    layout->addLayout(form);
    layout->addStretch(1);
    connect(standard_, &QButtonGroup::idClicked, this, [this] { OnControlChange(standard_); });
}

void T_kiv_mspezdialog::fillViews(int standard, int view) {
    const bool iso = standard == t_kivscandaten::ISO230_2;
    // Under a VDI standard every view above 0 draws the total graphics.
    if (!iso && view > 1) view = 1;
    view_->clear();
    for (const ChartView& v : kChartViews)
        if (iso || !v.isoOnly) view_->addItem(QString::fromLatin1(v.caption), v.view);
    const int index = view_->findData(view);
    view_->setCurrentIndex(index >= 0 ? index : 0);
}

void T_kiv_mspezdialog::loadEvaluation() {
    QAbstractButton* standard = standard_->button(record_.Standard());
    if (!standard) standard = standard_->button(t_kivscandaten::VDI3441);
    standard->setChecked(true);
    fillViews(record_.Standard(), record_.ChartView());
}

void T_kiv_mspezdialog::storeEvaluation() {
    using Kind = t_kivdaten::ParameterKind;
    const int standard = standard_->checkedId();
    int view = view_->currentData().toInt();
    // A VDI view 2 … 5 looks like the total graphics it is shown as: keep it unchanged.
    if (standard != t_kivscandaten::ISO230_2 && view == 1 && record_.ChartView() > 1)
        view = record_.ChartView();
    if (standard != record_.Standard() || view != record_.ChartView()) recordChanged_ = true;
    if (standard != record_.Standard()) record_.SetParameter(Kind::Standard, standard);
    record_.SetParameter(Kind::ChartView, view);
}

void T_kiv_mspezdialog::buildChartPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout();
    chartChannel_ = new QComboBox(page);
    chartChannel_->setObjectName(QStringLiteral("ChartChannel"));
    top->addWidget(new QLabel(QStringLiteral("Evaluation of:"), page));
    top->addWidget(chartChannel_);
    top->addStretch(1);
    liveUpdate_ = new QCheckBox(QStringLiteral("Live update"), page);
    liveUpdate_->setObjectName(QStringLiteral("LiveUpdate"));
    top->addWidget(liveUpdate_);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout();
    chartFunctions_ = new QListWidget(page);
    chartFunctions_->setObjectName(QStringLiteral("ChartFunctions"));
    int widest = 0;
    for (const ChartFunction& f : kChartFunctions) {
        const QString caption = toQString(LoadText(f.text, f.item));
        widest = std::max(widest, fontMetrics().horizontalAdvance(caption));
        auto* item = new QListWidgetItem(caption, chartFunctions_);
        item->setData(Qt::UserRole, f.entry);
    }
    chartFunctions_->setMinimumWidth(widest + 3 * fontMetrics().height());
    middle->addWidget(chartFunctions_, 1);

    auto* line = new QGroupBox(QStringLiteral("Line"), page);
    auto* form = new QFormLayout(line);
    chartShown_ = new QCheckBox(QStringLiteral("Show the curve"), line);
    chartShown_->setObjectName(QStringLiteral("ChartShown"));
    chartStyle_ = NewLineStyleBox(line);
    chartStyle_->setObjectName(QStringLiteral("ChartStyle"));
    chartWidth_ = new T_LongEdit(line);
    chartWidth_->setObjectName(QStringLiteral("ChartWidth"));
    chartWidth_->SetRange(kMinLineWidth, kMinLineWidth, 1, kMaxLineWidth);
    chartWidth_->setMinimumWidth(60);
    chartColour_ = NewColourBox(line);
    chartColour_->setObjectName(QStringLiteral("ChartColour"));
    form->addRow(chartShown_);
    form->addRow(QStringLiteral("Line style:"), chartStyle_);
    form->addRow(QStringLiteral("Line thickness:"), chartWidth_);
    form->addRow(QStringLiteral("Line color:"), chartColour_);
    middle->addWidget(line, 1, Qt::AlignTop);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout();
    saveDefaults_ = new QPushButton(QStringLiteral("Save settings\nas defaults"), page);
    saveDefaults_->setObjectName(QStringLiteral("SaveDefaults"));
    loadDefaults_ = new QPushButton(QStringLiteral("Load\ndefault settings"), page);
    loadDefaults_->setObjectName(QStringLiteral("LoadDefaults"));
    buttons->addWidget(saveDefaults_);
    buttons->addWidget(loadDefaults_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto changed = [this](QObject* control) {
        return [this, control] {
            if (!showingChart_) OnControlChange(control);
        };
    };
    connect(chartChannel_, &QComboBox::currentIndexChanged, this, changed(chartChannel_));
    connect(chartFunctions_, &QListWidget::currentRowChanged, this, changed(chartFunctions_));
    connect(chartShown_, &QCheckBox::toggled, this, changed(chartShown_));
    connect(liveUpdate_, &QCheckBox::toggled, this, changed(liveUpdate_));
    connect(chartStyle_, &QComboBox::currentIndexChanged, this, changed(chartStyle_));
    connect(chartWidth_, &T_LongEdit::valueChanged, this, changed(chartWidth_));
    connect(chartColour_, &QComboBox::currentIndexChanged, this, changed(chartColour_));
    connect(saveDefaults_, &QPushButton::clicked, this, changed(saveDefaults_));
    connect(loadDefaults_, &QPushButton::clicked, this, changed(loadDefaults_));
}

void T_kiv_mspezdialog::loadChart() {
    for (size_t c = 0; c < 2; ++c) {
        // The entries the record does not use keep the defaults, so that saving them as
        // defaults changes only what the dialog shows.
        chartStyles_[c] = std::make_unique<t_global2dgrafikparameter>(settings_.chartGroups[c]);
        record_.Channel(static_cast<int>(c))->StoreChartStyle(*chartStyles_[c]);
        storedStyles_[c] = std::make_unique<t_global2dgrafikparameter>(*chartStyles_[c]);
    }
    liveChanged_ = false;
    showingChart_ = true;
    chartChannel_->clear();
    const bool x = record_.Channel(t_kivdaten::ChannelNumber::X)->active;
    const bool y = record_.Channel(t_kivdaten::ChannelNumber::Y)->active;
    if (x) chartChannel_->addItem(QStringLiteral("X"), ChartX);
    if (y) chartChannel_->addItem(QStringLiteral("Y"), ChartY);
    if (x && y) chartChannel_->addItem(QStringLiteral("X and Y"), ChartBoth);
    if (chartFunctions_->currentRow() < 0) chartFunctions_->setCurrentRow(0);
    showingChart_ = false;
    showChartEntry();
}

std::vector<int> T_kiv_mspezdialog::editedChannels() const {
    const int which = chartChannel_->currentData().toInt();
    std::vector<int> channels;
    if (which & ChartX) channels.push_back(t_kivdaten::ChannelNumber::X);
    if (which & ChartY) channels.push_back(t_kivdaten::ChannelNumber::Y);
    return channels;
}

int T_kiv_mspezdialog::editedEntry() const {
    const QListWidgetItem* item = chartFunctions_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void T_kiv_mspezdialog::showChartEntry() {
    const std::vector<int> channels = editedChannels();
    // Without a channel that holds data there is no line to edit.
    const bool editable = !channels.empty() && editedEntry() > 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{chartFunctions_, chartShown_, chartStyle_, chartWidth_,
                                         chartColour_, liveUpdate_, saveDefaults_, loadDefaults_})
        w->setEnabled(editable);
    if (!editable) return;
    // With both channels the fields show X; a change sets only the changed property in both.
    const t_grafikentry& entry =
        *chartStyles_[static_cast<size_t>(channels.front())]->Entry(editedEntry());
    showingChart_ = true;
    chartShown_->setChecked(entry.shown);
    chartStyle_->setCurrentIndex(std::clamp(entry.lineStyle, 0, chartStyle_->count() - 1));
    chartWidth_->SetValue(entry.lineWidth);
    SelectColour(chartColour_, entry.color);
    showingChart_ = false;
}

void T_kiv_mspezdialog::takeChartField(QObject* control) {
    const int number = editedEntry();
    for (int c : editedChannels()) {
        t_grafikentry* entry = chartStyles_[static_cast<size_t>(c)]->Entry(number);
        if (!entry) continue;
        if (control == chartShown_) entry->shown = chartShown_->isChecked();
        if (control == chartStyle_) entry->lineStyle = chartStyle_->currentIndex();
        if (control == chartWidth_) entry->lineWidth = chartWidth_->GetValue();
        if (control == chartColour_) entry->color = chartColour_->currentData().toInt();
    }
    showLive();
}

void T_kiv_mspezdialog::applyChartStyles() {
    for (int c : {t_kivdaten::ChannelNumber::X, t_kivdaten::ChannelNumber::Y})
        record_.Channel(c)->ApplyChartStyle(*chartStyles_[static_cast<size_t>(c)]);
    if (liveUpdate) liveUpdate();
}

bool T_kiv_mspezdialog::storeChart() {
    if (!chartWidth_->CheckInput()) {
        chartWidth_->setFocus();
        return false;
    }
    applyChartStyles();
    for (size_t c = 0; c < 2; ++c) {
        if (!(*storedStyles_[c] == *chartStyles_[c])) recordChanged_ = true;
        *storedStyles_[c] = *chartStyles_[c];
    }
    liveChanged_ = false;
    return true;
}

void T_kiv_mspezdialog::saveChartDefaults() {
    if (AskOkCancel(kSaveChartDefaultsText) != mrOk) return;
    for (int c : editedChannels())
        copyCurveLines(*chartStyles_[static_cast<size_t>(c)],
                       settings_.chartGroups[static_cast<size_t>(c)]);
    SendShellCommand(this, scWriteSettings);
}

void T_kiv_mspezdialog::loadChartDefaults() {
    if (AskOkCancel(kLoadChartDefaultsText) != mrOk) return;
    for (int c : editedChannels())
        copyCurveLines(settings_.chartGroups[static_cast<size_t>(c)],
                       *chartStyles_[static_cast<size_t>(c)]);
    showChartEntry();
    showLive();
}

void T_kiv_mspezdialog::showLive() {
    if (!liveUpdate_->isChecked()) return;
    applyChartStyles();
    liveChanged_ = true;
}
