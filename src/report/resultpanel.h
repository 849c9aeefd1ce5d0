#pragma once
#include <string>
#include <vector>

class t_kivdaten;

// One caption label of a result panel: the caption in caption markup with its value put in,
// and whether it shows a figure (black) or the "no figure" text (grey).
struct ResultLabel {
    std::string caption;
    bool grey = false;
};

// The labels of the result panel of `channel` (0 X, 1 Y) for the record's standard: the VDI
// panel for a VDI standard, the ISO panel for ISO 230-2, in the order they are drawn. A value
// that does not exist — scatter and repeatability with one cycle, a reversal without both
// directions, anything before a position is measured — shows " --- " in grey. None for a
// channel that is not measured.
std::vector<ResultLabel> ResultPanelLabels(const t_kivdaten& record, int channel);

// A characteristic value as the panels write it: seconds of arc with 3 decimals and " ''", or
// with `degrees` the value / 3600 with 5 decimals and "°".
std::string FormatResultValue(double seconds, bool degrees);
