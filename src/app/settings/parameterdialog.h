#pragma once
#include "acquisition/kivmw.h"
#include "app/shell/globaldialog.h"

#include "settings/mysound.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class T_FloatEdit;
class T_LongEdit;
class t_elcglobalobject;
class t_printparam;

// The program settings ("Settings"): the pages work on a copy of the global settings object
// and of the page layout. Each page loads from the copy when the dialog opens and stores into
// it when it is left — after the checks the measurement itself applies, so that nothing it
// would refuse is ever stored. "Ok" and "Accept" hand the copy to the program's settings;
// "Cancel" drops it, whatever pages were visited, so the settings stay exactly as they were.
class T_kiv_parameterdialog : public T_nuv_globaldialog1 {
    Q_OBJECT
public:
    enum PageIndex {
        ProcessPage = 0,
        FlowControlPage,
        SignalPage,
        SensorPage,
        ReportPage,
        FolderPage,
        LayoutPage,
        ServicePage,
        PageCount
    };
    // The flow-control fields are the values of the flow control's parameter block, in its
    // order, the minimum interruption time included.
    using FlowField = t_kivmw::BlockIndex;
    static constexpr int FlowFieldCount = t_kivmw::BlockSize;
    using enum t_kivmw::BlockIndex;

    // The page layout of printing is the program's one unless a test gives its own.
    T_kiv_parameterdialog(t_elcglobalobject& settings, QWidget* parent = nullptr,
                          t_printparam* printLayout = nullptr);
    ~T_kiv_parameterdialog() override;

    void LoadPage(int mode) override;
    bool StorePage(int mode) override;
    void OnControlChange(QObject* control) override;
    void done(int result) override;

    T_FloatEdit* flowField(FlowField field) const { return flow_[field]; }

    // The ELCOMAT model: set to the sensor's model before the dialog opens; after "Ok" it holds
    // the model the operator chose (0 when none can be told), for the measurement to store.
    int elcomatModel = 0;
    // Finds the port the ELCOMAT is connected to and returns its COM number (0 none found). The
    // search button is offered only when the program provides it.
    std::function<int()> portSearch;

    // Set when the dialog is shown again because the sensors could not work with the
    // settings: leaving it other than with "Ok" then needs the operator's confirmation.
    bool sensorsFailed = false;
    // The page shown on opening; -1: the page the operator had last.
    int openingPage = -1;

    void Apply() override;
    // The copy the pages edit; a caller may set a proposal into it before the dialog opens.
    t_elcglobalobject& WorkingSettings() { return settings_; }

private:
    void buildProcessPage(QWidget* page);
    void buildFlowControlPage(QWidget* page);
    void buildSignalPage(QWidget* page);
    void buildSensorPage(QWidget* page);
    void buildReportPage(QWidget* page);
    void buildFolderPage(QWidget* page);
    void buildLayoutPage(QWidget* page);
    void buildServicePage(QWidget* page);
    void loadAll();
    bool storeProcess();
    bool storeFlowControl();
    // The fields of the shown signal into its edit copy; false when a field is refused.
    bool takeSignalFields();
    void showSignal();
    void updateSignalVisibility();
    void storeSignals();
    bool storeSensors();
    bool storeReport();
    void storeFolders();
    void storeLayout();
    void storeService();
    void updateFlowControlEnabling();
    void updateSensorLabels();
    void showElcomatModel();
    void takeElcomatModel();
    void searchPort();

    t_elcglobalobject& target_;
    std::unique_ptr<t_elcglobalobject> working_;
    t_elcglobalobject& settings_; // the working copy the pages edit
    // Measurement process.
    QCheckBox* resetAtStart_ = nullptr;
    QCheckBox* remoteControl_ = nullptr;
    QCheckBox* endByRemote_ = nullptr;
    QCheckBox* invertX_ = nullptr;
    QCheckBox* invertY_ = nullptr;
    T_FloatEdit* firstWait_ = nullptr;
    T_FloatEdit* nextWait_ = nullptr;
    T_FloatEdit* minimumGap_ = nullptr;
    QCheckBox* backward_ = nullptr;
    // Flow control.
    QCheckBox* flowOn_ = nullptr;
    QCheckBox* fullyAutomatic_ = nullptr;
    QCheckBox* startAfterInterrupt_ = nullptr;
    QCheckBox* ignoreTimeouts_ = nullptr;
    std::array<T_FloatEdit*, FlowFieldCount> flow_{};
    T_FloatEdit* tableStart_ = nullptr; // seconds a fully automatic run waits for the table
    std::array<QGroupBox*, 3> flowGroups_{};
    // Acoustic signals: the two events' signals as edited, and the one shown.
    std::array<t_mysound, 2> signals_{};
    int shownSignal_ = 0;
    QComboBox* signalEvent_ = nullptr;
    QComboBox* signalMode_ = nullptr;
    T_LongEdit* frequency1_ = nullptr;
    T_LongEdit* length1_ = nullptr;
    T_LongEdit* frequency2_ = nullptr;
    T_LongEdit* length2_ = nullptr;
    T_LongEdit* pause_ = nullptr;
    T_LongEdit* intervals_ = nullptr;
    QLineEdit* soundFile_ = nullptr;
    QPushButton* soundFileButton_ = nullptr;
    QPushButton* signalTest_ = nullptr;
    // Measuring sensors.
    QComboBox* sensorType_ = nullptr;
    QComboBox* sensorPort_ = nullptr; // item data: the COM number, 0 "Not used"
    QLabel* sensorTypeLabel_ = nullptr;
    QLabel* currentPortLabel_ = nullptr;
    QButtonGroup* elcomatKind_ = nullptr;     // Vario / 3000, HR, 2000
    QButtonGroup* elcomatProtocol_ = nullptr; // text, binary
    QButtonGroup* elcomatAxes_ = nullptr;     // one, two
    QGroupBox* protocolGroup_ = nullptr;
    QGroupBox* axesGroup_ = nullptr;
    QPushButton* searchPort_ = nullptr;
    T_LongEdit* depth_ = nullptr;
    T_LongEdit* clipboardDepth_ = nullptr;
    QCheckBox* clearClipboard_ = nullptr;
    std::array<QComboBox*, 2> channels_{}; // data channels X and Y
    // Folders: measured-value files, records, record templates; the standard record template.
    std::array<QLineEdit*, 3> folders_{};
    QLineEdit* standardTemplate_ = nullptr;
    // Report, layout, service mode.
    QCheckBox* decimalComma_ = nullptr;
    t_printparam& targetLayout_;
    std::unique_ptr<t_printparam> workingLayout_;
    t_printparam& printLayout_;             // the working copy
    std::array<T_FloatEdit*, 4> margins_{}; // left, top, right, bottom as the layout counts
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QRadioButton* whiteBackground_ = nullptr;
    QRadioButton* grayBackground_ = nullptr;
    QCheckBox* mayEditTemplates_ = nullptr;
    QCheckBox* mayEditCharts_ = nullptr;
    QCheckBox* mayEditRecord_ = nullptr;
};
