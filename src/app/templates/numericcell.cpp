#include "app/templates/numericcell.h"

#include "base/numbertext.h"
#include "controls/numericedit.h"
#include "platform/qt/textcodec.h"

#include <QKeyEvent>

using platform::qt::fromQString;

namespace {

class NumericCellEdit : public t_myedit {
public:
    NumericCellEdit(QWidget* parent, int separators, QString original)
        : t_myedit(parent), separators_(separators), original_(std::move(original)) {
        SetAllowedCharacters("0123456789+-.,");
        connect(this, &QLineEdit::textEdited, this, &NumericCellEdit::edited);
    }

protected:
    QChar TranslateCharacter(QChar typed) const override {
        return typed == QLatin1Char(',') ? QChar(QLatin1Char('.')) : typed;
    }
    void keyPressEvent(QKeyEvent* event) override {
        const QString typed = event->text();
        if (typed == QStringLiteral(".") || typed == QStringLiteral(",")) {
            QString rest = text();
            if (hasSelectedText()) rest.remove(selectionStart(), selectedText().size());
            if (rest.contains(QLatin1Char('.')) || rest.contains(QLatin1Char(','))) return;
        }
        t_myedit::keyPressEvent(event);
    }

public:
    void markValidity() {
        if (separators_ != NumericCellDelegate::PointOrComma) return;
        bool valid = false;
        ParseCellNumber(text(), separators_, &valid);
        QPalette colours = palette();
        colours.setColor(QPalette::Base,
                         valid ? colours.color(QPalette::ToolTipBase) : QColor(Qt::red));
        setPalette(colours);
    }

private:
    // A sign typed alone over the cell signs the number the cell held.
    void edited(const QString& now) {
        QString number = original_.trimmed();
        if (number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+')))
            number.remove(0, 1);
        if (now == QStringLiteral("+"))
            setText(number);
        else if (now == QStringLiteral("-"))
            setText(QLatin1Char('-') + number);
        else
            return;
        markValidity();
    }

    int separators_;
    QString original_;
};

} // namespace

NumericCellDelegate::NumericCellDelegate(int separators, QObject* parent)
    : QStyledItemDelegate(parent), separators_(separators) {}

QWidget* NumericCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    auto* edit = new NumericCellEdit(parent, separators_, index.data().toString());
    edit->setFrame(false);
    if (separators_ == PointOrComma) {
        // The polygon's errors show at once whether they will be taken.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->markValidity(); });
    }
    return edit;
}

double ParseCellNumber(const QString& text, int separators, bool* valid) {
    QString number = text.trimmed();
    if (separators == NumericCellDelegate::PointOrComma) {
        if (number.count(QLatin1Char('.')) + number.count(QLatin1Char(',')) > 1) {
            if (valid) *valid = false;
            return 0.0;
        }
        number.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return ParseNumber(fromQString(number), 0.0, valid);
}
