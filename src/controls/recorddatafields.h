#pragma once
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDateEdit;
class QTimeEdit;
class QWidget;
class t_extstringlist;
class t_kivdaten;

// The fields in which the operator names a measurement in its record: name, comment, date and
// time, and the additional record data under their titles. Each text box offers what was typed
// before, from history lists kept in the history file. The dialogs that show them lay them out
// as they like; reading them back and storing them into the record happens only here, so that a
// new measurement and the settings of a stored one check and store the same way.
class RecordDataFields {
public:
    static constexpr int kNameLength = 32;
    static constexpr int kCommentLength = 255;
    static constexpr int kDataLength = 80;
    static constexpr int kHistoryEntries = 20;

    // What the fields hold, cut to the lengths the record keeps.
    struct Input {
        std::string name, comment, date, time;
        std::vector<std::string> data; // one text a title
    };

    // The boxes are children of `parent`, `boxWidth` pixels wide at the least; `titles` data
    // boxes, named "Data1" and on. With no history file nothing typed is remembered.
    RecordDataFields(QWidget* parent, int titles, const std::string& historyFile, int boxWidth);
    ~RecordDataFields();
    RecordDataFields(const RecordDataFields&) = delete;
    RecordDataFields& operator=(const RecordDataFields&) = delete;

    // The record's texts in the fields; a date or time the record does not hold is now.
    void Load(const t_kivdaten& record);
    // False, with the operator told and the field focused, while the date or time is invalid.
    bool CheckDateTime() const;
    Input Read() const;
    // The input into the record and its texts into the histories; true when the record changed.
    bool Store(t_kivdaten& record, const Input& input);

    QComboBox* name = nullptr;
    QComboBox* comment = nullptr;
    QDateEdit* date = nullptr;
    QTimeEdit* time = nullptr;
    std::vector<QComboBox*> data;

private:
    std::unique_ptr<t_extstringlist> nameHistory_;
    std::unique_ptr<t_extstringlist> commentHistory_;
    std::vector<std::unique_ptr<t_extstringlist>> dataHistories_;
};
