#include "charts/extgraph.h"

#include "base/numbertext.h"
#include "base/textutil.h"
#include "settings/reginifile.h"
#include "settings/valuetext.h"
#include "values/xycollection.h"

namespace {

constexpr int kResetColourIndex = 10;

bool InByteRange(int value) {
    return value >= 0 && value <= 255;
}

// An integer item inside [minimum, maximum] (minimum == maximum: any integer).
void ReadItem(const std::vector<std::string>& items, size_t index, int minimum, int maximum,
              int& value) {
    if (index >= items.size()) return;
    bool valid = false;
    const int v = ParseInteger(items[index], 0, minimum, maximum, &valid);
    if (valid) value = v;
}

// Where the drawing-object part of the text ends: at the first tab outside a quoted item
// (the name is quoted and may hold a tab), or at the end.
size_t ObjectPartEnd(std::string_view text) {
    char quote = 0;
    bool atItemStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
                else
                    quote = 0;
            }
            continue;
        }
        if (c == '\t') return i;
        if (c == ',') {
            atItemStart = true;
            continue;
        }
        if (atItemStart && (c == '"' || c == '\'')) quote = c;
        if (c != ' ') atItemStart = false;
    }
    return text.size();
}

} // namespace

t_ext_graph::t_ext_graph() : t_generalgraph(t_pen{0, 1, kStandardColours[kResetColourIndex]}) {
    SetFlag(NameInTextBit, true);
    showName = true;
    labelOffsetX = 4;
    labelOffsetY = 6;
}

void t_ext_graph::Assign(const t_drawobject& other) {
    t_generalgraph::Assign(other);
    if (const auto* graph = dynamic_cast<const t_ext_graph*>(&other); graph && graph != this) {
        formula_ = graph->formula_;
        option = graph->option;
        correctionMode_ = graph->correctionMode_;
        correctionSwitch_ = graph->correctionSwitch_;
        option2_ = graph->option2_;
        option3_ = graph->option3_;
    }
    CorrectAndCount();
}

std::unique_ptr<t_drawobject> t_ext_graph::Clone() const {
    auto copy = std::make_unique<t_ext_graph>();
    CloneInto(*copy);
    return copy;
}

void t_ext_graph::CorrectAndCount() {
    yStatistics_.Reset();
    if (PointCount() == 0) return;
    t_xycollection& points = Collection();
    if (correctionSwitch_ > 0) {
        std::optional<t_line> line;
        switch (correctionMode_) {
        case RegressionLine:
            line = points.Regression(1, -1, 1e-9, false);
            break;
        case EndPointLine:
            line = points.EndPointLine();
            break;
        case MinimumZoneLine:
            line = points.MinimumZoneLine(0, 4);
            break;
        }
        // Without a line (fewer than two usable points, all at one x) the points stay as
        // they are: nothing to take off.
        if (line) points.ApplyLine(1, -1, -line->slope, -line->intercept);
    }
    // Counted after the correction, so that the figures describe the curve that is shown.
    points.CoordinateStatistics(2, 1, -1, &yStatistics_, false);
}

void t_ext_graph::Reset(bool keepStyle) {
    if (!keepStyle) {
        name.clear();
        SetLine(0, 1, kStandardColours[kResetColourIndex], false);
        formula_.clear();
        option = 1;
        correctionMode_ = RegressionLine;
        correctionSwitch_ = 0;
        option2_ = 0;
        option3_ = 0;
    }
    if (PointCount() > 0) Collection().Clear();
    yStatistics_.Reset();
}

void t_ext_graph::SetFormula(std::string_view formula) {
    formula_ = UpperCase1252(formula);
}

void t_ext_graph::SetCorrectionMode(int mode) {
    if (mode >= RegressionLine && mode <= MinimumZoneLine) correctionMode_ = mode;
}

void t_ext_graph::SetCorrectionSwitch(int value) {
    if (InByteRange(value)) correctionSwitch_ = value;
}

void t_ext_graph::SetOption2(int value) {
    if (InByteRange(value)) option2_ = value;
}

void t_ext_graph::SetOption3(int value) {
    if (InByteRange(value)) option3_ = value;
}

std::string t_ext_graph::ExtText() const {
    std::string text = ToText(',') + '\t' + formula_ + '\t';
    const int numbers[] = {option, correctionMode_, correctionSwitch_, option2_, option3_};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        if (i > 0) text += ',';
        text += FormatNumber(0, numbers[i]);
    }
    return text;
}

bool t_ext_graph::FromExtText(std::string_view text) {
    Reset(false);
    // The numbers follow the last tab, so whatever lies between them and the drawing object is
    // the formula, even with a tab of its own.
    const size_t objectEnd = ObjectPartEnd(text);
    const bool valid = FromText(text.substr(0, objectEnd), ',');
    if (objectEnd >= text.size()) return valid;
    const std::string_view rest = text.substr(objectEnd + 1);
    const size_t lastTab = rest.rfind('\t');
    SetFormula(rest.substr(0, lastTab));
    if (lastTab == std::string_view::npos) return valid;

    const std::vector<std::string> items = charttext::Split(rest.substr(lastTab + 1), ',');
    ReadItem(items, 0, 0, 0, option);
    ReadItem(items, 1, RegressionLine, MinimumZoneLine, correctionMode_);
    ReadItem(items, 2, 0, 255, correctionSwitch_);
    ReadItem(items, 3, 0, 255, option2_);
    ReadItem(items, 4, 0, 255, option3_);
    return valid;
}

bool t_ext_graph::Load(const t_reginifile& store, std::string_view key) {
    const std::string text = store.ReadText(key);
    if (TrimBlanks(text).empty()) return false;
    return FromExtText(text);
}

void t_ext_graph::Save(t_reginifile& store, std::string_view key) const {
    store.WriteText(key, ExtText());
}
