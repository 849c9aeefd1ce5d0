#pragma once
#include "nuvmainform.h"

#include <QStyle>

class QMenu;
class QToolBar;

// The rotary-table main window: its menus, tool bar and client area on the framework.
class T_kiv_mainform : public T_NUVMainForm {
    Q_OBJECT
public:
    T_kiv_mainform(t_nuvapplication& application, const CommandLine& commandLine,
                   QWidget* parent = nullptr);

private:
    QAction* command(const char* name, const QString& caption, int tag, bool available,
                     const QKeySequence& key = {});
    void addToolButton(QAction* action, const char* name, QStyle::StandardPixmap icon);
    void buildMenus();
    void buildToolBar();
    void buildClientArea();

    QToolBar* toolBar_ = nullptr;
    QAction* open_ = nullptr;
    QAction* closeAll_ = nullptr;
    QAction* printSetup_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* newMeasurement_ = nullptr;
    QAction* templates_ = nullptr;
    QAction* statusWindow_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* serviceStart_ = nullptr;
    QAction* serviceStop_ = nullptr;
    QAction* servicePassword_ = nullptr;
    QAction* documentation_ = nullptr;
    QAction* info_ = nullptr;
};
