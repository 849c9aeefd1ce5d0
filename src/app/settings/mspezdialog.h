#pragma once
#include "app/shell/globaldialog.h"

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;
class t_elcglobalobject;
class t_extstringlist;
class t_kivdaten;
class t_protokollzusatz;

// "Settings for the measured value file": the record data of one measurement — its name,
// comment, date and time, the additional data under their titles, and which of them titles the
// record. Ticking "Save settings as standard" also makes them what a new measurement starts
// with. The texts typed are remembered in history lists kept in `historyFile`.
class T_kiv_mspezdialog : public T_nuv_globaldialog1 {
    Q_OBJECT
public:
    enum PageIndex { GeneralPage = 0, PageCount };
    static constexpr int kNameLength = 32;
    static constexpr int kCommentLength = 255;
    static constexpr int kDataLength = 80;
    static constexpr int kHistoryEntries = 20;

    T_kiv_mspezdialog(t_kivdaten& record, t_protokollzusatz& additional,
                      t_elcglobalobject& settings, const std::string& historyFile,
                      QWidget* parent = nullptr);
    ~T_kiv_mspezdialog() override;

    void LoadPage(int mode) override;
    bool StorePage(int mode) override;

    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }

private:
    void buildGeneralPage(QWidget* page);
    void loadGeneral();
    bool storeGeneral(int mode);
    void fillHistory(QComboBox* box, const t_extstringlist& history, const std::string& text);

    t_kivdaten& record_;
    t_protokollzusatz& additional_;
    t_elcglobalobject& settings_;
    std::unique_ptr<t_extstringlist> nameHistory_;
    std::unique_ptr<t_extstringlist> commentHistory_;
    std::vector<std::unique_ptr<t_extstringlist>> dataHistories_;
    QComboBox* name_ = nullptr;
    QComboBox* comment_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    std::vector<QComboBox*> data_;
    QButtonGroup* titleChoice_ = nullptr; // button id: the data index it selects
    QCheckBox* saveAsStandard_ = nullptr;
};
