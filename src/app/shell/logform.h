#pragma once
#include <QMainWindow>

#include <deque>
#include <string>

class QPlainTextEdit;

// The log window: the lines of shell command 100 in a fixed-pitch memo, with Save, Print and
// Clear. The program keeps it hidden; it is there for diagnosis.
class T_logform : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 357;

    explicit T_logform(QWidget* parent = nullptr);

    void SetLines(const std::deque<std::string>& lines);
    QString text() const;

    // Writes the memo's text unchanged; false (after the numbered message) when it could not
    // be written. Without a name the save dialog asks for one.
    bool Save(const QString& fileName = {});
    void Print();
    void Clear();

    const QString& lastFileName() const { return fileName_; }

private:
    QPlainTextEdit* memo_;
    QString fileName_;
    QString folder_;
};
