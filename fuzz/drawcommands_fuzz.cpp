// Feeds arbitrary text, one command a line, to the draw-command interpreter. Beyond what the
// sanitizers catch, it traps when a drawing call gets a coordinate outside the range the
// interpreter promises, or a pen, alignment or font outside its range.
#include "platform/fake/recordingcanvas.h"
#include "report/drawcommands.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    platform::fake::RecordingCanvas canvas;
    DrawCommandState state;
    RunDrawCommands(canvas, lines, state);
    for (const auto& call : canvas.Calls()) {
        for (const auto& p : call.points)
            if (p.x < -1000001 || p.x > 1000001 || p.y < -1000001 || p.y > 1000001)
                __builtin_trap();
        if (call.pen.width < 1 || call.pen.width > 5) __builtin_trap();
        if (static_cast<int>(call.pen.style) < 0 || static_cast<int>(call.pen.style) > 6)
            __builtin_trap();
        if (call.font.points < 6 || call.font.points > 60) __builtin_trap();
        if (call.text.size() > 1000) __builtin_trap();
    }
    if (state.horizontal < 0 || state.horizontal > 2 || state.vertical < 0 || state.vertical > 2)
        __builtin_trap();
    return 0;
}
