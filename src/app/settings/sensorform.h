#pragma once
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class t_elcomat;

// "Measuring sensor search": tries the serial ports of this machine one after the other until
// the ELCOMAT answers on one. Each port's outcome is shown in the list, never as a message
// box; ports that turn out not to exist leave the list again. Accepting returns the port
// found as port × 256 + 1; anything else returns 1.
class T_wek_sensorform : public QDialog {
    Q_OBJECT
public:
    enum State { Idle = 0, Searching = 1, StopRequested = 2, CloseRequested = 3 };
    static constexpr int kAttemptMs = 1000;

    // `ports`: the COM numbers to try; empty takes the ports present on this machine.
    T_wek_sensorform(t_elcomat& sensor, const std::string& sensorName, std::vector<int> ports = {},
                     QWidget* parent = nullptr);

    void Start();
    void Stop();
    int State() const { return state_; }
    int FoundPort() const { return found_; }
    QTableWidget* results() const { return results_; }

    void reject() override;

private:
    void setState(int state);
    bool waitForReadings();

    t_elcomat& sensor_;
    std::string sensorName_;
    std::vector<int> ports_;
    int state_ = Idle;
    int found_ = 0;
    QLabel* checking_;
    QLabel* foundLabel_;
    QProgressBar* progress_;
    QTableWidget* results_;
    QPushButton* start_;
    QPushButton* stop_;
    QPushButton* accept_;
    QPushButton* cancel_;
};
