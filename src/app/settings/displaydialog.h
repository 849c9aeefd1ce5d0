#pragma once
#include "app/shell/globaldialog.h"
#include "settings/elcglobalobject.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class T_FloatEdit;
class T_LongEdit;

// The settings of the measured-value display of the measurement status window: units and
// decimals of the data channels, how the position is shown, the colours of both displays,
// the waiting times and flow-control switches, and what else the status window shows. The
// pages store into a copy; "Ok" and "Accept" hand it to the global settings the measurement
// and the window read, "Cancel" drops it.
class T_kiv_parameterdialog4 : public T_nuv_globaldialog1 {
    Q_OBJECT
public:
    enum PageIndex { DisplayPage = 0, ColourPage, ProcessPage, WindowPage, PageCount };
    // The colours in the order the settings keep them.
    enum Colour { ValueText = 0, ValueBackground, PositionText, PositionBackground, ColourCount };
    // The display units of a data channel, in the order the settings count them.
    static constexpr int kUnitCount = 6;
    // The largest number of decimals offered for a channel (all the settings keep) and for
    // the position (the settings would keep more).
    static constexpr int kMaxChannelDecimals = t_elcglobalobject::kMaxChannelDecimals;
    static constexpr int kMaxPositionDecimals = 2;

    explicit T_kiv_parameterdialog4(t_elcglobalobject& settings, QWidget* parent = nullptr);

    void LoadPage(int mode) override;
    bool StorePage(int mode) override;
    void OnControlChange(QObject* control) override;
    void Apply() override;

    // The colour as the settings keep it (red in the low byte); the button shows it.
    int colour(Colour which) const { return colours_[which]; }
    void setColour(Colour which, int value);

private:
    void buildDisplayPage(QWidget* page);
    void buildColourPage(QWidget* page);
    void buildProcessPage(QWidget* page);
    void buildWindowPage(QWidget* page);
    void loadAll();
    bool storeDisplay();
    bool storeProcess();
    void chooseColour(Colour which);
    void updateEnabling();

    t_elcglobalobject& target_;
    std::unique_ptr<t_elcglobalobject> working_;
    t_elcglobalobject& settings_; // the working copy the pages edit
    std::array<QComboBox*, 3> units_{};
    std::array<T_LongEdit*, 3> decimals_{};
    T_LongEdit* positionDecimals_ = nullptr;
    QCheckBox* positionUnit_ = nullptr;
    std::array<int, ColourCount> colours_{};
    std::array<QPushButton*, ColourCount> colourButtons_{};
    T_FloatEdit* firstWait_ = nullptr;
    T_FloatEdit* nextWait_ = nullptr;
    QCheckBox* flowOn_ = nullptr;
    QCheckBox* fullyAutomatic_ = nullptr;
    QCheckBox* startAfterInterrupt_ = nullptr;
    QCheckBox* showTables_ = nullptr;
    QCheckBox* realValues_ = nullptr;
    QCheckBox* averages_ = nullptr;
};
