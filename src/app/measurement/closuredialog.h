#pragma once
#include "data/closureset.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class t_kivpolygonliste;

// Measurement → Closure of several set-ups…: the table's errors and the polygon's face errors
// separated from the measured-value files of M set-ups (kiv closure in a window). Both curves
// with their bands of ± 2 standard uncertainties, the table of values, what could not be
// separated; in service mode it offers to store the face errors as the polygon's values.
class T_kiv_closuredialog : public QDialog {
public:
    // The command: a file dialog for the set-ups' files, then the dialog (or the numbered
    // message saying why the files make no closure).
    static void Run(QWidget* parent, t_kivpolygonliste& polygons, bool serviceMode,
                    const std::string& folder);
    // The dialog for these files; nullptr, after the message was shown, when they are refused.
    static std::unique_ptr<T_kiv_closuredialog> Make(QWidget* parent, t_kivpolygonliste& polygons,
                                                     bool serviceMode,
                                                     const std::vector<std::string>& paths);

    QPushButton* StoreButton() const { return store_; }
    QTableWidget* Values() const { return values_; }
    const ClosureSolution& Solution() const { return solution_; }
    // Asks, stores the face errors as the polygon's values and says what they replaced.
    void StorePolygon();

private:
    T_kiv_closuredialog(QWidget* parent, t_kivpolygonliste& polygons, bool serviceMode,
                        ClosureInput input, ClosureSolution solution);

    t_kivpolygonliste& polygons_;
    ClosureInput input_;
    ClosureSolution solution_;
    QTableWidget* values_ = nullptr;
    QPushButton* store_ = nullptr;
};
