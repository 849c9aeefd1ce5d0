#pragma once
#include "data/compensation.h"

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class t_kivdaten;

// "Export compensation table": the table a machine controller loads, made from the measured
// deviations of one channel of the document's measurement. The operator sees the whole table
// and what its numbers mean before anything is written, and a measurement that gives no sound
// table shows why instead of a table.
class T_kiv_compensationdialog : public QDialog {
    Q_OBJECT
public:
    // `source` is the measured-value file the table is made from, named in the table.
    T_kiv_compensationdialog(const t_kivdaten& record, std::string source,
                             QWidget* parent = nullptr);

    // The table for the choices now shown (its text, or why there is none).
    const CompensationResult& Table() const { return table_; }
    CompensationRequest Request() const;
    int ChannelNumber() const;
    // Writes the shown table to `path` (whole or not at all); false when there is no table
    // or it could not be written (the operator was told).
    bool WriteTo(const std::string& path);
    // Asks for the file name, then WriteTo; the dialog closes after writing.
    void Write();

private:
    void remake();

    const t_kivdaten& record_;
    std::string source_;
    CompensationResult table_;
    QComboBox* format_ = nullptr;
    QComboBox* channel_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* sign_ = nullptr;
    QLineEdit* axis_ = nullptr;
    QSpinBox* axisNumber_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QLabel* notes_ = nullptr;
    QLabel* backlash_ = nullptr;
    QPushButton* write_ = nullptr;
};
