#pragma once
#include "acquisition/measurementjournal.h"
#include "templates/kivpolygonliste.h"

#include <cstdint>

#include <functional>
#include <memory>
#include <string>

class QWidget;
class MeasurementSession;
class t_elcglobalobject;
class t_kiv_messung;
class t_kivdaten;
class t_kivvorlage;
class t_protokollzusatz;
struct t_foldermemory;

// A measurement of the windows with the journal `kiv measure` keeps as well: every reading is
// on the disk before it counts, so that after a crash the next start (of the windows or of
// `kiv measure --resume`) can take up what was taken.
//
// Keep it as long as the record: a continued measurement's record points into the polygon
// kept here (the polygon as it was when the measurement started).
//
// The journal outlives the measurement's end: the readings then live in an unsaved document,
// and a crash before it is saved must not lose them. The main window releases the journal when
// that document is saved or closed.
class WindowMeasurement {
public:
    enum class Started {
        Ok,
        Cancelled,          // the parameter dialog ended without Ok: nothing started
        InterruptedWaiting, // the journal of an interrupted measurement is still there
        NothingToMeasure,   // the template logs no channel (or a measurement is active)
        JournalNotWritten,  // the journal could not be secured: nothing may be measured
        DoesNotFit,         // a continued journal's readings do not fit its own template
    };

    WindowMeasurement(t_kiv_messung& process, t_kivdaten& record, const std::string& journalPath);
    ~WindowMeasurement();
    WindowMeasurement(const WindowMeasurement&) = delete;
    WindowMeasurement& operator=(const WindowMeasurement&) = delete;

    MeasurementSession& Session() { return *session_; }

    // The process ended the measurement (it sent the end of the measurement with `code`): a
    // cancelled one leaves nothing behind, a finished one keeps its journal until Release.
    void Ended(int code);
    // The readings are safe in a saved file, or the operator gave the document up: the
    // journal goes (unless a later measurement already runs on it: then it is that one's).
    void Release();

    // Continues the interrupted measurement in `record` (which must be the one given to the
    // constructor): it walks its steps in the direction it was started with, and the
    // operator's own direction setting comes back when it ends.
    bool Continue(const MeasurementJournal::Contents& interrupted, t_elcglobalobject& settings);

private:
    void restoreDirection();

    t_kiv_messung& process_;
    t_kivpolygonliste polygons_{""};
    t_elcglobalobject* settings_ = nullptr; // while a continued one borrows the direction
    std::uint8_t ownDirection_ = 1;
    std::unique_ptr<MeasurementSession> session_;
    bool ended_ = false, released_ = false;
};

// "New measurement", once the record is made from `measurementTemplate` for its document: the
// record is prepared as a new measurement with the additional record data, the parameter
// dialog is shown, and only on its Ok is the process prepared on the record and the journal
// begun. `proposedFile` is where `kiv measure --resume` writes the measurement should the
// program die before the operator saves it (empty: --resume then needs --out). The operator
// is told what went wrong; `measurement` receives the running measurement on Ok.
WindowMeasurement::Started StartNewMeasurement(QWidget* parent, t_kiv_messung& process,
                                               t_elcglobalobject& settings,
                                               t_protokollzusatz& additional,
                                               const t_kivvorlage& measurementTemplate,
                                               t_kivdaten& record, const std::string& journalPath,
                                               const std::string& proposedFile,
                                               std::unique_ptr<WindowMeasurement>& measurement);

// What the operator made of an interrupted measurement found at the start.
struct ResumeOffer {
    enum class Choice {
        NoneWaiting, // no journal: nothing was interrupted
        Continued,   // `measurement` runs again, at the step after the last one taken
        Saved,       // the readings taken were written to `savedFile`, the journal removed
        Discarded,   // the journal was removed
        Kept,        // left for later (or could not be read, saved or continued; told why)
    };
    Choice choice = Choice::NoneWaiting;
    std::unique_ptr<WindowMeasurement> measurement;
    std::string savedFile;
};

// At the start, once the sensors are ready: when the journal at `journalPath` waits, tells the
// operator which measurement was interrupted (template, name, start, readings taken, the time
// of the last one) and lets him continue it, save what was taken as a measured-value file, or
// discard it. `newRecord` gives the record to continue in (the one of the document the main
// window opens for it) and is called only when the operator continues.
ResumeOffer OfferInterruptedMeasurement(t_kiv_messung& process, t_elcglobalobject& settings,
                                        const std::string& journalPath, t_foldermemory* folders,
                                        const std::function<t_kivdaten*()>& newRecord);
