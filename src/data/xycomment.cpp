/*
 * Holds four optional sample texts and stamps date and time at construction. Unset or out-of-range
 * texts read as empty.
 */
#include "data/xycomment.h"

#include "base/datetime.h"

t_xycomment::t_xycomment() {
    const double now = NowDateTime();
    texts_[Date] = FormatDate(now);
    texts_[Time] = FormatTime(now);
}

std::string t_xycomment::Text(int index) const {
    // This is checked before the range test, so index 4 joins the date and time texts.
    if (index == DateAndTime) return Text(Date) + " - " + Text(Time);
    if (index < 0 || index > 3) return {};
    return texts_[static_cast<size_t>(index)].value_or(std::string());
}

void t_xycomment::SetText(int index, const std::string& text) {
    if (index >= 0 && index <= 3) texts_[static_cast<size_t>(index)] = text;
}
