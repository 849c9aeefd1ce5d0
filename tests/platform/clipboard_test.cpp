#include "platform/fake/fakeservices.h"
#include "platform/qt/qtservices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(QtClipboard, TextInTheProgramsCodePageAndPictures) {
    platform::qt::QtServices services;
    platform::Clipboard& clipboard = services.clipboard();

    const std::string reading = "X:12,5\xB0\tY:-3 \xB5RAD"; // degree and micro signs
    ASSERT_TRUE(clipboard.setText(reading));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("X:12,5°\tY:-3 µRAD"));
    EXPECT_EQ(clipboard.text(), reading);

    QGuiApplication::clipboard()->setText(QString::fromUtf8("N:5 X:1 ’")); // from another program
    EXPECT_EQ(clipboard.text(), "N:5 X:1 \x92");

    platform::RgbImage picture{2, 2, {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xffffffffu}};
    ASSERT_TRUE(clipboard.setImage(picture));
    const QImage image = QGuiApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(image.pixel(1, 0), 0xff00ff00u);
    EXPECT_EQ(image.pixel(0, 1), 0xff0000ffu);

    EXPECT_FALSE(clipboard.setImage({3, 2, {0u}})); // pixels do not fill the size
    ASSERT_TRUE(clipboard.setText("x"));
    ASSERT_TRUE(clipboard.clear());
    EXPECT_EQ(clipboard.text(), "");
}

TEST(FakeClipboard, AnUnavailableClipboardReadsEmptyAndRefusesChanges) {
    platform::fake::FakeServices fake;
    platform::Clipboard& clipboard = fake.clipboard();
    ASSERT_TRUE(clipboard.setText("X:1"));
    fake.fakeClipboard().setAvailable(false);
    EXPECT_EQ(clipboard.text(), "");
    EXPECT_FALSE(clipboard.clear());
    fake.fakeClipboard().setAvailable(true);
    EXPECT_EQ(clipboard.text(), "X:1");
    ASSERT_TRUE(clipboard.setImage({1, 1, {0xff123456u}}));
    EXPECT_TRUE(fake.fakeClipboard().holdsImage());
    EXPECT_EQ(clipboard.text(), "");
}

} // namespace
