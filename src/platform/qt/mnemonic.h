#pragma once
#include <QString>

class QMenuBar;

namespace platform::qt {

// The caption with a keyboard mnemonic ("&") on its first letter that none of the captions
// before it in the same row of buttons took; `taken` collects the letters (lower case). A
// caption that already has a mnemonic keeps it, one without a free letter stays as it is.
QString WithMnemonic(const QString& caption, QString& taken);

// Gives every menu of the bar, and every command of each menu and submenu, a mnemonic of its
// own where it has none. Call it again after adding menus: marks already there stay.
void AddMnemonics(QMenuBar& bar);

} // namespace platform::qt
