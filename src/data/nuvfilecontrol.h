#pragma once
#include "data/messwertfileobject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class t_nuvfilelist;

// The last folder a file dialog was used in, and the folder it starts in when that one is
// gone.
struct t_foldermemory {
    std::string folder;
    std::string defaultFolder;
};

// What a file dialog needs to know. The window layer shows it; tests answer it.
struct FileDialogRequest {
    int kind = 0; // 0 open, 1 save
    std::string title;
    std::string filter;
    std::string defaultExtension;
    std::string folder; // where the dialog starts
    std::string name;   // suggested name, "*" or "*.*" for none
};
// Returns whether a name was chosen and puts it into `name`.
using FileChooser = std::function<bool(const FileDialogRequest& request, std::string& name)>;
// Installs the chooser every document controller uses; empty: every dialog is cancelled.
void SetFileChooser(FileChooser chooser);

// Shows a file dialog as the documents use it: it starts in the remembered folder (its
// default when the folder is gone), puts the default extension on a name without one and
// remembers the chosen name's folder.
bool FileDialog(int kind, const std::string& title, std::string& name, const std::string& filter,
                const std::string& defaultExtension, t_foldermemory* folders);

// The window that shows a document; the controller tells it about changes.
class t_nuvfileview {
public:
    virtual ~t_nuvfileview() = default;
    virtual void UpdateView(unsigned flags) = 0;
    virtual void UpdateCaption() = 0;
};

// One document: its data object, its file name and whether it was ever saved or has changed
// since. Every question before a loss of changes and every file error are asked and reported
// here, so that no front end can forget one.
class t_nuvfilecontrol {
public:
    enum DialogKind { kOpenDialog = 0, kSaveDialog = 1 };
    enum ErrorKind { kReadError = 1, kWriteError = 2 };
    // Results of the operations that may be cancelled.
    enum Result { kGoOn = 1, kCancelled = 2 };
    // Document event flags (Notify).
    enum NotifyFlags : unsigned {
        kKeepUnchanged = 1u << 0, // the event does not change the data
        kNoViewUpdate = 1u << 1,
        kNameChanged = 1u << 8,     // after save and save as: for the recent-file list
        kSettingsChanged = 1u << 9, // the program settings changed: every document is affected
    };
    // Window modes of ShowWindow.
    enum WindowMode { kAfterOpen = 2, kAfterNewMeasurement = 4 };
    // Error texts: standard (7990, 7991), none, or a text number above 0.
    static constexpr int kStandardErrorText = -1;

    t_nuvfilecontrol(std::string_view fileName, std::string_view defaultExtension,
                     t_foldermemory* folders, t_nuvfilelist* list);
    virtual ~t_nuvfilecontrol();
    t_nuvfilecontrol(const t_nuvfilecontrol&) = delete;
    t_nuvfilecontrol& operator=(const t_nuvfilecontrol&) = delete;

    virtual void SetData(std::unique_ptr<t_messwertfileobject> data);
    virtual void WindowOpened(int) {}
    // Whether the window may close: the save question, then the close-query receiver.
    virtual bool CanClose(bool keep = false);
    virtual void WindowClosed();
    virtual int FileDialog(int kind, std::string& name);
    virtual void ReportFileError(int kind, int code, const std::string& name);
    virtual bool HasData() const { return data_ != nullptr; }
    virtual void StateChanged(int) {}
    virtual bool Clear(const std::string& name = {});
    // 0 on success, else an error code (a system error number, -1 for a refused file).
    virtual int LoadFrom(const std::string& name, int mode);
    virtual bool SaveTo(const std::string& name);
    virtual int QuerySave(const std::string& name, bool keep);
    virtual int Open(const std::string& name, int mode);
    virtual int Save(const std::string& name, bool askForName, bool reportEmpty);
    virtual std::unique_ptr<t_messwertfileobject> CreateData() { return nullptr; }
    virtual int Notify(unsigned flags, int value);

    bool CreateDataFor(int mode, int argument, const t_kivvorlage* measurementTemplate);
    // Loads `name` and takes it as the document's file; false when it could not be read (the
    // operator was told).
    bool LoadFile(const std::string& name, int mode);
    std::string SuggestName(const std::string& name, bool forOpen) const;
    void SetFileName(std::string_view name);
    void SetDefaultExtension(std::string_view extension);

    const std::string& FileName() const { return fileName_; }
    const std::string& DefaultExtension() const { return defaultExtension_; }
    bool IsUnnamed() const { return unnamed_; }
    bool IsChanged() const { return changed_; }
    // The window's caption shows the changed mark, so every change of the flag goes there.
    void SetChanged(bool changed);
    int UnnamedNumber() const { return unnamedNumber_; }
    t_messwertfileobject* Data() const { return data_.get(); }
    t_nuvfilelist* List() const { return list_; }
    // "Unnamed n" for a document never saved, else the file name.
    std::string Caption() const;
    // The name the first save of an unnamed document proposes (a full path, its folder the
    // one the save dialog starts in); empty: none.
    std::string proposedName;

    void SetView(t_nuvfileview* view) { view_ = view; }
    t_nuvfileview* View() const { return view_; }

    std::string filter;
    int openDialogTitle = 0, saveDialogTitle = 0; // text numbers, 0 for no title
    int readErrorText = kStandardErrorText;
    int writeErrorText = kStandardErrorText;
    // Texts that replace the no-data message, the save question and the overwrite question.
    std::string noDataText, saveQuestionText, overwriteQuestionText;
    std::function<int(t_nuvfilecontrol&, unsigned flags, int value)> onEvent;
    // A true result keeps the window open.
    std::function<bool(t_nuvfilecontrol&)> onCloseQuery;
    std::function<void(t_nuvfilecontrol&)> onClosed;

protected:
    // Makes freshly loaded data ready to be shown.
    virtual void PrepareLoaded(t_messwertfileobject& data, const std::string& name);

private:
    std::string fileName_;
    std::string defaultExtension_;
    t_foldermemory* folders_;
    t_nuvfilelist* list_;
    t_nuvfileview* view_ = nullptr;
    std::unique_ptr<t_messwertfileobject> data_;
    std::string readProblem_; // where the last file read went wrong, for the message
    int unnamedNumber_ = 1;
    bool unnamed_ = true;
    bool changed_ = false;
    bool opening_ = false;
};

// The open documents in the order they were created, and the active one.
class t_nuvfilelist {
public:
    // Called when the active document changes: (previous, active).
    std::function<void(t_nuvfilecontrol*, t_nuvfilecontrol*)> onActiveChanged;
    // Closes a document's window (asking CanClose); false when it stayed open.
    std::function<bool(t_nuvfilecontrol&)> closeWindow;

    int Count() const { return static_cast<int>(items_.size()); }
    t_nuvfilecontrol* Item(int index) const;
    t_nuvfilecontrol* Active() const { return active_; }
    t_nuvfilecontrol* Previous() const { return previous_; }
    // The document that has `name` as its file, whatever way the name is written (relative,
    // through a link, ".."); none when no open document has it.
    t_nuvfilecontrol* Find(const std::string& name) const;
    void SetActive(t_nuvfilecontrol* control, bool notify);
    // Closes every document, asking once for all when several are changed. Returns the
    // number of documents still open.
    int CloseAll();

    int topPanelHeight = -1;
    void LoadSettings(int store, const std::string& section);
    void SaveSettings(int store, const std::string& section) const;

private:
    friend class t_nuvfilecontrol;
    void add(t_nuvfilecontrol* control) { items_.push_back(control); }
    void remove(t_nuvfilecontrol* control);

    std::vector<t_nuvfilecontrol*> items_;
    t_nuvfilecontrol* active_ = nullptr;
    t_nuvfilecontrol* previous_ = nullptr;
};

// Maps a system error number to the file error codes of the messages: 2 file not found,
// 3 folder not found, 4 too many open files, 5 access denied; 0 for any other.
int FileErrorCode(int error, const std::string& name);
