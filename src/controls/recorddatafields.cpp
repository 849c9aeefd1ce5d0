#include "controls/recorddatafields.h"

#include "base/messageboxes.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"
#include "settings/extstringlist.h"
#include "settings/reginifile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeEdit>

#include <algorithm>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

constexpr int kInvalidDateText = 7280;
constexpr int kInvalidTimeText = 7281;
// The record keeps its date and time as these texts.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("HH:mm:ss");

QComboBox* historyBox(QWidget* parent, const QString& name, int maxLength, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    box->setMinimumWidth(width);
    return box;
}

// A date or time field takes digits only and drops any other character without a word; the
// operator who typed a letter into the year would not know why nothing happened. A refused
// character gives a beep, as the numeric fields do.
class RefusedKeySignal : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const QString typed = key->text();
            if (typed.size() == 1 && typed[0].isPrint() && !typed[0].isDigit() &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                !isSeparator(typed[0]))
                platform::services().tone().beep();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The separators of the shown date and time move to the next section.
    static bool isSeparator(QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char(' ');
    }
};

void fill(QComboBox* box, const t_extstringlist& history, const std::string& current) {
    box->clear();
    for (const std::string& entry : history.Texts())
        box->addItem(toQString(entry));
    box->setEditText(toQString(current));
}

} // namespace

RecordDataFields::RecordDataFields(QWidget* parent, int titles, const std::string& historyFile,
                                   int boxWidth) {
    auto history = [&](const std::string& section) {
        return std::make_unique<t_extstringlist>(
            1, t_extstringlist::kRemoveOldest, kHistoryEntries, "", historyFile,
            historyFile.empty() ? std::string() : HistorySection(section));
    };
    nameHistory_ = history("History_Messreihe-Namen");
    commentHistory_ = history("History_Messreihe-Kommentare");
    name = historyBox(parent, QStringLiteral("Name"), kNameLength, boxWidth);
    comment = historyBox(parent, QStringLiteral("Comment"), kCommentLength, boxWidth);
    date = new QDateEdit(parent);
    date->setObjectName(QStringLiteral("Date"));
    date->setDisplayFormat(kDateFormat);
    date->setCalendarPopup(true);
    time = new QTimeEdit(parent);
    time->setObjectName(QStringLiteral("Time"));
    time->setDisplayFormat(kTimeFormat);
    for (QWidget* field : {static_cast<QWidget*>(date), static_cast<QWidget*>(time)})
        field->installEventFilter(new RefusedKeySignal(field));
    for (int t = 1; t <= titles; ++t) {
        dataHistories_.push_back(history("History_Messreihe-Daten" + std::to_string(t)));
        data.push_back(historyBox(parent, QStringLiteral("Data%1").arg(t), kDataLength, boxWidth));
    }
}

RecordDataFields::~RecordDataFields() = default;

void RecordDataFields::Load(const t_kivdaten& record) {
    fill(name, *nameHistory_, record.sample.Text(t_xycomment::Name));
    fill(comment, *commentHistory_, record.sample.Text(t_xycomment::Comment));
    for (size_t t = 0; t < data.size(); ++t)
        fill(data[t], *dataHistories_[t], record.recordData[t]);
    const QDate day =
        QDate::fromString(toQString(record.sample.Text(t_xycomment::Date)), kDateFormat);
    const QTime clock =
        QTime::fromString(toQString(record.sample.Text(t_xycomment::Time)), kTimeFormat);
    date->setDate(day.isValid() ? day : QDate::currentDate());
    time->setTime(clock.isValid() ? clock : QTime::currentTime());
}

bool RecordDataFields::CheckDateTime() const {
    if (!date->date().isValid()) {
        ShowError(kInvalidDateText);
        date->setFocus();
        return false;
    }
    if (!time->time().isValid()) {
        ShowError(kInvalidTimeText);
        time->setFocus();
        return false;
    }
    return true;
}

RecordDataFields::Input RecordDataFields::Read() const {
    Input input;
    input.name = fromQString(name->currentText().left(kNameLength));
    input.comment = fromQString(comment->currentText().left(kCommentLength));
    input.date = fromQString(date->date().toString(kDateFormat));
    input.time = fromQString(time->time().toString(kTimeFormat));
    for (QComboBox* box : data)
        input.data.push_back(fromQString(box->currentText().left(kDataLength)));
    return input;
}

bool RecordDataFields::Store(t_kivdaten& record, const Input& input) {
    bool changed = false;
    const std::pair<int, const std::string*> texts[] = {
        {t_xycomment::Name, &input.name},
        {t_xycomment::Comment, &input.comment},
        {t_xycomment::Date, &input.date},
        {t_xycomment::Time, &input.time},
    };
    for (const auto& [which, text] : texts) {
        if (record.sample.Text(which) != *text) changed = true;
        record.sample.SetText(which, *text);
    }
    // More data than the record has places for are dropped, never written past its end.
    const size_t count = std::min(input.data.size(), record.recordData.size());
    if (!std::equal(input.data.begin(), input.data.begin() + count, record.recordData.begin()))
        changed = true;
    std::copy_n(input.data.begin(), count, record.recordData.begin());
    nameHistory_->Add(input.name);
    commentHistory_->Add(input.comment);
    for (size_t t = 0; t < input.data.size() && t < dataHistories_.size(); ++t)
        dataHistories_[t]->Add(input.data[t]);
    return changed;
}
