#include "app/settings/mspezdialog.h"

#include "base/messageboxes.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "settings/extstringlist.h"
#include "settings/reginifile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

constexpr int kInvalidDateText = 7280;
constexpr int kInvalidTimeText = 7281;
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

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
    if (mode == LoadOpening) loadGeneral();
    T_nuv_globaldialog1::LoadPage(mode);
}

bool T_kiv_mspezdialog::StorePage(int mode) {
    bool stored = true;
    if (ActivePage() == GeneralPage) stored = storeGeneral(mode);
    return stored && T_nuv_globaldialog1::StorePage(mode);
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
            ShowError(0, "The standard data for new measurements could not be saved to\n" +
                             standard.fileName + ".");
            return false;
        }
        additional_.Assign(standard);
    }
    record_.sample.SetText(t_xycomment::Name, name);
    record_.sample.SetText(t_xycomment::Comment, comment);
    record_.sample.SetText(t_xycomment::Date, fromQString(date_->date().toString(kDateFormat)));
    record_.sample.SetText(t_xycomment::Time, fromQString(time_->time().toString(kTimeFormat)));
    std::copy(data.begin(), data.end(), record_.recordData.begin());
    record_.recordDataIndex = dataIndex;
    settings_.SetFlag(GlobalFlag::SaveAsStandard, saveAsStandard_->isChecked());
    nameHistory_->Add(name);
    commentHistory_->Add(comment);
    for (size_t t = 0; t < data.size(); ++t)
        dataHistories_[t]->Add(data[t]);
    return true;
}
