#include "app/shell/passwordform.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "platform/qt/textcodec.h"
#include "settings/password.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(T_nuv_passwordform1::kMaximumLength);
    field->setMinimumWidth(140);
    return field;
}

} // namespace

T_nuv_passwordform1::T_nuv_passwordform1(int mode, const t_nuv_password& password,
                                         const std::string& productName, QWidget* parent)
    : QDialog(parent), mode_(mode), password_(password) {
    setObjectName(QStringLiteral("T_nuv_passwordform1"));
    const int texts = mode == Change ? 7241 : 7240;
    setWindowTitle(toQString(productName + " - " + LoadText(texts, 1)));

    auto* form = new QFormLayout;
    first_ = passwordField(this, "Password1");
    form->addRow(toQString(LoadText(texts, 3)), first_);
    if (mode == Change) {
        second_ = passwordField(this, "Password2");
        form->addRow(toQString(LoadText(texts, 4)), second_);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(toQString(LoadText(7248, 1)), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    buttons->addButton(toQString(LoadText(7248, 2)), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    first_->setFocus();
}

void T_nuv_passwordform1::refuse(QLineEdit* field, int text, int item) {
    ShowError(0, LoadText(text, item));
    field->setFocus();
    field->selectAll();
}

void T_nuv_passwordform1::accept() {
    const std::string input = fromQString(first_->text());
    if (mode_ == Check) {
        if (!password_.Matches(input)) return refuse(first_, 7242, 1);
    } else {
        using Refusal = t_nuv_password::Refusal;
        switch (t_nuv_password::CheckNewPassword(input, fromQString(second_->text()))) {
        case Refusal::NotIdentical:
            return refuse(second_, 7243, 2);
        case Refusal::TooShort:
            return refuse(first_, 7243, 1);
        case Refusal::InvalidCharacters:
            return refuse(first_, 7242, 2);
        case Refusal::None:
            break;
        }
        ShowInformation(0, LoadText(7241, 5));
    }
    accepted_ = input;
    QDialog::accept();
}

int PasswordDialog(t_nuv_password& password, int mode, const std::string& productName,
                   QWidget* parent) {
    if (mode == T_nuv_passwordform1::Check && password.Password(t_nuv_password::Plain).empty())
        return mrOk;
    T_nuv_passwordform1 dialog(mode, password, productName, parent);
    int result = mrCancel;
    {
        ModalDialogScope modal;
        result = dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    }
    if (result == mrOk) password.SetPassword(t_nuv_password::Plain, dialog.acceptedText());
    return result;
}
