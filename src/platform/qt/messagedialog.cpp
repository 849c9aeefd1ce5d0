#include "platform/qt/messagedialog.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/termination.h"
#include "platform/qt/textcodec.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace platform::qt {
namespace {

QString displayText(const std::string& text) {
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QStyle::StandardPixmap pixmapFor(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

QFont MessageDialog::dialogFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

MessageDialog::MessageDialog(const MessageBoxRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(displayText(request.caption));
    setFont(dialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    setPalette(pal);

    const QFontMetrics fm(font());
    const int w = std::max(1, fm.averageCharWidth());
    const int h = fm.height();
    const int marginX = 6 * w / 4, marginY = 6 * h / 8;
    const int spacingX = 10 * w / 4, spacingY = 10 * h / 8;
    const int buttonW = 50 * w / 4, buttonH = 14 * h / 8, buttonGap = 4 * w / 4;

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);

    const QString text = displayText(request.text);
    const bool hasIcon = request.icon != MessageIcon::None;
    const int iconSize = hasIcon ? 32 : 0;
    const QRect textRect = fm.boundingRect(QRect(0, 0, screenRect.width() / 2, 100000),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, text);

    const int buttonCount = static_cast<int>(request.buttons.size());
    const int buttonsW = buttonCount * buttonW + std::max(0, buttonCount - 1) * buttonGap;
    const int contentW = (hasIcon ? iconSize + spacingX : 0) + textRect.width();
    const int clientW = std::max(contentW, buttonsW) + 2 * marginX;
    const int textBlockH = std::max(textRect.height(), iconSize);
    const int clientH = textBlockH + buttonH + spacingY + 2 * marginY;
    setFixedSize(clientW, clientH);

    if (hasIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("Icon"));
        icon->setPixmap(style()->standardIcon(pixmapFor(request.icon)).pixmap(32, 32));
        icon->setGeometry(marginX, marginY, iconSize, iconSize);
    }
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("Message"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(marginX + (hasIcon ? iconSize + spacingX : 0), marginY, textRect.width() + 1,
                       textBlockH);

    int x = (clientW - buttonsW) / 2;
    const int y = marginY + textBlockH + spacingY;
    // Every button answers Alt and its underlined letter, as desktop dialogs do.
    QString taken;
    for (int i = 0; i < buttonCount; ++i) {
        const MessageButton& b = request.buttons[static_cast<size_t>(i)];
        auto* button = new QPushButton(WithMnemonic(toQString(b.caption), taken), this);
        button->setObjectName(QStringLiteral("Button%1").arg(b.result));
        button->setGeometry(x, y, buttonW, buttonH);
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] { finishWith(result); });
        if (i == request.defaultIndex) {
            defaultResult_ = result;
            button->setDefault(true);
            button->setFocus();
        }
        if (i == request.cancelIndex) cancelResult_ = result;
        x += buttonW + buttonGap;
    }
    move(screenRect.center() - rect().center());
}

void MessageDialog::finishWith(int resultCode) {
    resultCode_ = resultCode;
    done(QDialog::Accepted);
}

void MessageDialog::reject() {
    finishWith(cancelResult_);
}

int MessageBoxes::show(const MessageBoxRequest& request) {
    // The program is asked to end: nobody is asked anything any more, every box is answered
    // with its cancel button at once.
    if (TerminationRequested())
        return request.buttons.empty()
                   ? 2
                   : request.buttons[static_cast<size_t>(request.cancelIndex)].result;
    // Unattended runs (scripts, tests of the whole program) cannot press a button: the box
    // goes to stderr and its default button answers.
    if (qEnvironmentVariableIsSet("KIV_UNATTENDED")) {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        if (request.buttons.empty()) return 2;
        return request.buttons[static_cast<size_t>(request.defaultIndex)].result;
    }
    MessageDialog dialog(request, QApplication::activeWindow());
    open_.push_back({&dialog, request.buttons.size() == 1});
    dialog.exec();
    std::erase_if(open_, [&dialog](const Open& o) { return o.dialog == &dialog; });
    return dialog.resultCode();
}

bool MessageBoxes::confirmOpenNotice() {
    if (open_.empty() || !open_.back().notice) return false;
    // Posted: the caller is an event handler running inside the box's modal loop.
    QPointer<MessageDialog> dialog(open_.back().dialog);
    QTimer::singleShot(0, dialog, [dialog] {
        if (dialog) dialog->confirmDefault();
    });
    return true;
}

} // namespace platform::qt
