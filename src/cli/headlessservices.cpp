#include "cli/headlessservices.h"

#include "base/messagetext.h"
#include "platform/qt/textcodec.h"

#include <ostream>

namespace {

// The number of one of the program's texts shown unchanged; 0 for any other text.
int textNumber(const std::string& text) {
    for (int n = 1; n < 10000; ++n)
        if (HasText(n) && LoadText(n) == text) return n;
    return 0;
}

} // namespace

int PrintedMessageBoxes::show(const platform::MessageBoxRequest& request) {
    err_ << "message";
    if (const int n = request.number > 0 ? request.number : textNumber(request.text); n > 0)
        err_ << " " << n;
    // The texts are the program's own, with file names as typed on the command line.
    err_ << ": " << platform::qt::toLocalKeepingUtf8(request.caption) << ": "
         << platform::qt::toLocalKeepingUtf8(request.text) << "\n"
         << std::flush;
    if (request.buttons.empty()) return 2;
    const size_t i = static_cast<size_t>(request.defaultIndex);
    return request.buttons[i < request.buttons.size() ? i : 0].result;
}
