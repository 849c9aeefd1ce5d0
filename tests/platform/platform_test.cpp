#include "platform/fake/fakeservices.h"
#include "platform/programlocation.h"
#include "platform/qt/qtservices.h"
#include "platform/qt/textcodec.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(FakeServices, TimersFireInDueOrderAsTimeAdvances) {
    platform::fake::FakeServices fake;
    std::vector<std::string> fired;
    auto fast = fake.createTimer();
    auto slow = fake.createTimer();
    fast->setHandler([&] { fired.push_back("60@" + std::to_string(fake.clock().milliseconds())); });
    slow->setHandler([&] {
        fired.push_back("200@" + std::to_string(fake.clock().milliseconds()));
        slow->stop();
    });
    fast->start(60);
    slow->start(200);
    fake.waitDispatching(250);
    EXPECT_EQ(fired, (std::vector<std::string>{"60@60", "60@120", "60@180", "200@200", "60@240"}));
    EXPECT_EQ(fake.clock().milliseconds(), 250u);
    EXPECT_FALSE(slow->isActive());

    fired.clear();
    fast.reset(); // a destroyed timer never fires
    fake.advance(1000);
    EXPECT_TRUE(fired.empty());
}

TEST(FakeServices, ClockDifferencesSurviveTheWrapAround) {
    platform::fake::FakeServices fake;
    fake.fakeClock().set(0xFFFFFFF0u);
    const std::uint32_t start = fake.clock().milliseconds();
    auto timer = fake.createTimer();
    int ticks = 0;
    timer->setHandler([&] { ++ticks; });
    timer->start(10);
    fake.advance(40);
    EXPECT_EQ(platform::elapsedMs(start, fake.clock().milliseconds()), 40u);
    EXPECT_EQ(ticks, 4);
}

TEST(ProgramLocation, OptionEnvironmentExecutableConfig) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("kiv-location-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "exe");
    const std::string exe = (root / "exe").string();

    platform::ProgramLocationInputs in;
    in.executableFolder = exe;
    in.userHome = (root / "home").string();
    EXPECT_EQ(platform::ResolveProgramFolder(in), exe); // writable executable folder

    in.executableFolder = (root / "missing").string(); // not writable: the user's config folder
    EXPECT_EQ(platform::ResolveProgramFolder(in), (root / "home/.config/kiv").string());
    EXPECT_TRUE(fs::is_directory(root / "home/.config/kiv"));
    in.xdgConfigHome = (root / "xdg").string();
    EXPECT_EQ(platform::ResolveProgramFolder(in), (root / "xdg/kiv").string());

    in.homeEnvironment = (root / "env/").string();
    EXPECT_EQ(platform::ResolveProgramFolder(in), (root / "env").string());
    in.homeOption = (root / "option").string();
    EXPECT_EQ(platform::ResolveProgramFolder(in), (root / "option").string());
    EXPECT_TRUE(fs::is_directory(root / "option"));
    fs::remove_all(root);
}

TEST(TextCodec, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const QString unicode = platform::qt::toQString(all);
    EXPECT_EQ(platform::qt::fromQString(unicode), all);
    EXPECT_EQ(platform::qt::toQString("\x80\xB0"), QString::fromUtf8("€°"));
    EXPECT_EQ(platform::qt::fromQString(QString::fromUtf8("µ→")), "\xB5?"); // no code: "?"
}

TEST(TextCodec, MessagesKeepTypedFileNamesAndConvertTheirOwnLetters) {
    // A template name with its degree sign (Windows-1252) beside a path typed in UTF-8.
    EXPECT_EQ(platform::qt::toLocalKeepingUtf8("CH=X\xB0 in /tmp/Pr\xC3\xBC"
                                               "fung.ASC"),
              "CH=X\xC2\xB0 in /tmp/Pr\xC3\xBC"
              "fung.ASC");
    // Broken and overlong sequences are single Windows-1252 letters.
    EXPECT_EQ(platform::qt::toLocalKeepingUtf8("\xC3(\xC0\xAF\xE9"),
              "\xC3\x83(\xC3\x80\xC2\xAF\xC3\xA9");
}

double processorSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

TEST(QtServices, WaitDispatchingRunsTimersWithoutSpinning) {
    platform::qt::QtServices services;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const std::uint32_t start = services.clock().milliseconds();
    const double cpuBefore = processorSeconds();
    services.waitDispatching(400);
    const double cpuUsed = processorSeconds() - cpuBefore;
    const std::uint32_t waited = services.clock().milliseconds() - start;
    EXPECT_GE(waited, 400u);
    // Timers kept running during the wait: 20 ticks on a quiet machine, fewer on a loaded one.
    EXPECT_GE(ticks, 5);
    EXPECT_LT(cpuUsed, 0.2) << "the wait kept a processor busy";
}

TEST(QtServices, AWaitInsideATimerHandlerKeepsOtherTimersAndPostedCallsGoing) {
    platform::qt::QtServices services;
    auto outer = services.createTimer();
    auto other = services.createTimer();
    int otherTicks = 0, otherTicksDuringNestedWait = -1, postedRuns = 0;
    bool nestedWaitReturned = false;
    outer->setHandler([&] {
        outer->stop();
        const int before = otherTicks;
        services.postToWindowThread([&] { ++postedRuns; });
        services.waitDispatching(150);
        otherTicksDuringNestedWait = otherTicks - before;
        nestedWaitReturned = true;
    });
    other->setHandler([&] { ++otherTicks; });
    outer->start(10);
    other->start(15);
    ASSERT_TRUE(platformtest::dispatchUntil(services, [&] { return nestedWaitReturned; }));
    EXPECT_GT(otherTicksDuringNestedWait, 0);
    EXPECT_EQ(postedRuns, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
