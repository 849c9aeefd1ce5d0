#include "report/reportpage.h"

#include "charts/grafik.h"
#include "data/kivdaten.h"
#include "records/printparam.h"
#include "report/drawcommands.h"
#include "report/recordchart.h"
#include "report/reportheader.h"
#include "settings/elcglobalobject.h"

#include <algorithm>

namespace {
constexpr int kFrameBottom = 1084;
constexpr int kHeaderBottom = 70;
} // namespace

int ValidColumnCount(int columns) {
    return columns >= 4 && columns <= 100 ? columns : 16;
}

ReportSettings ReportSettingsOf(const t_elcglobalobject& settings) {
    ReportSettings s;
    s.textFontPoints = settings.reportParameters[0];
    s.tableFontPoints = settings.reportParameters[3];
    s.maxColumns = ValidColumnCount(settings.reportParameters[8]);
    return s;
}

std::vector<ReportSlice> Paginate(const ReportLayout& layout, int pageHeight) {
    std::vector<ReportSlice> pages;
    pages.push_back({0, std::min(layout.height, pageHeight)});
    return pages;
}

ReportSheet ReportSheetOf(const t_printparam& layout, int reportWidth) {
    ReportSheet sheet;
    sheet.leftMm = layout.left;
    sheet.topMm = layout.top;
    const double width = layout.PrintableSize(t_printparam::PrintableWidth);
    if (width > 0) sheet.unitsPerMm = std::max(sheet.unitsPerMm, reportWidth / width);
    sheet.pageHeight =
        static_cast<int>(layout.PrintableSize(t_printparam::PrintableHeight) * sheet.unitsPerMm);
    return sheet;
}

ReportPage::ReportPage(t_kivdaten& record) : record_(record) {}
ReportPage::~ReportPage() = default;

void ReportPage::Layout(const ReportSettings& settings, int standard, int view) {
    settings_ = settings;
    if (standard >= 1 && standard <= 3 && standard != record_.Standard())
        record_.SetParameter(t_kivdaten::ParameterKind::Standard, standard);
    if (view >= 0 && view <= 5 && view != record_.ChartView())
        record_.SetParameter(t_kivdaten::ParameterKind::ChartView, view);
    layout_ = {};
    layout_.blocks.push_back(
        {ReportBlock::Kind::Title, -1, 0, 0, 0, 0, {0, 0, 768, kHeaderBottom}, {}});
    layout_.height = kFrameBottom;
    header_ = BuildReportHeader(ReportHeaderTemplate(),
                                ReportHeaderFieldsOf(record_, settings.version), {}, {});
    pages_.clear();
}

void ReportPage::Paint(platform::Canvas& canvas) const {
    paintBlocks(canvas, 0, layout_.height);
}

void ReportPage::Paginate(int pageHeight) {
    pages_ = ::Paginate(layout_, pageHeight);
}

void ReportPage::PaintPage(platform::Canvas& canvas, int page) const {
    if (page < 0 || page >= PageCount()) return;
    paintBlocks(canvas, pages_[static_cast<size_t>(page)].top,
                pages_[static_cast<size_t>(page)].bottom);
}

void ReportPage::paintBlocks(platform::Canvas& canvas, int, int) const {
    DrawCommandState state;
    RunDrawCommands(canvas, header_, state);
}
