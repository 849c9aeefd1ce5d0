#pragma once
#include "data/comparison.h"

#include <QDialog>

#include <memory>
#include <string>

class ComparisonPage;
class QLabel;
class t_kivdaten;

// "Compare with…": the measurement of the document beside another of the same axis, before
// and after a compensation — both curves and their difference in one chart, the characteristic
// values side by side and the verdict in plain words. The comparison is the core's; the dialog
// shows its page and writes it as PDF, PNG or CSV.
class T_kiv_comparedialog : public QDialog {
    Q_OBJECT
public:
    // The document's measurement (`current`, named `currentName`) is the one after, the file
    // chosen the one before; Swap turns them round.
    T_kiv_comparedialog(const t_kivdaten& current, std::string currentName, QWidget* parent);
    ~T_kiv_comparedialog() override;

    // Loads the other measurement and compares; false (the operator was told, with the
    // numbered message) when it cannot be read or the pair cannot be compared.
    bool Compare(const std::string& otherPath);
    void Swap();
    // Writes the shown comparison by the file's ending: .pdf, .png or .csv.
    bool WriteTo(const std::string& path);
    void Save();

    const MeasurementComparison& Comparison() const { return comparison_; }
    const ComparisonPage* Page() const { return page_.get(); }

private:
    bool remake();
    const t_kivdaten& before() const;
    const t_kivdaten& after() const;
    std::string standardName() const;

    const t_kivdaten& current_;
    std::string currentName_, otherName_;
    std::unique_ptr<t_kivdaten> other_;
    bool currentIsBefore_ = false;
    MeasurementComparison comparison_;
    std::unique_ptr<ComparisonPage> page_;
    QWidget* view_ = nullptr;
};
