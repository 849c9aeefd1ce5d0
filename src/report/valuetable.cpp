#include "report/valuetable.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "data/kivdaten.h"
#include "settings/valuetext.h"

#include <algorithm>
#include <cmath>

namespace {

using R = t_kivscandaten::Result;
using Kind = ValueTable::RowKind;

constexpr int kHeaderCaptionText = 273; // "Position (j)" and "Characteristic" on two lines
constexpr int kNoFigureText = 248;      // item 1: " --- "
constexpr double kSecondsPerDegree = 3600.0;
// The symbol font's arrows, put after "\2" at the end of a row caption.
constexpr const char* kArrowUp = "\xAD";
constexpr const char* kArrowDown = "\xAF";
constexpr const char* kDegreeSign = "\xB0";

// How the values of a table are written: the record's unit options.
struct CellFormat {
    bool degrees = false;
    bool unit = false;

    std::string operator()(double seconds) const {
        std::string text =
            degrees ? FormatNumber(4, seconds / kSecondsPerDegree) : FormatNumber(1, seconds);
        if (unit) text += degrees ? std::string(" ") + kDegreeSign : std::string(" ''");
        return text;
    }
    std::string operator()(const MeasuredValue& cell) const {
        return cell.IsValid() ? (*this)(cell.Value()) : std::string("-");
    }
};

// A row caption with the channel letter and the cycle put in.
std::string caption(std::string_view pattern, char letter, int cycle = 0) {
    std::string text = ReplaceAll(pattern, "%s", std::string(1, letter));
    return ReplaceAll(text, "%d", std::to_string(cycle));
}

class TableFiller {
public:
    TableFiller(ValueTable& table, const t_kivscandaten& channel, int first, int shown,
                CellFormat format, char letter)
        : table_(table), channel_(channel), first_(first), shown_(shown), format_(format),
          letter_(letter) {}

    // One row: its caption, then the text of each shown position (1-based).
    template <class CellText> void Row(Kind kind, std::string caption, CellText cellText) {
        std::vector<std::string> row;
        row.reserve(static_cast<size_t>(shown_) + 1);
        row.push_back(std::move(caption));
        for (int j = 0; j < shown_; ++j)
            row.push_back(cellText(first_ + j));
        table_.cells.push_back(std::move(row));
        table_.rowKinds.push_back(kind);
    }

    // A row of result cells.
    void ResultRow(Kind kind, std::string caption, int result) {
        const MeasuredValue* column = channel_.ResultColumn(result);
        Row(kind, std::move(caption), [&](int position) {
            return column ? format_(column[position - 1]) : std::string("-");
        });
    }

    const CellFormat& Format() const { return format_; }
    char Letter() const { return letter_; }

private:
    ValueTable& table_;
    const t_kivscandaten& channel_;
    int first_;
    int shown_;
    CellFormat format_;
    char letter_;
};

// A difference to the previous position of the run exists only where both readings do.
bool differenceExists(const t_kivscandaten& channel, int cycle, int position, int direction) {
    const MeasuredValue* column = channel.CycleColumn(cycle, direction);
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    const int previous = position == 1 ? positions : position - 1;
    return column && column[position - 1].IsValid() && column[previous - 1].IsValid();
}

} // namespace

int PositionDecimals(const t_kivscandaten& channel) {
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    const auto scaled = [&](int position, int decimals) {
        return channel.NominalPosition(position) * std::pow(10.0, decimals);
    };
    // Positions written exactly: a pitch of 0.0495° needs four decimals, 7.5° one.
    for (int d = 1; d <= 4; ++d) {
        bool exact = true;
        for (int p = 1; p <= positions && exact; ++p) {
            const double v = scaled(p, d);
            exact = std::abs(v - std::round(v)) < 1e-9 * std::max(1.0, std::abs(v));
        }
        if (exact) return d;
    }
    // Pitches that no decimal writes exactly (360° / 7): enough to tell neighbours apart.
    for (int d = 1; d < 6; ++d) {
        bool distinct = true;
        for (int p = 2; p <= positions && distinct; ++p)
            distinct = std::round(scaled(p, d)) != std::round(scaled(p - 1, d));
        if (distinct) return d;
    }
    return 6;
}

ValueTable FillValueTable(const t_kivdaten& record, int channelNumber, bool live, int count,
                          int first) {
    ValueTable table;
    const t_kivscandaten* channel = record.Channel(channelNumber == 1 ? 1 : 0);
    // A channel that is not measured has no table.
    if (!channel || !channel->active) return table;
    const int positions = channel->Count(t_kivscandaten::CountKind::Positions);
    const int cycles = channel->Count(t_kivscandaten::CountKind::Cycles);
    const int shown = first < 1 ? 0 : std::max(0, std::min(count, positions - first + 1));
    const bool both = channel->bidirectional;
    const CellFormat format{record.Flag(t_kivdaten::UnitDegrees),
                            record.Flag(t_kivdaten::ShowUnit)};
    const char letter = channelNumber == 1 ? 'y' : 'x';
    table.columns = shown + 1;

    TableFiller fill(table, *channel, first, shown, format, letter);
    const int decimals = PositionDecimals(*channel);
    fill.Row(Kind::Header, LoadText(kHeaderCaptionText), [&](int position) {
        return FormatNumber(decimals, channel->NominalPosition(position)) + " " + kDegreeSign;
    });

    const auto directions = [&](auto&& each) {
        each(0, kArrowUp);
        if (both) each(1, kArrowDown);
    };
    if (live || record.Flag(t_kivdaten::TableRealValues)) {
        for (int k = 1; k <= cycles; ++k)
            directions([&](int direction, const char* arrow) {
                const MeasuredValue* readings = channel->CycleColumn(k, direction);
                fill.Row(Kind::Real, caption("%s (%d) \\2", letter, k) + arrow, [&](int position) {
                    return readings ? format(readings[position - 1]) : std::string("-");
                });
            });
    }
    if (record.Flag(t_kivdaten::TableDifferences)) {
        for (int k = 1; k <= cycles; ++k)
            directions([&](int direction, const char* arrow) {
                fill.Row(Kind::Difference, caption("%s (%d)\\sFF\\x \\2", letter, k) + arrow,
                         [&](int position) {
                             return differenceExists(*channel, k, position, direction)
                                        ? format(channel->DifferenceValue(k, position, direction))
                                        : std::string("-");
                         });
            });
    }
    fill.ResultRow(Kind::Mean, caption("\\m%s\\x \\2", letter) + kArrowUp, R::MeanPositive);
    if (both)
        fill.ResultRow(Kind::Mean, caption("\\m%s\\x \\2", letter) + kArrowDown, R::MeanNegative);
    if (live) return table;

    // With one cycle there is no scatter, nor a standard deviation: those rows say so instead
    // of showing the 0 the evaluation leaves in them.
    const auto scatterRow = [&](std::string text, int result) {
        if (channel->HasScatter()) {
            fill.ResultRow(Kind::Characteristic, std::move(text), result);
        } else {
            const std::string none = LoadText(kNoFigureText, 1);
            fill.Row(Kind::Characteristic, std::move(text), [&](int) { return none; });
        }
    };
    if (record.IsShown(t_kivdaten::ShownKind::VdiStandard)) {
        scatterRow("\\ms\\x", R::DeviationMean);
        fill.ResultRow(Kind::Characteristic, caption("\\n%s\\x", letter), R::SystematicDeviation);
        fill.ResultRow(Kind::Characteristic, "US", R::ReversalSpan);
        scatterRow("PSB", R::PositionScatter);
    } else if (record.IsShown(t_kivdaten::ShownKind::IsoStandard)) {
        scatterRow(std::string("\\ms\\x \\2") + kArrowUp, R::DeviationPositive);
        scatterRow(std::string("\\ms\\x \\2") + kArrowDown, R::DeviationNegative);
        fill.ResultRow(Kind::Characteristic, "BL", R::SignedReversal);
        scatterRow("PSB = R", R::RepeatabilityBidirectional);
    }
    return table;
}

std::string ValueTableText(const ValueTable& table) {
    std::string text;
    for (size_t r = 0; r < table.cells.size(); ++r) {
        if (r > 0) text += "\r\n";
        const auto& row = table.cells[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) text += '\t';
            for (char ch : row[c])
                text += (ch == '\r' || ch == '\n') ? ' ' : ch;
        }
    }
    return text;
}
