#pragma once
#include <array>
#include <optional>
#include <string>

// The sample data of a measurement: name, date ("dd.mm.yyyy"), time ("hh:mm:ss") and
// comments. A new one carries today's date and the current time.
class t_xycomment {
public:
    enum Index { Name = 0, Date = 1, Time = 2, Comment = 3, DateAndTime = 4 };

    t_xycomment();
    // 0 … 3 the texts, 4 date + " - " + time; empty otherwise.
    std::string Text(int index) const;
    void SetText(int index, const std::string& text);

private:
    std::array<std::optional<std::string>, 4> texts_;
};
