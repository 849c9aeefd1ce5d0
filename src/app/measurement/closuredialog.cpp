#include "app/measurement/closuredialog.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/numbertext.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "platform/qt/textcodec.h"
#include "report/closurechart.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

using platform::qt::toQString;

namespace {

// Paints one closure chart with the routine the PDF uses.
class ClosureChartView : public QWidget {
public:
    ClosureChartView(const ClosureInput& input, const ClosureSolution& solution,
                     ClosureChart::Curve curve, QWidget* parent)
        : QWidget(parent), chart_(input, solution, curve) {
        setMinimumSize(420, 220);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        platform::qt::QtCanvas canvas(painter);
        chart_.Layout(width(), height());
        chart_.Paint(canvas, width(), height());
    }

private:
    ClosureChart chart_;
};

std::string summary(const ClosureInput& in, const ClosureSolution& r) {
    std::string text = FormatString(
        "%d set-ups of the template \"%s\", polygon \"%s\" (%d surfaces, %s), channel %s.\n",
        {static_cast<int>(in.problem.firstSurfaces.size()), in.templateName, in.polygonName,
         in.problem.faces, in.problem.descending ? "descending" : "ascending",
         in.channel ? "Y" : "X"});
    text += r.degreesOfFreedom > 0
                ? FormatString("Residual standard deviation %s\" (%d degrees of freedom). ",
                               {ClosureSecondsText(r.residual), r.degreesOfFreedom})
                : std::string("No reading is redundant: no uncertainty can be given. ");
    text += r.unseparable.empty() ? std::string("Every harmonic is separated.")
                                  : "Harmonics " + ClosureHarmonicsText(r.unseparable) +
                                        " cannot be separated: neither curve holds them.";
    return text;
}

} // namespace

void T_kiv_closuredialog::Run(QWidget* parent, t_kivpolygonliste& polygons, bool serviceMode,
                              const std::string& folder) {
    QStringList chosen;
    {
        ModalDialogScope modal;
        chosen = QFileDialog::getOpenFileNames(
            parent, QStringLiteral("Set-ups of the closure"), QFile::decodeName(folder.c_str()),
            QStringLiteral("Measured-value files (*.ASC *.asc);;All files (*)"), nullptr,
            QFileDialog::DontUseNativeDialog);
    }
    if (chosen.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(QFile::encodeName(path).toStdString());
    if (auto dialog = Make(parent, polygons, serviceMode, paths)) {
        ModalDialogScope modal;
        dialog->exec();
    }
}

std::unique_ptr<T_kiv_closuredialog>
T_kiv_closuredialog::Make(QWidget* parent, t_kivpolygonliste& polygons, bool serviceMode,
                          const std::vector<std::string>& paths) {
    std::vector<std::unique_ptr<t_kivdaten>> records;
    std::vector<const t_kivdaten*> loaded;
    for (const std::string& path : paths) {
        records.push_back(std::make_unique<t_kivdaten>());
        if (!LoadMeasurement(path, *records.back())) {
            ShowError(MessageText::ReadFileError, FormatText(MessageText::ReadFileError, path));
            return nullptr;
        }
        loaded.push_back(records.back().get());
    }
    const int channel = !loaded.empty() && !loaded[0]->Channel(0)->active ? 1 : 0;
    ClosureInput input = GatherClosure(paths, loaded, channel);
    if (!input.ok()) {
        ShowNumberedError(input.refusal, input.message);
        return nullptr;
    }
    ClosureSolution solution = SolveClosure(input.problem);
    if (!solution.ok()) {
        ShowNumberedError(ClosureMessage::OneSetup, ClosureSolveErrorText(solution.error));
        return nullptr;
    }
    return std::unique_ptr<T_kiv_closuredialog>(new T_kiv_closuredialog(
        parent, polygons, serviceMode, std::move(input), std::move(solution)));
}

T_kiv_closuredialog::T_kiv_closuredialog(QWidget* parent, t_kivpolygonliste& polygons,
                                         bool serviceMode, ClosureInput input,
                                         ClosureSolution solution)
    : QDialog(parent), polygons_(polygons), input_(std::move(input)),
      solution_(std::move(solution)) {
    setObjectName(QStringLiteral("ClosureDialog"));
    setWindowTitle(QStringLiteral("Closure of table and polygon"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(toQString(summary(input_, solution_)), this);
    text->setObjectName(QStringLiteral("ClosureSummary"));
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* body = new QHBoxLayout;
    auto* charts = new QVBoxLayout;
    charts->addWidget(new ClosureChartView(input_, solution_, ClosureChart::TableErrors, this), 1);
    charts->addWidget(new ClosureChartView(input_, solution_, ClosureChart::FaceErrors, this), 1);
    body->addLayout(charts, 5);

    const auto headings = ClosureTableHeadings();
    const auto rows = ClosureTableRows(input_, solution_);
    values_ =
        new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headings.size()), this);
    values_->setObjectName(QStringLiteral("ClosureValues"));
    for (size_t c = 0; c < headings.size(); ++c)
        values_->setHorizontalHeaderItem(static_cast<int>(c),
                                         new QTableWidgetItem(toQString(headings[c])));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(toQString(rows[r][c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            values_->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    values_->verticalHeader()->hide();
    values_->resizeColumnsToContents();
    body->addWidget(values_, 4);
    layout->addLayout(body, 1);

    auto* buttons = new QDialogButtonBox(this);
    store_ = buttons->addButton(QStringLiteral("&Store as the polygon's values..."),
                                QDialogButtonBox::ActionRole);
    store_->setObjectName(QStringLiteral("ClosureStore"));
    store_->setAutoDefault(false);
    // Only a full closure calibrates the polygon, and changing it is the service's business.
    store_->setEnabled(serviceMode && solution_.unseparable.empty());
    store_->setToolTip(!serviceMode ? QStringLiteral("In service mode")
                       : solution_.unseparable.empty()
                           ? QString()
                           : QStringLiteral("Harmonics are missing: measure a set-up for every "
                                            "surface"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(store_, &QPushButton::clicked, this, &T_kiv_closuredialog::StorePolygon);
    layout->addWidget(buttons);
    // Large enough for the charts and all columns, but never beyond the screen.
    QSize size(1200, 760);
    if (const QScreen* screen = parent ? parent->screen() : nullptr)
        size = size.boundedTo(screen->availableSize() * 0.95);
    resize(size);
}

void T_kiv_closuredialog::StorePolygon() {
    const std::string name = input_.polygonName;
    const char* values = input_.channel ? "Y" : "X";
    if (AskNumbered(ClosureMessage::AskStore, FormatText(ClosureMessage::AskStore, values, name),
                    mbYes | mbNo, mrNo) != mrYes)
        return;
    std::vector<double> previous;
    std::string message;
    const int result =
        StoreClosurePolygon(polygons_, name, input_.channel, solution_.faces, previous, message);
    if (result != ClosureMessage::None) {
        ShowNumberedError(result, message);
        return;
    }
    std::string old;
    for (double v : previous)
        old += " " + ClosureSecondsText(v);
    ShowNumberedInformation(ClosureMessage::Stored,
                            FormatText(ClosureMessage::Stored, values, name, old));
    store_->setEnabled(false);
}
