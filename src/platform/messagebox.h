#pragma once
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Warning, Error, Information, Question };

struct MessageButton {
    std::string caption; // may carry an "&" accelerator
    int result = 0;      // returned when the operator presses the button
};

// Everything the window system needs to show one modal message box. Texts are in the
// program's single-byte code page.
struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    std::vector<MessageButton> buttons;
    int defaultIndex = 0; // button with the focus
    int cancelIndex = 0;  // button taken by Escape and the close box
    int number = 0;       // the program's number of the text, 0 when it has none
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box modally and returns the result code of the pressed button.
    virtual int show(const MessageBoxRequest& request) = 0;
    // Presses the button of the notice shown now (a box with one button), as the operator's
    // Enter key would: an instrument's remote trigger acknowledges the notice it interrupted.
    // A question is left for the operator — a trigger pressed at the table must not answer
    // "cancel the measurement?" with its default. Called from inside the box's own modal
    // loop; the box closes once that call has returned. false when no notice is open.
    virtual bool confirmOpenNotice() { return false; }
};

} // namespace platform
