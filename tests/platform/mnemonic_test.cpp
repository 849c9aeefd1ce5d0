#include "platform/qt/mnemonic.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// Each row of buttons gets one underlined letter per button: the first letter that no button
// before it took; a mark already there stays and takes its letter.
TEST(Mnemonic, EveryButtonOfARowGetsALetterOfItsOwn) {
    struct Case {
        QStringList captions, marked;
    };
    const Case cases[] = {
        {{"Yes", "No", "Cancel"}, {"&Yes", "&No", "&Cancel"}},
        {{"Ok", "Cancel", "Accept"}, {"&Ok", "&Cancel", "&Accept"}},
        {{"Save", "Save as", "Close"}, {"&Save", "S&ave as", "&Close"}},
        {{"Close &all", "Copy", "Close"}, {"Close &all", "&Copy", "C&lose"}},
        {{"A", "a", "1"}, {"&A", "a", "1"}}, // no free letter: left as it is
    };
    for (const Case& c : cases) {
        QString taken;
        QStringList marked;
        for (const QString& caption : c.captions)
            marked << platform::qt::WithMnemonic(caption, taken);
        EXPECT_EQ(marked, c.marked) << c.captions.join(QLatin1Char('|')).toStdString();
    }
}

// Menus of a bar and the commands of each menu get their letters; calling it again after more
// commands were added keeps the letters given before.
TEST(Mnemonic, MenuBarMenusAndCommands) {
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&File"));
    QMenu* evaluation = bar.addMenu(QStringLiteral("&Evaluation"));
    QMenu* report = bar.addMenu(QStringLiteral("Report"));
    QMenu* edit = bar.addMenu(QStringLiteral("&Edit")); // the letter is Evaluation's
    file->addAction(QStringLiteral("Save"));
    file->addSeparator();
    file->addAction(QStringLiteral("Save as..."));
    report->addAction(QStringLiteral("Parameter"));
    platform::qt::AddMnemonics(bar);
    report->addAction(QStringLiteral("Print"));
    platform::qt::AddMnemonics(bar);
    EXPECT_EQ(evaluation->title(), QStringLiteral("&Evaluation"));
    EXPECT_EQ(report->title(), QStringLiteral("&Report"));
    EXPECT_EQ(edit->title(), QStringLiteral("E&dit"));
    QStringList fileTexts, reportTexts;
    for (QAction* a : file->actions())
        if (!a->isSeparator()) fileTexts << a->text();
    for (QAction* a : report->actions())
        reportTexts << a->text();
    EXPECT_EQ(fileTexts, (QStringList{"&Save", "S&ave as..."}));
    EXPECT_EQ(reportTexts, (QStringList{"&Parameter", "P&rint"}));
}

} // namespace
