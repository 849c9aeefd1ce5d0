#pragma once
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QVBoxLayout;
class T_LongEdit;
class t_elcglobalobject;
class t_extstringlist;
class t_kiv_messung;
class t_kivdaten;
class t_protokollzusatz;

// "Input measurement parameter", the record part: the name, comment, date and time of a new
// measurement and its additional record data under their titles, with the choice to make them
// what the next measurements start with. Ok stores them into the record; the texts typed are
// remembered in the history lists of the history settings file.
class T_wek_kiv_messoptionsdialog : public QDialog {
    Q_OBJECT
public:
    enum Result { ResultOk = 1, ResultCancel = 2 };
    static constexpr int kNameLength = 32;
    static constexpr int kCommentLength = 255;
    static constexpr int kDataLength = 80;
    static constexpr int kHistoryEntries = 20;

    // `additional` gives the titles and takes the data when they are saved as default.
    T_wek_kiv_messoptionsdialog(t_kivdaten& record, t_protokollzusatz& additional,
                                QWidget* parent = nullptr);
    ~T_wek_kiv_messoptionsdialog() override;

    // Kept while the program runs, not stored.
    static bool SaveAsDefault();
    static void SetSaveAsDefault(bool on);

    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Ok: the input is checked and stored; a refused input keeps the dialog open.
    void accept() override;
    // "Cancel" and Escape: nothing is stored.
    void reject() override;

protected:
    // Loads the controls when the dialog opens.
    void showEvent(QShowEvent* event) override;
    // The place above the record group where a derived dialog puts its groups.
    QVBoxLayout* upperGroups() const { return upper_; }
    // Fills the controls from the record (and the derived dialog's objects).
    virtual void LoadData();
    // False, with the operator told and the faulty field focused, keeps the dialog open.
    virtual bool StoreData();
    // The height fitted to the groups shown, the focus on the first field to fill.
    void FitToContents();

    t_kivdaten& record_;

private:
    void buildRecordGroup();

    t_protokollzusatz& additional_;
    std::unique_ptr<t_extstringlist> nameHistory_, commentHistory_;
    std::vector<std::unique_ptr<t_extstringlist>> dataHistories_;
    QVBoxLayout* upper_ = nullptr;
    QComboBox* name_ = nullptr;
    QComboBox* comment_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    std::vector<QComboBox*> data_;
    QCheckBox* saveAsDefault_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool loaded_ = false;
};

// The whole "Input measurement parameter" dialog of the rotary-table measurement: the record
// part, the template and polygon, the order in which the polygon's surfaces pass the
// autocollimator with the surface at the first position, and the sign test.
class T_kiv_messoptionsdialog : public T_wek_kiv_messoptionsdialog {
    Q_OBJECT
public:
    // The surface order of the record's template (surfaceOrder).
    enum SurfaceOrder { Ascending = 0, Descending = 1 };

    // `process` and `settings` run the sign test and keep its result.
    T_kiv_messoptionsdialog(t_kivdaten& record, t_protokollzusatz& additional,
                            t_kiv_messung& process, t_elcglobalobject& settings,
                            QWidget* parent = nullptr);
    ~T_kiv_messoptionsdialog() override;

    // What the last measurement chose, kept while the program runs (not stored).
    static int LastSurfaceOrder();
    static int LastFirstSurface();
    // Back to ascending from surface 1, as when the program starts.
    static void ForgetSurfaceChoice();

    QGroupBox* surfaceGroup() const { return surfaceGroup_; }
    T_LongEdit* firstSurfaceField() const { return firstSurface_; }
    QRadioButton* orderButton(int order) const;
    QLabel* preview(int order) const;
    QPushButton* signTestButton() const { return signTest_; }

protected:
    void LoadData() override;
    bool StoreData() override;

private:
    void buildTemplateGroup();
    void buildSurfaceGroup();
    void updatePreviews();
    void runSignTest();

    t_kiv_messung& process_;
    t_elcglobalobject& settings_;
    int surfaces_ = 0; // of the template's polygon; 0: none
    QLabel* template_ = nullptr;
    QLabel* polygon_ = nullptr;
    QGroupBox* surfaceGroup_ = nullptr;
    QButtonGroup* order_ = nullptr;
    std::vector<QLabel*> previews_;
    T_LongEdit* firstSurface_ = nullptr;
    QPushButton* signTest_ = nullptr;
};
