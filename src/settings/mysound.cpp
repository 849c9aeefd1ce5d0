/*
 * Converts a sound-signal record to and from its one-line settings text, and plays it as tones.
 * ToText quotes the file name with doubled apostrophes. FromText reads the mode, then the name
 * through readFileName, then six numbers split by splitItems and range-checked by readItem, and
 * assigns nothing until every part is valid. PlaySignal walks the intervals and sounds the tones
 * through the platform services, waiting between them.
 */
#include "settings/mysound.h"

#include "base/numbertext.h"
#include "base/textutil.h"
#include "platform/services.h"

#include <array>
#include <optional>
#include <vector>

namespace {

// The range a tone generator accepts.
constexpr int kLowestTone = 37;
constexpr int kHighestTone = 32767;

// Each apostrophe is doubled, so it's becomes 'it''s'.
std::string quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// Reads the file name from the start of `text` (blanks skipped): a quoted text, or without
// quotes everything up to the next ";". `rest` receives what follows the ";" after it.
bool readFileName(std::string_view text, std::string& name, std::string_view& rest) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    const bool isQuoted = !text.empty() && text.front() == '\'';
    if (isQuoted) {
        size_t i = 1;
        bool closed = false;
        // A doubled apostrophe stands for one apostrophe in the name and a single one ends it;
        // without a closing apostrophe the text is refused.
        while (i < text.size()) {
            if (text[i] == '\'') {
                if (i + 1 < text.size() && text[i + 1] == '\'') {
                    name += '\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            name += text[i++];
        }
        if (!closed) return false;
        text.remove_prefix(i);
    }
    // A semicolon must follow the name because the numbers come after it; for a quoted name,
    // anything between the closing apostrophe and that semicolon is skipped.
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return false;
    if (!isQuoted) name = std::string(TrimBlanks(text.substr(0, semicolon)));
    rest = text.substr(semicolon + 1);
    return true;
}

// Every ';' splits, so "1;2;" yields "1", "2" and an empty last item, and a text without ';' is
// one item.
std::vector<std::string_view> splitItems(std::string_view text) {
    std::vector<std::string_view> items;
    while (true) {
        const size_t at = text.find(';');
        items.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return items;
}

std::optional<std::int16_t> readItem(std::string_view item, int minimum, int maximum) {
    bool valid = false;
    const int value = ParseInteger(item, 0, minimum, maximum, &valid);
    // The range is tested again here, so a value outside it is refused whatever ParseInteger
    // returned for it.
    if (!valid || value < minimum || value > maximum) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

} // namespace

std::string t_mysound::ToText() const {
    return std::to_string(mode) + ";" + quoted(fileName) + ";" + std::to_string(frequency1) + ";" +
           std::to_string(length1) + ";" + std::to_string(frequency2) + ";" +
           std::to_string(length2) + ";" + std::to_string(pause) + ";" + std::to_string(intervals);
}

bool t_mysound::FromText(std::string_view text) {
    const size_t first = text.find(';');
    if (first == std::string_view::npos) return false;
    const std::optional<std::int16_t> newMode = readItem(text.substr(0, first), 0, 3);
    std::string name;
    std::string_view rest;
    if (!newMode || !readFileName(text.substr(first + 1), name, rest)) return false;

    const std::vector<std::string_view> items = splitItems(rest);
    // Fewer than six numbers means the text is incomplete; items past the sixth are ignored.
    if (items.size() < 6) return false;
    // The lengths share the dialog's range: a length the dialog accepted must load again.
    const std::array<std::pair<int, int>, 6> ranges = {
        {{40, 16000}, {0, 10000}, {40, 16000}, {0, 10000}, {0, 10000}, {0, 10}}};
    std::array<std::int16_t, 6> values{};
    for (size_t i = 0; i < ranges.size(); ++i) {
        const std::optional<std::int16_t> v = readItem(items[i], ranges[i].first, ranges[i].second);
        if (!v) return false;
        values[i] = *v;
    }
    mode = *newMode;
    fileName = std::move(name);
    frequency1 = values[0];
    length1 = values[1];
    frequency2 = values[2];
    length2 = values[3];
    pause = values[4];
    intervals = values[5];
    return true;
}

int t_mysound::PlaySignal() const {
    if (mode == 0) return -1;
    platform::Services& services = platform::services();
    // Modes 1 and 3 sound only the first tone of each interval.
    const int tonesPerInterval = mode == 2 ? 2 : 1;
    const std::array<std::pair<int, int>, 2> tones = {
        {{frequency1, length1}, {frequency2, length2}}};
    // With intervals 0 the loop never runs and 0 is returned without any sound.
    for (int interval = 1; interval <= intervals; ++interval) {
        const bool lastInterval = interval == intervals;
        for (int k = 0; k < tonesPerInterval; ++k) {
            const auto [frequency, length] = tones[static_cast<size_t>(k)];
            if (frequency == 0 || length == 0) continue;
            // Checked only for a tone that is actually sounded; an out-of-range frequency stops
            // play at once, after the earlier tones.
            if (frequency < kLowestTone || frequency > kHighestTone) return -2;
            services.tone().play(frequency, length);
            // Nothing follows the very last tone, so nothing is waited for after it.
            if (!lastInterval || k + 1 < tonesPerInterval) services.waitDispatching(length);
            // Example: intervals 3 in mode 1 gives tone, wait, pause, tone, wait, pause, tone,
            // with nothing after the last tone. In mode 2 the pause also follows the first tone of
            // a pair.
            if (!lastInterval) services.waitDispatching(pause);
        }
    }
    return 0;
}
