#include "platform/qt/instancechannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace platform::qt;

// What a path looks like must not matter: spaces, letters beyond ASCII, the escape character
// itself and line ends inside a name all come through, and several paths keep their order.
TEST(InstanceChannel, RequestCarriesEveryPathAsItIs) {
    const QStringList cases[] = {
        {},
        {"/data/A.ASC"},
        {"/data/with space/Messung für Tisch 3.ASC", "/data/B.ASC"},
        {"/data/100%25 %0A.ASC", "/data/line\nbreak\r.ASC"},
    };
    for (const QStringList& paths : cases) {
        QByteArray request = instancechannel::EncodeRequest(paths);
        QStringList decoded{"left over"};
        ASSERT_TRUE(instancechannel::DecodeRequest(request, decoded))
            << paths.join('|').toStdString();
        EXPECT_EQ(decoded, paths);
        EXPECT_TRUE(request.isEmpty());
    }
}

// A request counts only once its empty line came; what follows it stays for the next one, and
// lines that are no absolute path are dropped.
TEST(InstanceChannel, RequestIsTakenOnlyWhenComplete) {
    QByteArray buffer = "/a/B.ASC\n";
    QStringList paths;
    EXPECT_FALSE(instancechannel::DecodeRequest(buffer, paths));
    buffer += "relative/C.ASC\n\n/next\n";
    ASSERT_TRUE(instancechannel::DecodeRequest(buffer, paths));
    EXPECT_EQ(paths, QStringList{"/a/B.ASC"});
    EXPECT_EQ(buffer, QByteArray("/next\n"));
}

// One program folder, one name, however the folder is written; two folders never share one.
TEST(InstanceChannel, ServerNameFollowsTheProgramFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("one/sub") && QDir(root.path()).mkpath("two"));
    const QString one = root.filePath("one");
    ASSERT_TRUE(QFile::link(one, root.filePath("link")));
    const QString name = instancechannel::ServerName(one);
    EXPECT_EQ(instancechannel::ServerName(root.filePath("one/sub/..")), name);
    EXPECT_EQ(instancechannel::ServerName(root.filePath("link")), name);
    EXPECT_NE(instancechannel::ServerName(root.filePath("two")), name);
    EXPECT_FALSE(name.contains('/'));
}

class InstanceConversation : public ::testing::Test {
protected:
    // The client blocks on its socket, so it talks from a thread of its own while this one
    // serves.
    bool handFromAnotherStart(const QStringList& paths) {
        bool answered = false;
        std::unique_ptr<QThread> start(
            QThread::create([&] { answered = instancechannel::Hand(name, paths, 3000); }));
        start->start();
        QElapsedTimer clock;
        clock.start();
        while (!start->isFinished() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(start->wait(1000));
        return answered;
    }

    QTemporaryDir folder;
    const QString name = instancechannel::ServerName(folder.path());
};

TEST_F(InstanceConversation, RunningInstanceReceivesThePathsAndAnswers) {
    InstanceServer server;
    ASSERT_TRUE(server.listen(name));
    QSignalSpy requests(&server, &InstanceServer::requested);
    const QStringList paths{"/data/A.ASC", "/data/Ä B.ASC"};
    EXPECT_TRUE(handFromAnotherStart(paths));
    EXPECT_TRUE(handFromAnotherStart({})); // no files: come to the front
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0][0].toStringList(), paths);
    EXPECT_EQ(requests[1][0].toStringList(), QStringList{});
}

// Nobody listens: the lock belongs to a command or to a dead instance. The start hears it at
// once instead of waiting for its time-out.
TEST_F(InstanceConversation, NobodyListeningIsToldAtOnce) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(instancechannel::Hand(name, {"/data/A.ASC"}, 3000));
    // A socket file left behind by a dead instance: refused too, and the next instance takes
    // the name over.
    const QString stale = QDir(QDir::tempPath()).filePath(name);
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(instancechannel::Hand(name, {"/data/A.ASC"}, 3000));
    EXPECT_LT(clock.elapsed(), 2000);
    InstanceServer server;
    EXPECT_TRUE(server.listen(name));
    EXPECT_TRUE(handFromAnotherStart({"/data/A.ASC"}));
}

} // namespace
