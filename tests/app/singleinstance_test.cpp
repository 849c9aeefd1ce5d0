// Starts the real program twice on one configuration folder.
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment unattended() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KIV_UNATTENDED", "1");
    return env;
}

// True when some file of the program folder mentions `text` (the recent files are written as
// soon as a document opens).
bool folderMentions(const QString& folder, const std::string& text) {
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (ReadBytes(QDir(folder).filePath(name).toStdString()).find(text) != std::string::npos)
            return true;
    return false;
}

// A second start on the same program folder hands its files to the running program and ends
// quietly; with no files it only brings the running program forward. Either way it touches
// none of the configuration.
TEST(SingleInstance, SecondStartHandsItsFilesToTheRunningProgram) {
    QTemporaryDir home, data;
    ASSERT_TRUE(home.isValid() && data.isValid());
    const std::string ini = QDir(home.path()).filePath("kiv.INI").toStdString();
    // Not the first start: no greeting holds the handed files up.
    WriteBytes(ini, "[Application]\r\nStartCount=1\r\n");
    const auto started = [&] { return ReadBytes(ini).find("StartCount=2") != std::string::npos; };
    const QString file = QDir(data.path()).filePath("HANDED.ASC");
    ASSERT_TRUE(QFile::copy(KIV_FIXTURES "/turn-12x1.ASC", file));

    QProcess first;
    first.setProcessEnvironment(unattended());
    first.start(KIV_PROGRAM, {"--home", home.path()});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first instance has taken the configuration once it has counted its start.
    for (int i = 0; i < 100 && !started(); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(started()) << "first instance did not start";
    const std::string before = ReadBytes(ini);

    QProcess second;
    second.setProcessEnvironment(unattended());
    second.start(KIV_PROGRAM, {"--home", home.path(), "/INIT"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("KIV - error message"));
    EXPECT_EQ(ReadBytes(ini), before); // not even "/INIT" may delete it

    // Named relative to the second start's working folder: the running one finds it.
    second.setWorkingDirectory(data.path());
    second.start(KIV_PROGRAM, {"--home", home.path(), "HANDED.ASC"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardError().contains("KIV - error message"));
    for (int i = 0; i < 100 && !folderMentions(home.path(), file.toStdString()); ++i)
        QThread::msleep(50);
    EXPECT_TRUE(folderMentions(home.path(), file.toStdString())) << "the file was not opened";

    first.terminate();
    first.waitForFinished(5000);
}

// A lock whose holder does not answer (a command of the command line, or a program that hangs)
// still refuses the start and says why.
TEST(SingleInstance, StartIsRefusedWhenTheLockHolderDoesNotAnswer) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QLockFile held(QDir(home.path()).filePath("kiv.lock"));
    ASSERT_TRUE(held.tryLock(0));

    QProcess second;
    second.setProcessEnvironment(unattended());
    second.start(KIV_PROGRAM, {"--home", home.path(), "/INIT", "A.ASC"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString message = QString::fromLatin1(second.readAllStandardError());
    EXPECT_TRUE(message.contains("KIV - error message")) << message.toStdString();
    EXPECT_TRUE(message.contains("An instance of KIV is already running on this computer."))
        << message.toStdString();
    EXPECT_TRUE(message.contains("This KIV instance is closed now.")) << message.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"kiv.lock"});
}

TEST(CommandLine, VersionAndHelpNeedNoWindow) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(KIV_PROGRAM, {"--version"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith("KIV - "));

    p.start(KIV_PROGRAM, {"--help"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("/INIT"));

    p.start(KIV_PROGRAM, {"--nonsense"});
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
}

} // namespace
