// Starts the real program twice on one configuration folder.
#include "support/testfolder.h"

#include <QDir>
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

TEST(SingleInstance, SecondStartIsRefusedAndTouchesNothing) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string ini = QDir(home.path()).filePath("kiv.INI").toStdString();
    const auto started = [&] { return ReadBytes(ini).find("StartCount=1") != std::string::npos; };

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
    EXPECT_NE(second.exitCode(), 0);
    const QString message = QString::fromLatin1(second.readAllStandardError());
    EXPECT_TRUE(message.contains("KIV - error message")) << message.toStdString();
    EXPECT_TRUE(message.contains("An instance of KIV is already running on this computer."))
        << message.toStdString();
    EXPECT_TRUE(message.contains("This KIV instance is closed now.")) << message.toStdString();
    EXPECT_EQ(ReadBytes(ini), before); // not even "/INIT" may delete it

    first.terminate();
    first.waitForFinished(5000);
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
