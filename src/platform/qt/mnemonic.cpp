#include "platform/qt/mnemonic.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace platform::qt {

QString WithMnemonic(const QString& caption, QString& taken) {
    const qsizetype marked = caption.indexOf(QLatin1Char('&'));
    if (marked >= 0 && marked + 1 < caption.size() && caption[marked + 1] != QLatin1Char('&')) {
        taken += caption[marked + 1].toLower();
        return caption;
    }
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i].toLower();
        if (!c.isLetter() || taken.contains(c)) continue;
        taken += c;
        QString out = caption;
        out.insert(i, QLatin1Char('&'));
        return out;
    }
    return caption;
}

namespace {

// The marks already there are kept, first come first served: a later caption whose letter
// an earlier one has loses its mark. Then the captions without a mark get free letters, so
// that a new mark never takes the letter of one that was there.
void markActions(const QList<QAction*>& actions) {
    QString taken;
    for (QAction* a : actions) {
        QString text = a->text();
        const qsizetype marked = text.indexOf(QLatin1Char('&'));
        if (marked < 0 || marked + 1 >= text.size()) continue;
        const QChar letter = text[marked + 1].toLower();
        if (taken.contains(letter)) {
            text.remove(marked, 1);
            a->setText(text);
        } else {
            taken += letter;
        }
    }
    for (QAction* a : actions) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        a->setText(WithMnemonic(a->text(), taken));
        if (QMenu* sub = a->menu()) markActions(sub->actions());
    }
}

} // namespace

void AddMnemonics(QMenuBar& bar) {
    markActions(bar.actions());
}

} // namespace platform::qt
