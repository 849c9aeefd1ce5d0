#include "app/shell/welcomeform.h"

#include "base/messagetext.h"
#include "platform/qt/textcodec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kWelcomeText = 120;   // " Welcome;Thank you for using %s."
constexpr int kSensorsText = 121;   // what to configure before the first measurement
constexpr int kSkipText = 7466;     // "Skip"
constexpr int kConfigureText = 124; // "Configurate meas. sensors"
constexpr int kButtonWidth = 180;
} // namespace

T_kiv_welcomeform::T_kiv_welcomeform(const std::string& productName, QWidget* parent)
    : QDialog(parent) {
    using platform::qt::toQString;
    setObjectName(QStringLiteral("T_kiv_welcomeform"));
    setWindowTitle(toQString(productName));

    auto* caption = new QLabel(toQString(LoadText(kWelcomeText, 1)).trimmed(), this);
    caption->setObjectName(QStringLiteral("Caption"));
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    caption->setFont(bold);

    auto* text = new QLabel(
        toQString(FormatTextItem(kWelcomeText, 2, productName) + "\n\n" + LoadText(kSensorsText)),
        this);
    text->setObjectName(QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setMinimumWidth(2 * kButtonWidth + 40);

    auto* skip = new QPushButton(toQString(LoadText(kSkipText)), this);
    skip->setObjectName(QStringLiteral("Button1"));
    auto* configure = new QPushButton(toQString(LoadText(kConfigureText)), this);
    configure->setObjectName(QStringLiteral("Button2"));
    configure->setDefault(true);
    for (QPushButton* button : {skip, configure})
        button->setMinimumWidth(kButtonWidth);
    connect(skip, &QPushButton::clicked, this, [this] { done(Skip); });
    connect(configure, &QPushButton::clicked, this, [this] { done(ConfigureSensors); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(skip);
    buttons->addWidget(configure);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}
