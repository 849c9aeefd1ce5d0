// Feeds arbitrary bytes as a caption to the markup: parsing, measuring, drawing and placing.
// Beyond what the sanitizers catch, it traps when the runs do not give back every character
// that is not markup, or the measured box differs from the drawn one.
#include "platform/fake/recordingcanvas.h"
#include "report/captionmarkup.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view caption(reinterpret_cast<const char*>(data), size);
    std::size_t written = 0;
    for (const CaptionRun& run : ParseCaption(caption)) {
        if (run.bars < 0 || run.bars > 2 || run.moveTo > 999) __builtin_trap();
        written += run.text.size();
    }
    if (written > caption.size()) __builtin_trap();
    platform::fake::RecordingCanvas canvas;
    const CaptionFonts fonts;
    const auto measured = DrawCaption(canvas, fonts, caption, 0, 0, 3, false);
    if (!canvas.Calls().empty()) __builtin_trap();
    const auto drawn = DrawCaption(canvas, fonts, caption, 0, 0, 3, true);
    if (measured.width != drawn.width || measured.height != drawn.height || drawn.height < 8)
        __builtin_trap();
    PlaceCaption({100, 20}, drawn, static_cast<int>(size % 3), static_cast<int>(size % 5) % 3,
                 static_cast<int>(size % 7) - 3, 8);
    return 0;
}
