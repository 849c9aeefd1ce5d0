// Starts the real program twice on one configuration folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QProcessEnvironment unattended() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KIV_UNATTENDED", "1");
    return env;
}

TEST(SingleInstance, SecondStartIsRefusedAndTouchesNothing) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString ini = QDir(home.path()).filePath("kiv.INI");

    QProcess first;
    first.setProcessEnvironment(unattended());
    first.start(KIV_PROGRAM, {"--home", home.path()});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first instance has taken the configuration once it has counted its start.
    for (int i = 0; i < 100 && !readAll(ini).contains("StartCount=1"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(readAll(ini).contains("StartCount=1")) << "first instance did not start";
    const QByteArray before = readAll(ini);

    QProcess second;
    second.setProcessEnvironment(unattended());
    second.start(KIV_PROGRAM, {"--home", home.path(), "/INIT"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_NE(second.exitCode(), 0);
    const QString message = QString::fromLatin1(second.readAllStandardError());
    EXPECT_TRUE(message.contains("KIV - error message")) << message.toStdString();
    EXPECT_TRUE(message.contains("There is a instance of KIV alreaydy running on your PC."))
        << message.toStdString();
    EXPECT_TRUE(message.contains("This KIV instance is closed now.")) << message.toStdString();
    EXPECT_EQ(readAll(ini), before); // not even "/INIT" may delete it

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
