#include "app/documents/kivdocument.h"
#include "app/documents/menuhistory.h"
#include "app/documents/nuvfilewindow.h"
#include "app/documents/protocolfilewindow.h"
#include "app/kivmainform.h"
#include "app/shell/welcomeform.h"
#include "app/startupconfiguration.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "controls/numericedit.h"
#include "data/kivdaten.h"
#include "platform/qt/instancechannel.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/termination.h"
#include "settings/reginifile.h"
#include "support/channelfixture.h"
#include "support/testfolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>

namespace {

// The program's services with message boxes answered from a queue (Cancel when it is empty).
class AnsweringServices : public platform::qt::QtServices, private platform::MessageBoxPresenter {
public:
    platform::MessageBoxPresenter& messageBoxes() override { return *this; }
    std::deque<int> answers;
    std::vector<std::string> texts;

private:
    int show(const platform::MessageBoxRequest& request) override {
        texts.push_back(request.text);
        if (answers.empty()) return mrCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class DocumentWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        SetProgramLocation(home.path().toStdString(), "kiv");
        platform::install(&services);
        configuration.Apply({}, application);
        form = std::make_unique<T_kiv_mainform>(application, ProgramArguments{});
        form->setStatusPumpMs(0);
        form->setSplashPauseMs(0);
        QSignalSpy ready(form.get(), &T_NUVMainForm::startupFinished);
        ASSERT_TRUE(ready.wait(5000));
        services.texts.clear(); // the notes of a first start
        // The file dialogs answer from the test's queue of names.
        SetFileChooser([this](const FileDialogRequest&, std::string& name) {
            if (names.empty()) return false;
            name = names.front();
            names.pop_front();
            return true;
        });
    }
    void TearDown() override {
        services.answers.assign(8, mrNo);
        form.reset();
        SetFileChooser({});
        // The start-up configuration pointed the settings files into this test's folder.
        ResetStoreDefaults();
        platform::install(nullptr);
    }

    // A measurement just taken: a changed, unnamed document with readings.
    t_nuvfilewindow* newMeasurement() {
        auto control =
            std::make_unique<t_kivdocumentcontrol>(nullptr, nullptr, nullptr, form->documents());
        const t_kivvorlage t =
            ChannelTemplate(3, 1).Unidirectional().Procedure(t_kivvorlage::QuasiPilgrim);
        EXPECT_TRUE(control->CreateDataFor(3, 0, &t));
        auto& record = static_cast<t_kivdaten&>(*control->Data());
        for (int p = 0; p < 3; ++p)
            record.Channel(0)->CycleColumn(1, 0)[p].Store(0.5 * p);
        record.Update();
        return form->ShowDocument(std::move(control), t_nuvfilecontrol::kAfterNewMeasurement);
    }

    void trigger(QWidget& window, const char* name) {
        QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    int openDocuments() const { return form->documents()->Count(); }

    // The caption as the desktop shows it: the file, and "*" while the document has changes.
    static QString caption(const QWidget& window) {
        QString title = window.windowTitle();
        return title.replace(QStringLiteral("[*]"),
                             window.isWindowModified() ? QStringLiteral("*") : QString());
    }

    // A new measurement saved as `name`: its window, unchanged.
    t_nuvfilewindow* savedMeasurement(const std::string& name) {
        t_nuvfilewindow* window = newMeasurement();
        names = {name};
        trigger(*window, "CMFileSave");
        return window;
    }

    QTemporaryDir home;
    TestFolder files;
    AnsweringServices services;
    t_nuvapplication application{"KIV", "2.31; 03/2024", "Linux"};
    t_startupconfiguration configuration;
    std::unique_ptr<T_kiv_mainform> form;
    std::deque<std::string> names;
};

TEST_F(DocumentWindows, SavedDocumentReopensFromTheRecentListWithItsRecord) {
    t_nuvfilewindow* window = newMeasurement();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(caption(*window), "Unnamed 1*");
    EXPECT_TRUE(window->Control()->IsChanged());
    const QString record = window->Editor()->toPlainText();
    EXPECT_FALSE(record.trimmed().isEmpty());

    // "Save" of a document never saved asks for the name; the file goes on the recent list.
    names = {files.File("ROUND.ASC")};
    trigger(*window, "CMFileSave");
    EXPECT_FALSE(window->Control()->IsChanged());
    EXPECT_EQ(caption(*window).toStdString(), files.File("ROUND.ASC"));
    // The record names the file it is saved in now.
    EXPECT_TRUE(window->Editor()->toPlainText().contains(QStringLiteral("ROUND.ASC")))
        << window->Editor()->toPlainText().left(400).toStdString();
    ASSERT_EQ(form->recentFiles()->Items().size(), 2); // the separator and the file
    QAction* recent = form->recentFiles()->Items()[1];
    EXPECT_EQ(form->recentFiles()->FileOf(recent), files.File("ROUND.ASC"));

    EXPECT_TRUE(window->close()); // unchanged: no question
    EXPECT_TRUE(services.texts.empty());
    EXPECT_EQ(openDocuments(), 0);

    recent->trigger();
    ASSERT_EQ(openDocuments(), 1);
    t_nuvfilewindow* reopened = t_nuvfilewindow::Of(*form->documents()->Item(0));
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->Control()->IsChanged());
    EXPECT_FALSE(reopened->Editor()->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(reopened->close());

    // A file that is gone since: the message, and nothing opens.
    std::filesystem::remove(files.File("ROUND.ASC"));
    form->recentFiles()->Items()[1]->trigger();
    EXPECT_EQ(openDocuments(), 0);
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0],
              FormatText(7990, files.File("ROUND.ASC")) + "\n\n" + FormatTextItem(7286, 1, ""));
}

// The tool bar's buttons are the File menu's own commands with their common-word hints: its
// Save asks an unnamed document for a name as the menu does.
TEST_F(DocumentWindows, ToolBarCarriesTheFileCommands) {
    t_nuvfilewindow* window = newMeasurement();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->ToolBar()->isHidden());
    struct Tool {
        const char* button;
        const char* menuAction;
        int hint;
    };
    const Tool tools[] = {{"TBFileSave", "CMFileSave", 54},
                          {"TBFileCopy", "CMFileCopy", 56},
                          {"TBFilePrint", "CMFilePrint", 57},
                          {"TBFileClose", "CMFileClose", 8}};
    const QList<QAction*> actions = window->ToolBar()->actions();
    ASSERT_EQ(actions.size(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        SCOPED_TRACE(tools[i].button);
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(tools[i].menuAction));
        EXPECT_TRUE(window->FileMenu()->actions().contains(actions[i]));
        EXPECT_EQ(actions[i]->toolTip().toStdString(), CommonWord(tools[i].hint));
        EXPECT_NE(window->findChild<QToolButton*>(QString::fromLatin1(tools[i].button)), nullptr);
    }
    names = {files.File("TOOL.ASC")};
    window->findChild<QToolButton*>(QStringLiteral("TBFileSave"))->click();
    EXPECT_FALSE(window->Control()->IsChanged());
    EXPECT_TRUE(std::filesystem::exists(files.File("TOOL.ASC")));
    window->findChild<QToolButton*>(QStringLiteral("TBFileClose"))->click();
    EXPECT_EQ(openDocuments(), 0);
}

TEST_F(DocumentWindows, ProgramKeepsAChangedDocumentUntilTheOperatorDecides) {
    t_nuvfilewindow* window = newMeasurement();
    ASSERT_NE(window, nullptr);
    const std::string question = LoadText(7986) + LoadText(7988);

    // Closing the program: Cancel keeps everything.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(services.texts, std::vector<std::string>{question});
    EXPECT_EQ(openDocuments(), 1);

    // Yes, and the save fails: the operator is told and the document stays open and changed.
    services.answers = {mrYes};
    names = {files.File("gone/T.ASC")};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(services.texts.size(), 3u);
    EXPECT_EQ(services.texts[2],
              FormatText(7991, files.File("gone/T.ASC")) + "\n\n" + FormatTextItem(7286, 2, ""));
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(window->Control()->IsChanged());

    // SIGTERM (a shutdown) asks nothing and writes nothing: the program ends, and the changed
    // document goes unwritten.
    std::raise(SIGTERM);
    for (int i = 0; i < 100 && form->isVisible(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(services.texts.size(), 3u);
    EXPECT_EQ(openDocuments(), 0);
    EXPECT_FALSE(std::filesystem::exists(files.File("gone/T.ASC")));
    platform::qt::ResetTermination();
}

TEST_F(DocumentWindows, TemplateEditedInTheWindowChangesTheRecord) {
    auto* window = dynamic_cast<T_nuvprotocolfilewindow2*>(newMeasurement());
    ASSERT_NE(window, nullptr);
    static_cast<t_kivdaten&>(*window->Control()->Data())
        .sample.SetText(t_xycomment::Name, "Table A17");
    window->EditTemplate();
    ASSERT_FALSE(window->WildcardPanel()->isHidden());
    EXPECT_FALSE(window->FileMenu()->isEnabled()); // the menus wait while the template is edited
    EXPECT_FALSE(window->ToolBar()->isEnabled());

    auto* list = window->findChild<QListWidget*>(QStringLiteral("WildcardList"));
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QStringLiteral("Sample name"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    list->setCurrentItem(found.front());
    window->findChild<T_LongEdit*>(QStringLiteral("FieldLength"))->SetValue(12);
    window->findChild<QCheckBox*>(QStringLiteral("LeftAligned"))->setChecked(true);
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("WildcardText"))->text(),
              QStringLiteral("@NAME,-12@"));

    // The wildcard goes to the caret of a new first line; the record then shows the name.
    window->Editor()->moveCursor(QTextCursor::Start);
    window->Editor()->insertPlainText(QStringLiteral("#\n"));
    window->Editor()->moveCursor(QTextCursor::Start);
    window->Editor()->moveCursor(QTextCursor::Right);
    window->SetWildcard();
    window->findChild<T_LongEdit*>(QStringLiteral("FieldLength"))->SetValue(3);
    window->SetWildcard();
    window->CloseEditing();
    const QString first = window->Editor()->toPlainText().section(QLatin1Char('\n'), 0, 0);
    EXPECT_EQ(first,
              QStringLiteral("#Table A17   Table A17")); // texts of the measurement are never cut

    // Every entry of the wildcard list is named by what it stands for.
    for (int row = 0; row < list->count(); ++row)
        EXPECT_FALSE(list->item(row)->text().startsWith(QLatin1Char('@')))
            << list->item(row)->text().toStdString();

    // Cancel in the question about the changed template keeps the window as it was: showing
    // the record, not the template's code.
    services.answers = {mrCancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->Editor()->toPlainText().section(QLatin1Char('\n'), 0, 0), first);
    services.texts.clear();

    // Closing asks about the changed template first, then about the measurement.
    services.answers = {mrNo, mrNo};
    EXPECT_TRUE(window->close());
    ASSERT_EQ(services.texts.size(), 2u);
    EXPECT_EQ(services.texts[1], LoadText(7986) + LoadText(7988));
}

} // namespace

namespace {

// A file has one window: opening it again — under another spelling of its name, through a
// link, from the recent files or from the open dialog — brings that window to the front with
// its changes instead of reading the file into a second window that would save over them.
TEST_F(DocumentWindows, ReopeningAnOpenFileActivatesItsWindow) {
    const std::string file = files.File("ROUND.ASC");
    t_nuvfilewindow* round = savedMeasurement(file);
    t_nuvfilewindow* other = savedMeasurement(files.File("OTHER.ASC"));
    ASSERT_TRUE(round && other);
    ASSERT_EQ(openDocuments(), 2);
    round->Control()->SetChanged(true); // an edit not saved yet
    std::filesystem::create_directories(files.File("sub"));
    std::filesystem::create_symlink(file, files.File("LINK.ASC"));
    // The menu is made anew whenever the list changes: the entry is looked up when it is used.
    auto recentEntry = [&]() -> QAction* {
        for (QAction* entry : form->recentFiles()->Items())
            if (form->recentFiles()->FileOf(entry) == file) return entry;
        return nullptr;
    };

    const std::function<void()> ways[] = {
        [&] { EXPECT_EQ(form->OpenDocument(files.File("sub/../ROUND.ASC")), round); },
        [&] { EXPECT_EQ(form->OpenDocument(files.File("LINK.ASC")), round); },
        [&] {
            QAction* recent = recentEntry();
            ASSERT_NE(recent, nullptr);
            recent->trigger();
        },
        [&] {
            names = {file};
            form->findChild<QAction*>(QStringLiteral("CMDateiOpen"))->trigger();
        },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        form->documents()->SetActive(other->Control(), true);
        ways[way]();
        EXPECT_EQ(openDocuments(), 2);
        EXPECT_EQ(form->documents()->Active(), round->Control());
        EXPECT_TRUE(round->Control()->IsChanged());
        EXPECT_TRUE(services.texts.empty()) << services.texts.front();
    }
    EXPECT_EQ(form->recentFiles()->FileOf(form->recentFiles()->Items()[1]), file);

    // Nor can another window save over it: the operator is told and chooses again.
    names = {file, files.File("THIRD.ASC")};
    trigger(*other, "CMFileSaveAs");
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0], FormatText(8273, file));
    EXPECT_EQ(services.texts[0].rfind("The file " + file + " is open in another window.", 0), 0u);
    EXPECT_EQ(other->Control()->FileName(), files.File("THIRD.ASC"));
    EXPECT_TRUE(round->Control()->IsChanged());
}

// A later start of the program hands its files over: a file not open yet opens, an open one
// comes to the front, nothing opens twice; no files only brings the program forward. While a
// question is on the screen (here the greeting of the first start) the files wait for it.
TEST_F(DocumentWindows, FilesOfALaterStartOpenInTheRunningProgram) {
    platform::qt::InstanceServer server;
    const QString name = platform::qt::instancechannel::ServerName(home.path());
    ASSERT_TRUE(server.listen(name));
    QObject::connect(&server, &platform::qt::InstanceServer::requested, form.get(),
                     &T_kiv_mainform::TakeHandedDocuments);
    // The later start blocks on its socket: it talks from a thread of its own.
    auto handed = [&](const std::vector<std::string>& files) {
        QStringList paths;
        for (const std::string& file : files)
            paths << QString::fromStdString(file);
        bool answered = false;
        std::unique_ptr<QThread> start(QThread::create(
            [&] { answered = platform::qt::instancechannel::Hand(name, paths, 3000); }));
        start->start();
        QElapsedTimer clock;
        clock.start();
        while (!start->isFinished() && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        start->wait(1000);
        QTest::qWait(50); // the request is taken up after the answer
        return answered;
    };
    const std::string round = files.File("ROUND.ASC"), other = files.File("OTHER.ASC");
    t_nuvfilewindow* first = savedMeasurement(round);
    t_nuvfilewindow* second = savedMeasurement(other);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(second->close());
    QApplication::processEvents();
    ASSERT_EQ(openDocuments(), 1);

    auto* welcome = form->findChild<T_kiv_welcomeform*>();
    ASSERT_TRUE(welcome && welcome->isVisible());
    ASSERT_TRUE(handed({other, round}));
    EXPECT_EQ(openDocuments(), 1) << "nothing opens while the greeting waits";
    welcome->findChild<QPushButton*>(QStringLiteral("Button1"))->click(); // "Skip"
    for (int i = 0; i < 50 && openDocuments() < 2; ++i)
        QTest::qWait(20);
    EXPECT_EQ(openDocuments(), 2) << "the closed file opens, the open one does not again";
    EXPECT_EQ(form->documents()->Active(), first->Control()) << "the last one handed is in front";

    ASSERT_TRUE(handed({}));
    EXPECT_EQ(openDocuments(), 2);
    EXPECT_EQ(form->documents()->Active(), first->Control());
    EXPECT_TRUE(services.texts.empty()) << services.texts.front();
}

// The caption marks a document with changes ("*" where Qt and the desktop put it) from the
// moment a measurement opens until it is saved, and again after a change.
TEST_F(DocumentWindows, CaptionMarksUnsavedChanges) {
    t_nuvfilewindow* window = newMeasurement();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(caption(*window), "Unnamed 1*");
    names = {files.File("MARK.ASC")};
    trigger(*window, "CMFileSave");
    EXPECT_EQ(caption(*window).toStdString(), files.File("MARK.ASC"));
    window->Control()->Notify(0, 0); // a change of the document
    EXPECT_EQ(caption(*window).toStdString(), files.File("MARK.ASC") + "*");
    trigger(*window, "CMFileSave");
    EXPECT_FALSE(window->isWindowModified());
}

// The first save of a new measurement proposes the name the journal was given, in the data
// folder; later saves propose the file's own name.
TEST_F(DocumentWindows, FirstSaveProposesTheMeasurementsNameInItsFolder) {
    t_nuvfilewindow* window = newMeasurement();
    ASSERT_NE(window, nullptr);
    const std::string proposed = files.File("data/KIV-20261213-101500.ASC");
    std::filesystem::create_directories(files.File("data"));
    window->Control()->proposedName = proposed;
    std::vector<FileDialogRequest> asked;
    SetFileChooser([&](const FileDialogRequest& request, std::string& name) {
        asked.push_back(request);
        name = request.name;
        return true;
    });
    trigger(*window, "CMFileSave");
    trigger(*window, "CMFileSaveAs");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].name, proposed);
    EXPECT_EQ(asked[0].folder, files.File("data"));
    EXPECT_EQ(window->Control()->FileName(), proposed);
    EXPECT_TRUE(std::filesystem::exists(proposed));
    EXPECT_EQ(asked[1].name, proposed); // "Save as" starts from the file's own name
}

} // namespace
