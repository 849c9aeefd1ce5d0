#include "app/shell/infoform.h"

#include "app/nuvapplication.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "platform/qt/textcodec.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QSysInfo>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using platform::qt::toQString;

namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "dd.mm.yy" with a day that the month has; the two-digit year counts from 2000.
bool isShortDate(const std::string& text) {
    if (text.size() != 8 || text[2] != '.' || text[5] != '.') return false;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
        if (text[i] < '0' || text[i] > '9') return false;
    const int day = (text[0] - '0') * 10 + (text[1] - '0');
    const int month = (text[3] - '0') * 10 + (text[4] - '0');
    const int year = 2000 + (text[6] - '0') * 10 + (text[7] - '0');
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const int days = month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
    return day <= days;
}

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

} // namespace

std::string InfoVersionLabel(const std::string& title) {
    if (title.size() >= 10 && isShortDate(title.substr(title.size() - 8)))
        return title.substr(0, title.size() - 10);
    return title;
}

QImage InfoPicture(const std::string& productName, const std::string& version, double pixelRatio) {
    const int w = T_nuv_infoform::kPictureWidth;
    const int h = T_nuv_infoform::kPictureHeight;
    QImage image(QSize(w, h) * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(0x1c, 0x2f, 0x4a));
    sky.setColorAt(1.0, QColor(0x4d, 0x6b, 0x8c));
    p.fillRect(QRect(0, 0, w, h), sky);

    // The rotary table seen slightly from above: base, turning plate, scale marks.
    const QPointF centre(w * 0.40, h * 0.64);
    p.setPen(QPen(QColor(0x20, 0x20, 0x24), 2));
    p.setBrush(QColor(0x5c, 0x60, 0x66));
    p.drawRect(QRectF(centre.x() - 150, centre.y(), 300, 46));
    p.drawEllipse(QRectF(centre.x() - 150, centre.y() + 46 - 30, 300, 60));
    QRadialGradient plate(centre, 150);
    plate.setColorAt(0.0, QColor(0xd8, 0xdc, 0xe2));
    plate.setColorAt(1.0, QColor(0x8a, 0x90, 0x98));
    p.setBrush(plate);
    p.drawEllipse(centre, 150, 30);
    p.setPen(QPen(QColor(0x30, 0x30, 0x36), 1));
    for (int mark = 0; mark < 72; ++mark) {
        const double a = mark * std::numbers::pi / 36.0;
        const double len = mark % 6 == 0 ? 0.10 : 0.05;
        p.drawLine(QPointF(centre.x() + 150 * std::cos(a), centre.y() + 30 * std::sin(a)),
                   QPointF(centre.x() + 150 * (1 - len) * std::cos(a),
                           centre.y() + 30 * (1 - len) * std::sin(a)));
    }

    // The polygon mirror: an octagonal prism standing on the plate.
    const double r = 62, top = centre.y() - 96;
    QPolygonF lower, upper;
    for (int k = 0; k < 8; ++k) {
        const double a = (k + 0.5) * std::numbers::pi / 4.0;
        lower << QPointF(centre.x() + r * std::cos(a), centre.y() + r * 0.2 * std::sin(a));
        upper << QPointF(centre.x() + r * std::cos(a), top + r * 0.2 * std::sin(a));
    }
    for (int k = 0; k < 8; ++k) {
        const int n = (k + 1) % 8;
        if (lower[k].y() + lower[n].y() < 2 * centre.y()) continue; // back faces
        QPolygonF face;
        face << lower[k] << lower[n] << upper[n] << upper[k];
        const int shade = 150 + 12 * k;
        p.setBrush(QColor(shade * 3 / 4, shade * 7 / 8, std::min(255, shade + 40)));
        p.setPen(QPen(QColor(0x1a, 0x24, 0x33), 1.5));
        p.drawPolygon(face);
    }
    p.setBrush(QColor(0xc8, 0xd8, 0xee));
    p.drawPolygon(upper);

    // The autocollimator on the right and its beam to the facing mirror surface.
    const QRectF body(w * 0.74, centre.y() - 92, 110, 46);
    const QPointF mirror(centre.x() + r * 0.92, centre.y() - 48);
    p.setPen(QPen(QColor(0xff, 0x50, 0x40, 220), 3));
    p.drawLine(QPointF(body.left(), body.center().y() - 4), mirror + QPointF(0, -4));
    p.setPen(QPen(QColor(0xff, 0xa0, 0x60, 200), 2, Qt::DashLine));
    p.drawLine(mirror + QPointF(0, 4), QPointF(body.left(), body.center().y() + 4));
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, QColor(0x3a, 0x3e, 0x44));
    metal.setColorAt(1, QColor(0x15, 0x17, 0x1a));
    p.setPen(QPen(QColor(0x0c, 0x0c, 0x0e), 1.5));
    p.setBrush(metal);
    p.drawRoundedRect(body, 6, 6);
    p.setBrush(QColor(0x22, 0x24, 0x28));
    p.drawRect(QRectF(body.left() - 14, body.center().y() - 12, 14, 24));
    p.drawRect(QRectF(body.center().x() - 18, body.bottom(), 36, 50));

    // Name and subject.
    p.setPen(Qt::white);
    QFont name(QStringLiteral("Liberation Sans"));
    name.setPixelSize(64);
    name.setBold(true);
    p.setFont(name);
    p.drawText(QRectF(28, 18, w - 56, 80), Qt::AlignLeft | Qt::AlignVCenter,
               toQString(productName));
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(17);
    p.setFont(small);
    p.setPen(QColor(0xdc, 0xe6, 0xf2));
    p.drawText(QRectF(30, 94, w - 60, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Positioning accuracy of rotary tables"));
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(QRectF(30, 118, w - 60, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VDI/DGQ 3441  \u00b7  VDI 2617  \u00b7  ISO 230-2"));
    p.drawText(QRectF(20, h - 28, w - 40, 20), Qt::AlignRight | Qt::AlignVCenter,
               toQString(version));
    return image;
}

T_nuv_infoform::T_nuv_infoform(int kind, const t_nuvapplication& application, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(kind == Splash ? QStringLiteral("Splash") : QStringLiteral("T_nuv_infoform"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(toQString(FormatString("%s - %s", {application.Title(0), LoadText(7456)})));

    const std::string version = InfoVersionLabel(application.Title(1));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(
        QPixmap::fromImage(InfoPicture(application.Name(), version, devicePixelRatioF())));
    picture->setFixedSize(kPictureWidth, kPictureHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (kind == Splash) {
        setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(picture);
    } else {
        setWindowFlags(Qt::Tool);
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(2);
        auto* inFrame = new QVBoxLayout(frame);
        inFrame->setContentsMargins(2, 2, 2, 2);
        inFrame->addWidget(picture);
        layout->addWidget(frame);
        auto* versionLabel = new QLabel(toQString(version), this);
        versionLabel->setObjectName(QStringLiteral("VersionLabel"));
        layout->addWidget(versionLabel);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* systemInfo = new QPushButton(toQString(LoadText(7234, 3)), this);
        systemInfo->setObjectName(QStringLiteral("SystemInfoButton"));
        systemInfo->setVisible((application.options & kSystemInfoOption) != 0);
        connect(systemInfo, &QPushButton::clicked, this, &T_nuv_infoform::showSystemInformation);
        auto* close = new QPushButton(toQString(LoadText(7234, 2)), this);
        close->setObjectName(QStringLiteral("CloseButton"));
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(systemInfo);
        buttons->addWidget(close);
        layout->addLayout(buttons);
    }
    adjustSize();
    centreOnScreen(*this);
}

// There is no system-information program to start on every Linux: the window shows what the
// platform tells about itself instead.
void T_nuv_infoform::showSystemInformation() {
    const QString text =
        QStringLiteral("%1\nKernel %2 %3\n%4\nQt %5")
            .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                 QSysInfo::currentCpuArchitecture(), QString::fromLatin1(qVersion()));
    ShowInformation(0, platform::qt::fromQString(text));
}
