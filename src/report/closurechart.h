#pragma once
#include "charts/grafik.h"
#include "charts/messgraph.h"

#include <memory>
#include <string>
#include <vector>

struct ClosureInput;
struct ClosureSolution;
namespace platform {
class Canvas;
}

// A chart of the closure: the table's errors by position (degrees) or the polygon's face errors
// by surface number, each with its band of ± 2 standard uncertainties, drawn with the axes,
// grid and legend the record's charts have. One routine for the window and the PDF.
class ClosureChart {
public:
    enum Curve { TableErrors, FaceErrors };
    ClosureChart(const ClosureInput& input, const ClosureSolution& solution, Curve curve);

    // Lays the chart out for a canvas area of width × height pixels and scales its axes.
    void Layout(int width, int height);
    // Background, title, chart and legend.
    void Paint(platform::Canvas& canvas, int width, int height) const;

    const t_2dgrafik& Chart() const { return chart_; }

private:
    t_2dgrafik chart_;
    std::string title_;
    std::vector<double> x_, value_, high_, low_;
    t_messgraph curve_, bandHigh_, bandLow_;
    int legendLeft_ = 0;
};

// The text rows of the closure's value table (position, nominal, table error and uncertainty,
// surface, face error and uncertainty), for the PDF and the window alike. Seconds of arc with
// 3 decimals; "-" where there is no uncertainty.
std::vector<std::vector<std::string>> ClosureTableRows(const ClosureInput& input,
                                                       const ClosureSolution& solution);
std::vector<std::string> ClosureTableHeadings();
// Seconds of arc with 3 decimals, "-" for no value; harmonics as "2, 4, 6".
std::string ClosureSecondsText(double value);
std::string ClosureHarmonicsText(const std::vector<int>& harmonics);
