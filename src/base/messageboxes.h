#pragma once
#include <string>

// The standard message boxes through which the program reports to the operator. Each takes
// a text number (0: the given text is shown instead) and returns the result code of the
// pressed button.

// Button set bits, in the order of the buttons in a box.
enum MessageButtons : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOk = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};

// Result codes of the buttons.
enum MessageResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum class MessageKind { Warning, Error, Information, Confirmation };

// The general form. A caption number other than 0 replaces the caption text; `defaultResult`
// names the focused button by its result code and counts only when it is in the set. A number
// without text shows the missing-text error instead and returns mrCancel.
int ShowMessageBox(int captionNumber, int textNumber, const std::string& captionText,
                   int defaultResult, unsigned buttons, MessageKind kind, const std::string& text);

int ShowInformation(int number, const std::string& text = {});
int ShowWarning(int number, const std::string& text = {});
int ShowError(int number, const std::string& text = {});
// An error box with the program's text `number` already formatted into `text`.
int ShowNumberedError(int number, const std::string& text);
// The same as an information box.
int ShowNumberedInformation(int number, const std::string& text);
// A question with the program's text `number` already formatted into `text`, the buttons of
// `buttons` offered and `defaultResult` focused.
int AskNumbered(int number, const std::string& text, unsigned buttons, int defaultResult);
int AskYesNo(int number, const std::string& text = {}, int defaultResult = mrNone);
int AskWarningYesNo(int number, const std::string& text = {}, int defaultResult = mrNone);
int AskWarningYesNoCancel(int number, const std::string& text = {}, int defaultResult = mrNone);
int AskOkCancel(int number, const std::string& text = {}, int defaultResult = mrNone);

// Open modal dialogs. The main window ignores its commands while this is above 0.
int ModalDialogCount();

// Counts one modal dialog for its lifetime; wrap every modal showing in one.
class ModalDialogScope {
public:
    ModalDialogScope();
    ~ModalDialogScope();
    ModalDialogScope(const ModalDialogScope&) = delete;
    ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};
