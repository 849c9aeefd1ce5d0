#include "base/messageboxes.h"
#include "base/messagetext.h"

#include "platform/services.h"

#include <array>

namespace {

struct ButtonInfo {
    unsigned bit;
    int textNumber;
    int item;
    int result;
};

// In the order the buttons stand in a box.
constexpr std::array<ButtonInfo, 11> kButtons = {{
    {mbYes, 7249, 1, mrYes},
    {mbNo, 7249, 2, mrNo},
    {mbOk, 7248, 1, mrOk},
    {mbCancel, 7248, 2, mrCancel},
    {mbAbort, 7248, 3, mrAbort},
    {mbRetry, 7248, 4, mrRetry},
    {mbIgnore, 7248, 5, mrIgnore},
    {mbAll, 7249, 3, mrAll},
    {mbNoToAll, 7249, 5, mrNoToAll},
    {mbYesToAll, 7249, 4, mrYesToAll},
    {mbHelp, 7249, 7, mrNone},
}};

int modalDialogs = 0;

platform::MessageIcon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return platform::MessageIcon::Warning;
    case MessageKind::Error:
        return platform::MessageIcon::Error;
    case MessageKind::Information:
        return platform::MessageIcon::Information;
    case MessageKind::Confirmation:
        return platform::MessageIcon::Question;
    }
    return platform::MessageIcon::None;
}

int firstPresent(unsigned buttons, std::initializer_list<MessageButtons> order) {
    for (MessageButtons b : order)
        if (buttons & b) return static_cast<int>(b);
    return 0;
}

platform::MessageBoxRequest buildRequest(const std::string& caption, const std::string& text,
                                         int defaultResult, unsigned buttons, MessageKind kind) {
    platform::MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = iconOf(kind);
    if ((buttons & ((1u << kButtons.size()) - 1)) == 0) buttons = mbOk;
    unsigned defaultBit = static_cast<unsigned>(firstPresent(buttons, {mbOk, mbYes, mbRetry}));
    const unsigned cancelBit = static_cast<unsigned>(firstPresent(buttons, {mbCancel, mbNo, mbOk}));
    for (const ButtonInfo& b : kButtons)
        if ((buttons & b.bit) && defaultResult != mrNone && b.result == defaultResult)
            defaultBit = b.bit;
    for (const ButtonInfo& b : kButtons) {
        if (!(buttons & b.bit)) continue;
        const int index = static_cast<int>(request.buttons.size());
        if (b.bit == defaultBit) request.defaultIndex = index;
        if (b.bit == cancelBit) request.cancelIndex = index;
        request.buttons.push_back({LoadText(b.textNumber, b.item), b.result});
    }
    return request;
}

int present(const platform::MessageBoxRequest& request) {
    ModalDialogScope counted;
    return platform::services().messageBoxes().show(request);
}

int showMissingText(int number) {
    present(buildRequest(CommonWord(CommonWordCode::Error),
                         FormatText(MessageText::MissingText, number), mrNone, mbOk,
                         MessageKind::Error));
    return mrCancel;
}

} // namespace

int ShowMessageBox(int captionNumber, int textNumber, const std::string& captionText,
                   int defaultResult, unsigned buttons, MessageKind kind, const std::string& text) {
    std::string caption = captionText;
    if (captionNumber != 0) {
        caption = LoadText(captionNumber);
        if (caption.empty()) return showMissingText(captionNumber);
    }
    std::string message = text;
    if (textNumber != 0) {
        message = LoadText(textNumber);
        if (message.empty()) return showMissingText(textNumber);
    }
    platform::MessageBoxRequest request =
        buildRequest(caption, message, defaultResult, buttons, kind);
    request.number = textNumber;
    return present(request);
}

int ShowNumberedError(int number, const std::string& text) {
    platform::MessageBoxRequest request =
        buildRequest(CommonWord(CommonWordCode::Error), text, mrNone, mbOk, MessageKind::Error);
    request.number = number;
    return present(request);
}

int ShowNumberedInformation(int number, const std::string& text) {
    platform::MessageBoxRequest request = buildRequest(
        CommonWord(CommonWordCode::Information), text, mrNone, mbOk, MessageKind::Information);
    request.number = number;
    return present(request);
}

int AskNumbered(int number, const std::string& text, unsigned buttons, int defaultResult) {
    platform::MessageBoxRequest request =
        buildRequest(CommonWord(CommonWordCode::PleaseConfirm), text, defaultResult, buttons,
                     MessageKind::Confirmation);
    request.number = number;
    return present(request);
}

namespace {
int boxWithCommonCaption(int captionWord, int number, const std::string& text, int defaultResult,
                         unsigned buttons, MessageKind kind) {
    return ShowMessageBox(0, number, CommonWord(captionWord), defaultResult, buttons, kind, text);
}
} // namespace

int ShowInformation(int number, const std::string& text) {
    return boxWithCommonCaption(CommonWordCode::Information, number, text, mrNone, mbOk,
                                MessageKind::Information);
}
int ShowWarning(int number, const std::string& text) {
    return boxWithCommonCaption(CommonWordCode::Warning, number, text, mrNone, mbOk,
                                MessageKind::Warning);
}
int ShowError(int number, const std::string& text) {
    return boxWithCommonCaption(CommonWordCode::Error, number, text, mrNone, mbOk,
                                MessageKind::Error);
}
int AskYesNo(int number, const std::string& text, int defaultResult) {
    return boxWithCommonCaption(CommonWordCode::PleaseConfirm, number, text, defaultResult,
                                mbYes | mbNo, MessageKind::Information);
}
int AskWarningYesNo(int number, const std::string& text, int defaultResult) {
    return boxWithCommonCaption(CommonWordCode::Warning, number, text, defaultResult, mbYes | mbNo,
                                MessageKind::Information);
}
int AskWarningYesNoCancel(int number, const std::string& text, int defaultResult) {
    return boxWithCommonCaption(CommonWordCode::Warning, number, text, defaultResult,
                                mbYes | mbNo | mbCancel, MessageKind::Information);
}
int AskOkCancel(int number, const std::string& text, int defaultResult) {
    return boxWithCommonCaption(CommonWordCode::PleaseConfirm, number, text, defaultResult,
                                mbOk | mbCancel, MessageKind::Confirmation);
}

int ModalDialogCount() {
    return modalDialogs;
}
ModalDialogScope::ModalDialogScope() {
    ++modalDialogs;
}
ModalDialogScope::~ModalDialogScope() {
    --modalDialogs;
}
