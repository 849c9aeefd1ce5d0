#pragma once
#include "report/drawcommands.h"

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

// The draw-command control: paints its command list (report headers, chart legends) with
// its own pen, brush and font as the starting state of every painting.
class t_drawing : public QWidget {
    Q_OBJECT
public:
    explicit t_drawing(QWidget* parent = nullptr);

    void SetCommands(std::vector<std::string> lines);
    const std::vector<std::string>& Commands() const { return lines_; }
    void SetStart(const DrawCommandState& start);
    // none: transparent.
    void SetBackground(std::optional<std::uint32_t> colour);

    // Paints onto any canvas (printer, picture) as onto the control.
    void PaintOn(platform::Canvas& canvas, int width, int height) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::string> lines_;
    DrawCommandState start_;
    std::optional<std::uint32_t> background_;
};
