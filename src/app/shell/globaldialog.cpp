#include "app/shell/globaldialog.h"

#include "base/messagetext.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/textcodec.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using platform::qt::toQString;

namespace {

// The caption colour of the page list and of the page name.
const QColor kCaptionBlue(0x00, 0x00, 0xE0);

// Rows of the page list: the selected (or focused) row in bold on blue, the others regular on
// the list's colour, the caption centred.
class PageRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool marked = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        painter->save();
        painter->fillRect(option.rect,
                          marked ? kCaptionBlue : option.palette.color(QPalette::Base));
        QFont font = option.font;
        font.setBold(marked);
        painter->setFont(font);
        painter->setPen(marked ? QColor(Qt::white) : option.palette.color(QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                T_nuv_globaldialog1::kRowHeight};
    }
};

QPushButton* resultButton(QWidget* parent, int commonWord, const char* name) {
    auto* button = new QPushButton(toQString(CommonWord(commonWord)), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 25);
    return button;
}

} // namespace

T_nuv_globaldialog1::T_nuv_globaldialog1(QWidget* parent) : QDialog(parent) {
    pageList_ = new QListWidget(this);
    pageList_->setObjectName(QStringLiteral("PageList"));
    pageList_->setItemDelegate(new PageRowDelegate(pageList_));
    pageList_->setUniformItemSizes(true);
    pageList_->setFixedWidth(150);
    QPalette listPalette = pageList_->palette();
    listPalette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    listPalette.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    pageList_->setPalette(listPalette);
    QFont listFont(QStringLiteral("Liberation Sans"));
    listFont.setPixelSize(13);
    pageList_->setFont(listFont);

    pageName_ = new QLabel(this);
    pageName_->setObjectName(QStringLiteral("PageName"));
    pageName_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageName_->setAutoFillBackground(true);
    QPalette namePalette = pageName_->palette();
    namePalette.setColor(QPalette::Window, kCaptionBlue);
    namePalette.setColor(QPalette::WindowText, Qt::white);
    pageName_->setPalette(namePalette);
    QFont nameFont(QStringLiteral("Liberation Sans"));
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    pageName_->setFont(nameFont);
    pageName_->setMinimumHeight(26);

    pageData_ = new QFrame(this);
    pageData_->setObjectName(QStringLiteral("PageData"));
    pageData_->setFont(QFont(QStringLiteral("Liberation Sans")));
    pageControl_ = new QStackedWidget(pageData_);
    pageControl_->setObjectName(QStringLiteral("PageControl"));
    auto* dataLayout = new QVBoxLayout(pageData_);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addWidget(pageControl_);

    hintPanel_ = new QFrame(this);
    hintPanel_->setObjectName(QStringLiteral("PageHintPanel"));
    hintPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pageHint_ = new QLabel(hintPanel_);
    pageHint_->setObjectName(QStringLiteral("PageHint"));
    pageHint_->setWordWrap(true);
    pageHint_->setFont(QFont(QStringLiteral("Liberation Sans")));
    auto* hintLayout = new QVBoxLayout(hintPanel_);
    hintLayout->setContentsMargins(8, 2, 8, 2);
    hintLayout->addWidget(pageHint_);

    ok_ = resultButton(this, 1, "OkButton");
    cancel_ = resultButton(this, 2, "CancelButton");
    accept_ = resultButton(this, 6, "AcceptButton");
    yes_ = resultButton(this, 11, "YesButton");
    no_ = resultButton(this, 12, "NoButton");
    // Alt and the underlined letter press a button; Cancel answers Escape as well.
    QString taken;
    for (QPushButton* b : {ok_, cancel_, accept_, yes_, no_})
        b->setText(platform::qt::WithMnemonic(b->text(), taken));
    yes_->hide();
    no_->hide();
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (!StorePage(StoreClosing)) return;
        Apply();
        applied_ = true;
        done(ResultOk);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(yes_, &QPushButton::clicked, this, [this] { done(ResultYes); });
    connect(no_, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(accept_, &QPushButton::clicked, this, [this] { OnControlChange(accept_); });
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("ResultButtons"));
    buttons->setSpacing(4);
    buttons->addStretch(1);
    for (QPushButton* b : {ok_, cancel_, accept_, yes_, no_})
        buttons->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addWidget(pageName_);
    right->addWidget(pageData_, 1);
    right->addWidget(hintPanel_);
    auto* top = new QHBoxLayout;
    top->addWidget(pageList_);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // A click on a row and the arrow keys in the list change the page alike.
    connect(pageList_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && active_ >= 0 && item->text() != pages_[static_cast<size_t>(active_)].caption)
            rowClicked(item);
    });
}

QWidget* T_nuv_globaldialog1::AddPage(const QString& caption, const QString& hint) {
    auto* page = new QWidget(pageControl_);
    pageControl_->addWidget(page);
    pages_.push_back({page, caption, hint, true});
    return page;
}

void T_nuv_globaldialog1::SetPageVisible(int index, bool visible) {
    if (index >= 0 && index < static_cast<int>(pages_.size()))
        pages_[static_cast<size_t>(index)].visible = visible;
}

QPushButton* T_nuv_globaldialog1::button(Result result) const {
    switch (result) {
    case ResultOk:
        return ok_;
    case ResultCancel:
        return cancel_;
    case ResultYes:
        return yes_;
    case ResultNo:
        return no_;
    }
    return nullptr;
}

void T_nuv_globaldialog1::showEvent(QShowEvent* event) {
    if (!loaded_) LoadPage(LoadOpening);
    QDialog::showEvent(event);
}

void T_nuv_globaldialog1::LoadPage(int mode) {
    if (mode == LoadOpening) {
        active_ = -1;
        pageList_->clear();
        for (size_t i = 0; i < pages_.size(); ++i) {
            if (!pages_[i].visible) continue;
            if (active_ < 0) active_ = static_cast<int>(i);
            pageList_->addItem(pages_[i].caption);
        }
        fitPageList();
    }
    if (active_ < 0) return;
    const Page& page = pages_[static_cast<size_t>(active_)];
    pageControl_->setCurrentWidget(page.widget);
    selectActiveRow();
    pageName_->setText(QStringLiteral("   ") + page.caption);
    pageHint_->setText(page.hint);
    loaded_ = true;
}

bool T_nuv_globaldialog1::StorePage(int) {
    return true;
}

void T_nuv_globaldialog1::OnControlChange(QObject* control) {
    if (!loaded_ || handlingChange_) return;
    handlingChange_ = true;
    if (control == accept_ && StorePage(StoreAccepting)) {
        Apply();
        applied_ = true;
    }
    handlingChange_ = false;
}

void T_nuv_globaldialog1::fitPageList() {
    // The marked row is drawn in bold: the list is as wide as its widest caption in bold, at
    // any font size and screen scale, so that no row is clipped when it is chosen.
    QFont bold = pageList_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const Page& page : pages_)
        if (page.visible) widest = std::max(widest, metrics.horizontalAdvance(page.caption));
    const int margins = 2 * metrics.height() + pageList_->frameWidth() * 2 +
                        pageList_->verticalScrollBar()->sizeHint().width();
    pageList_->setFixedWidth(std::max(150, widest + margins));
}

void T_nuv_globaldialog1::selectActiveRow() {
    const QString caption = pages_[static_cast<size_t>(active_)].caption;
    for (int row = 0; row < pageList_->count(); ++row)
        if (pageList_->item(row)->text() == caption) pageList_->setCurrentRow(row);
}

void T_nuv_globaldialog1::rowClicked(QListWidgetItem* item) {
    if (!loaded_) return;
    if (!StorePage(StoreLeaving)) {
        selectActiveRow();
        return;
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].visible && pages_[i].caption == item->text()) {
            active_ = static_cast<int>(i);
            break;
        }
    }
    LoadPage(LoadEntering);
}

bool T_nuv_globaldialog1::SetActivePage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()) ||
        !pages_[static_cast<size_t>(index)].visible)
        return false;
    if (loaded_ && !StorePage(StoreLeaving)) return false;
    active_ = index;
    if (loaded_) LoadPage(LoadEntering);
    return true;
}
