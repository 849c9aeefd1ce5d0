#pragma once
#include "platform/messagebox.h"

#include <QDialog>
#include <QFont>

#include <vector>

class QPushButton;

namespace platform::qt {

// The program's message box: bold dark-blue dialog font, the icon left of the word-wrapped
// text, one centred row of buttons. Sizes follow the average character metrics of the font
// so the box looks the same at every screen resolution.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(const MessageBoxRequest& request, QWidget* parent = nullptr);
    int resultCode() const { return resultCode_; }
    // Closes the box as its default button does.
    void confirmDefault() { finishWith(defaultResult_); }

    static QFont dialogFont();

protected:
    void reject() override; // Escape and the close box press the cancel button

private:
    void finishWith(int resultCode);
    int resultCode_ = 2;
    int cancelResult_ = 2;
    int defaultResult_ = 2;
};

class MessageBoxes : public MessageBoxPresenter {
public:
    int show(const MessageBoxRequest& request) override;
    bool confirmOpenNotice() override;

private:
    struct Open {
        MessageDialog* dialog;
        bool notice; // one button only
    };
    // The boxes shown now, the innermost last (a box may open while another waits).
    std::vector<Open> open_;
};

} // namespace platform::qt
