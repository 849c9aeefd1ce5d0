#pragma once
#include <QDialog>

#include <string>

// The greeting of the first start: thanks for using the program and offers to configure the
// measuring sensors now ("Configurate meas. sensors", the default) or later ("Skip").
class T_kiv_welcomeform : public QDialog {
    Q_OBJECT
public:
    enum Choice { Skip = 1, ConfigureSensors = 2 };

    T_kiv_welcomeform(const std::string& productName, QWidget* parent);
};
