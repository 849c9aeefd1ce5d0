#pragma once
#include "values/measuredvalue.h"

#include <memory>
#include <string>
#include <vector>

class t_2dgrafik;
class t_mwarraygraph;
struct MeasurementComparison;
namespace platform {
class Canvas;
}

// The comparison of two measurements on one page: the files, the verdict in plain words, both
// deviation curves and their difference in one chart on one scale, and the characteristic
// values side by side with their change. One routine for the window, `kiv compare --out` as
// PNG and as PDF.
class ComparisonPage {
public:
    // The page's natural size in pixels; it scales to any other.
    static constexpr int kWidth = 1000, kHeight = 1150;

    ComparisonPage(const MeasurementComparison& comparison, std::string beforeName,
                   std::string afterName, std::string standardName);
    ~ComparisonPage();
    ComparisonPage(const ComparisonPage&) = delete;
    ComparisonPage& operator=(const ComparisonPage&) = delete;

    void Paint(platform::Canvas& canvas, int width, int height) const;

    // The series of the chart, for tests: before, after, difference.
    const t_mwarraygraph& Series(int index) const { return *series_[static_cast<size_t>(index)]; }
    // The legend's captions, in the order of the series.
    std::vector<std::string> LegendCaptions() const;

private:
    int paintChart(platform::Canvas& canvas, int left, int top, int width, int height) const;
    int paintValues(platform::Canvas& canvas, int left, int top) const;

    const MeasurementComparison& comparison_;
    std::string beforeName_, afterName_, standardName_;
    std::vector<MeasuredValue> x_, before_, after_, difference_;
    std::unique_ptr<t_2dgrafik> chart_;
    std::vector<std::unique_ptr<t_mwarraygraph>> series_;
};
