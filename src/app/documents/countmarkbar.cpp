#include "app/documents/countmarkbar.h"

#include "base/messagetext.h"
#include "platform/qt/textcodec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMarkTexts = 8025; // "Marked: %s", "Keep as marked", "Discard the measurement"
}

CountMarkBar::CountMarkBar(const std::string& text, QWidget* parent) : QFrame(parent) {
    using platform::qt::toQString;
    setObjectName(QStringLiteral("CountMark"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xff, 0xe0, 0xe0));
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    setPalette(p);

    auto* row = new QHBoxLayout(this);
    auto* label = new QLabel(toQString(FormatTextItem(kMarkTexts, 1, text)), this);
    label->setObjectName(QStringLiteral("CountMarkText"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label, 1);
    auto* keep = new QPushButton(toQString(LoadText(kMarkTexts, 2)), this);
    keep->setObjectName(QStringLiteral("CountMarkKeep"));
    auto* discard = new QPushButton(toQString(LoadText(kMarkTexts, 3)), this);
    discard->setObjectName(QStringLiteral("CountMarkDiscard"));
    row->addWidget(keep, 0, Qt::AlignTop);
    row->addWidget(discard, 0, Qt::AlignTop);
    connect(keep, &QPushButton::clicked, this, [this] {
        if (onKeep) onKeep();
    });
    connect(discard, &QPushButton::clicked, this, [this] {
        if (onDiscard) onDiscard();
    });
}
