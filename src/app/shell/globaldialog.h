#pragma once
#include <QDialog>
#include <QString>

#include <vector>

class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

// The page-list dialog on which the settings dialogs stand: a list of page captions on the
// left, the active page with its caption above and its hint below, and the result buttons.
// A derived dialog adds its pages, puts its controls on them and overrides the page steps.
class T_nuv_globaldialog1 : public QDialog {
    Q_OBJECT
public:
    // Results of the buttons, as the message boxes count them.
    enum Result { ResultOk = 1, ResultCancel = 2, ResultYes = 6, ResultNo = 7 };
    enum LoadMode { LoadOpening = 0, LoadEntering = 1 };
    enum StoreMode { StoreClosing = 0, StoreAccepting = 1, StoreLeaving = 2 };
    static constexpr int kRowHeight = 26;

    explicit T_nuv_globaldialog1(QWidget* parent = nullptr);

    // A new page at the end; the derived dialog puts its controls on the returned widget.
    QWidget* AddPage(const QString& caption, const QString& hint = {});
    // A hidden page is neither listed nor shown; set before the dialog opens.
    void SetPageVisible(int index, bool visible);
    int ActivePage() const { return active_; }
    // Changes the page as the page control would: refused when the page cannot be left.
    bool SetActivePage(int index);
    bool pagesLoaded() const { return loaded_; }

    // The page steps. LoadPage(0) on opening picks the first visible page and fills the list;
    // both modes then show the active page.
    virtual void LoadPage(int mode);
    // False keeps the page (and the dialog) as it is.
    virtual bool StorePage(int mode);
    virtual void OnControlChange(QObject* control);
    // Hands what the pages stored over to the program; runs on "Ok" and "Accept" after the
    // store step succeeded. The pages store into the dialog's own copy of the settings, so
    // that "Cancel" leaves the program's settings untouched.
    virtual void Apply() {}
    // Whether the settings were handed over ("Ok", or "Accept" before the dialog closed).
    bool Applied() const { return applied_; }

    QPushButton* button(Result result) const;
    QPushButton* acceptButton() const { return accept_; }

    // Escape and the close box count as "Cancel".
    void reject() override { done(ResultCancel); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Page {
        QWidget* widget;
        QString caption;
        QString hint;
        bool visible = true;
    };
    void rowClicked(QListWidgetItem* item);
    void selectActiveRow();
    void fitPageList();

    std::vector<Page> pages_;
    int active_ = -1;
    bool loaded_ = false;
    bool handlingChange_ = false;
    bool applied_ = false;

    QListWidget* pageList_;
    QLabel* pageName_;
    QFrame* pageData_;
    QStackedWidget* pageControl_;
    QFrame* hintPanel_;
    QLabel* pageHint_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* accept_;
    QPushButton* yes_;
    QPushButton* no_;
};
