#pragma once
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class T_LongEdit;
class t_kivdaten;

// "Report parameter": which parts the report of one measurement shows — the record text, the
// evaluations of X and Y, charts, legend and the table of measured values — with the font
// sizes, the unit and the positions per table. Every change is stored into the measurement at
// once and the document window rebuilds its report, so the page never shows a choice that the
// panel no longer shows.
class T_kiv_filerptparamwindow : public QWidget {
    Q_OBJECT
public:
    // What the report takes besides the record's flags.
    struct Values {
        int columns = 16;  // positions per table, 4 … 100
        int tableFont = 8; // 6 … 20
        int textFont = 8;  // 6 … 20
    };

    explicit T_kiv_filerptparamwindow(QWidget* parent = nullptr);

    // Fills the controls from the record's flags and the values and applies the enabling
    // rules. The record must outlive the panel or the next ShowFor.
    void ShowFor(t_kivdaten& record, const Values& values);
    // Stores every enabled control into the record's flags and the values, then calls
    // onReadBack.
    void ReadBack();
    const Values& CurrentValues() const { return values_; }
    t_kivdaten* Record() const { return record_; }

    // The document window rebuilds its report with the values.
    std::function<void(const Values&)> onReadBack;

private:
    void applyEnabling();
    void changed();
    QCheckBox* box(const char* name, int text, int item);

    t_kivdaten* record_ = nullptr;
    Values values_;
    bool filling_ = false;
    QCheckBox* default_ = nullptr;
    QGroupBox* visible_ = nullptr;
    QCheckBox* text_ = nullptr;
    T_LongEdit* textFont_ = nullptr;
    QCheckBox* x_ = nullptr;
    QCheckBox* y_ = nullptr;
    QCheckBox* graphics_ = nullptr;
    QCheckBox* legend_ = nullptr;
    QCheckBox* table_ = nullptr;
    T_LongEdit* tableFont_ = nullptr;
    QCheckBox* real_ = nullptr;
    QCheckBox* differences_ = nullptr;
    QCheckBox* showUnit_ = nullptr;
    QGroupBox* unitBox_ = nullptr;
    QButtonGroup* unit_ = nullptr;
    T_LongEdit* columns_ = nullptr;
};
