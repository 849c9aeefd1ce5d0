#include "app/documents/comparedialog.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "controls/printservice.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/qtcanvas.h"
#include "platform/qt/textcodec.h"
#include "records/printparam.h"
#include "report/comparisonpage.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <filesystem>

using platform::qt::toQString;

namespace {

constexpr int kTexts = 8132; // Compare with...; caption; Swap; Save as...; filter name
constexpr int kRefused = 8131;

// The comparison page, scaled to the widget's width.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ComparisonView"));
        setMinimumSize(500, 650);
    }
    void SetPage(const ComparisonPage* page) {
        page_ = page;
        update();
    }
    int heightForWidth(int width) const override {
        return width * ComparisonPage::kHeight / ComparisonPage::kWidth;
    }
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!page_) return;
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double scale = static_cast<double>(width()) / ComparisonPage::kWidth;
        painter.scale(scale, scale);
        platform::qt::QtCanvas canvas(painter);
        page_->Paint(canvas, ComparisonPage::kWidth, ComparisonPage::kHeight);
    }

private:
    const ComparisonPage* page_ = nullptr;
};

} // namespace

T_kiv_comparedialog::T_kiv_comparedialog(const t_kivdaten& current, std::string currentName,
                                         QWidget* parent)
    : QDialog(parent), current_(current), currentName_(std::move(currentName)) {
    setObjectName(QStringLiteral("T_kiv_comparedialog"));
    setWindowTitle(toQString(LoadText(kTexts, 2)));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    view_ = new PageView(scroll);
    scroll->setWidget(view_);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* swap =
        buttons->addButton(toQString(LoadText(kTexts, 3)), QDialogButtonBox::ActionRole);
    swap->setObjectName(QStringLiteral("BTSwap"));
    QPushButton* save =
        buttons->addButton(toQString(LoadText(kTexts, 4)), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("BTSave"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setDefault(true);
    connect(swap, &QPushButton::clicked, this, [this] { Swap(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The page is tall: as much of it as the screen holds, the buttons always on it.
    QSize size(760, 900);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

T_kiv_comparedialog::~T_kiv_comparedialog() = default;

const t_kivdaten& T_kiv_comparedialog::before() const {
    return currentIsBefore_ ? current_ : *other_;
}
const t_kivdaten& T_kiv_comparedialog::after() const {
    return currentIsBefore_ ? *other_ : current_;
}
std::string T_kiv_comparedialog::standardName() const {
    return current_.ParameterText(1);
}

bool T_kiv_comparedialog::Compare(const std::string& otherPath) {
    auto other = std::make_unique<t_kivdaten>();
    // Under the document's standard, so that the characteristic values mean the same.
    if (!LoadMeasurement(otherPath, *other, current_.Standard())) {
        ShowError(MessageText::ReadFileError, FormatText(MessageText::ReadFileError, otherPath));
        return false;
    }
    other_ = std::move(other);
    otherName_ = otherPath;
    currentIsBefore_ = false;
    return remake();
}

void T_kiv_comparedialog::Swap() {
    if (!other_) return;
    currentIsBefore_ = !currentIsBefore_;
    remake();
}

bool T_kiv_comparedialog::remake() {
    const std::string& beforeName = currentIsBefore_ ? currentName_ : otherName_;
    const std::string& afterName = currentIsBefore_ ? otherName_ : currentName_;
    comparison_ = CompareMeasurements(before(), after(), -1, current_.Standard() == 3);
    static_cast<PageView*>(view_)->SetPage(nullptr);
    page_.reset();
    if (!comparison_.ok()) {
        ShowError(kRefused,
                  FormatText(kRefused, ComparisonErrorText(comparison_, beforeName, afterName)));
        return false;
    }
    page_ = std::make_unique<ComparisonPage>(comparison_, beforeName, afterName, standardName());
    static_cast<PageView*>(view_)->SetPage(page_.get());
    return true;
}

bool T_kiv_comparedialog::WriteTo(const std::string& path) {
    if (!page_) return false;
    const std::string lower = std::filesystem::path(path).extension().string();
    const std::string& beforeName = currentIsBefore_ ? currentName_ : otherName_;
    const std::string& afterName = currentIsBefore_ ? otherName_ : currentName_;
    bool written = false;
    if (lower == ".csv" || lower == ".CSV") {
        written = WriteFileReplacing(
            path, ComparisonCsv(comparison_, beforeName, afterName, standardName()));
    } else if (lower == ".png" || lower == ".PNG") {
        QImage image(ComparisonPage::kWidth, ComparisonPage::kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            platform::qt::QtCanvas canvas(painter);
            page_->Paint(canvas, ComparisonPage::kWidth, ComparisonPage::kHeight);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        written = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG") &&
                  WriteFileReplacing(
                      path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else {
        Printable printable;
        printable.size = QSizeF(ComparisonPage::kWidth, ComparisonPage::kHeight);
        const ComparisonPage* page = page_.get();
        printable.paint = [page](QPainter& painter, const QRectF& target) {
            painter.save();
            painter.translate(target.topLeft());
            painter.scale(target.width() / ComparisonPage::kWidth,
                          target.height() / ComparisonPage::kHeight);
            platform::qt::QtCanvas canvas(painter);
            page->Paint(canvas, ComparisonPage::kWidth, ComparisonPage::kHeight);
            painter.restore();
        };
        // ExportPdf tells the operator itself when it fails.
        return ExportPdf(path, printable, PrintLayout(), LoadText(kTexts, 2));
    }
    if (!written) ShowError(0, FormatText(MessageText::WriteFileError, path));
    return written;
}

void T_kiv_comparedialog::Save() {
    if (!page_) return;
    std::filesystem::path proposed(currentName_.empty() ? std::string("comparison") : currentName_);
    proposed.replace_filename(proposed.stem().string() + "-comparison.pdf");
    std::string name = proposed.string();
    if (!::FileDialog(t_nuvfilecontrol::kSaveDialog, LoadText(kTexts, 4), name,
                      FileFilter(0, LoadText(kTexts, 5), "*.pdf;*.png;*.csv"), ".pdf", nullptr))
        return;
    WriteTo(name);
}
