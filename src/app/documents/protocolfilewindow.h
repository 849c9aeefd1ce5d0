#pragma once
#include "app/documents/nuvfilewindow.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class T_LongEdit;
class t_protocoleditor;

// The document window whose text is the measuring record: a Record menu (update, save as
// text, print, load template, edit template) and the wildcard panel with which the operator
// edits the record template.
class T_nuvprotocolfilewindow2 : public t_nuvfilewindow {
    Q_OBJECT
public:
    struct Record {
        std::function<t_protocoleditor*()> editor;
        std::function<void()> reload;        // the record anew from its template
        std::function<std::string()> folder; // where records are saved as text
    };

    T_nuvprotocolfilewindow2(std::unique_ptr<t_nuvfilecontrol> control, Record record,
                             QWidget* parent);

    QWidget* WildcardPanel() const { return panel_; }
    bool IsEditing() const { return editing_; }

    // Record menu.
    void UpdateRecord();
    void SaveRecordAsText();
    void LoadTemplate();
    void EditTemplate();
    // Saves the template; the program's own template, or `askForName`, asks for a file.
    void SaveTemplate(bool askForName);
    // Wildcard panel.
    void SetWildcard();
    void NewPage();
    void CloseEditing();

    void UpdateView(unsigned flags) override;

protected:
    bool CanCloseWindow() override;

private:
    void buildRecordMenu();
    void buildPanel();
    void showEditorText();
    void fillWildcards();
    void recomputeWildcard();
    void renewEnabling();

    Record record_;
    QMenu* recordMenu_ = nullptr;
    QWidget* panel_ = nullptr;
    QSplitter* beside_ = nullptr; // the text and the wildcard panel
    QListWidget* wildcards_ = nullptr;
    T_LongEdit* length_ = nullptr;
    T_LongEdit* decimals_ = nullptr;
    T_LongEdit* index_ = nullptr;
    T_LongEdit* fontSize_ = nullptr;
    QLineEdit* wildcard_ = nullptr;
    QCheckBox* leftAligned_ = nullptr;
    QLabel* templateName_ = nullptr;
    QPushButton* updateButton_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* saveAsButton_ = nullptr;
    QPushButton* newPageButton_ = nullptr;
    bool editing_ = false;
    bool showing_ = false; // the text area is being filled, not edited
};
