#pragma once
#include <QDialog>

#include <string>

class QLineEdit;
class t_nuv_password;

// The dialog that asks for the service password (mode Check) or for a new one, typed twice
// (mode Change). It checks the input on Ok and stays open with the faulty field selected
// until the input is right or the operator cancels.
class T_nuv_passwordform1 : public QDialog {
    Q_OBJECT
public:
    enum Mode { Check = 0, Change = 1 };
    static constexpr int kMaximumLength = 8;

    T_nuv_passwordform1(int mode, const t_nuv_password& password, const std::string& productName,
                        QWidget* parent = nullptr);

    // The accepted text (the new password in mode Change).
    std::string acceptedText() const { return accepted_; }

    void accept() override;

private:
    void refuse(QLineEdit* field, int text, int item);

    int mode_;
    const t_nuv_password& password_;
    QLineEdit* first_ = nullptr;
    QLineEdit* second_ = nullptr;
    std::string accepted_;
};

// Asks for the password (mode 0) or a new one (mode 1) and, on Ok, takes the accepted text as
// the password. With an empty password there is nothing to ask in mode 0: the result is Ok.
int PasswordDialog(t_nuv_password& password, int mode, const std::string& productName,
                   QWidget* parent);
