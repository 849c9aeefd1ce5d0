#pragma once
#include "acquisition/measurementjournal.h"
#include "data/kivdaten.h"

#include <array>
#include <optional>
#include <string>

class t_elcglobalobject;
class t_kiv_messung;
class t_kivpolygonliste;
class t_kivvorlage;

// One measurement from its start to its saved file, as the status window and `kiv measure`
// run it: the record the process fills, and the journal that keeps every taken reading on the
// disk until the measurement is saved or given up.
//
// A new measurement is prepared with PrepareNew, an interrupted one taken up again from its
// journal with PrepareResumed. Once the process is prepared on the record, Open writes the
// journal's header (new) or takes over the journal's readings (resumed); from then on every
// reading is secured in the journal before it counts. The measurement ends in exactly one of
// Save (the file is written, then the journal removed; the journal stays when the file cannot
// be written, so that nothing is lost), Discard (cancelled: the journal is removed) and
// Suspend (stopped before its end: the journal stays for a later resume).
// Where the journal of this configuration's measurement is kept: the one journal that the
// windows and `kiv measure` write, so that either can take up what the other left.
std::string MeasurementJournalPath();

class MeasurementSession {
public:
    // What a new measurement starts with besides its template.
    struct Start {
        std::string outFile;             // where the finished measurement is to be written
        std::string templateName;        // as chosen
        std::string name, comment;       // the sample's; empty keeps the additional data's
        bool descending = false;         // the polygon's surfaces met in descending order
        std::optional<int> firstSurface; // the surface at the first position; empty: the 1st
        AdditionalRecordData additional; // customer, product, ... as offered for a new one
    };

    // A reading taken at a step: where, and what the record's cells of X and Y hold now
    // (empty for a channel that is not measured).
    struct TakenReading {
        int step = 0, cycle = 0, direction = 0, position = 0;
        std::array<std::optional<MeasuredValue>, 2> cells;
    };

    enum class Opened {
        Ok,
        JournalNotWritten, // the header could not be secured: nothing may be measured
        DoesNotFit,        // the journal's readings do not fit its own template
    };

    // The journal of an interrupted measurement waits at `journalPath`. No new measurement
    // may start over it: it is resumed, or its file deleted to give it up.
    static bool InterruptedWaiting(const std::string& journalPath);
    // What that journal holds; nullopt when it cannot be read or its header is damaged.
    static std::optional<MeasurementJournal::Contents>
    ReadInterrupted(const std::string& journalPath);
    // The interrupted measurement given up: its journal removed.
    static bool DiscardInterrupted(const std::string& journalPath);
    // What the interrupted measurement took, without going on with it: its record rebuilt
    // from `interrupted` (as PrepareResumed would, with the readings in their cells and
    // evaluated) and written to `path`; the journal is removed only once the file is written.
    // false (errno the reason) when the file cannot be written.
    static bool SaveInterrupted(const MeasurementJournal::Contents& interrupted,
                                const std::string& journalPath, const std::string& path);
    // The number of steps of the interrupted measurement's template; 0 when it has none.
    static int InterruptedSteps(const MeasurementJournal::Contents& interrupted);

    // `process` and `record` must outlive the session.
    MeasurementSession(t_kiv_messung& process, t_kivdaten& record, std::string journalPath);
    ~MeasurementSession();
    MeasurementSession(const MeasurementSession&) = delete;
    MeasurementSession& operator=(const MeasurementSession&) = delete;

    const std::string& JournalPath() const { return journal_.Path(); }
    // Why the journal could not be written or continued (an errno value; 0 when unknown).
    int JournalError() const { return journal_.LastError(); }

    // The record prepared for a new measurement of `measurementTemplate`, started now.
    void PrepareNew(const t_kivvorlage& measurementTemplate, const Start& start);
    // The record prepared as the interrupted measurement was started: its template and polygon
    // as they were then (the lists may have changed since; the polygon goes into `polygons`,
    // which must outlive the record), its sample data and start time, and its steps walked in
    // its direction (set in `settings` for this run only). The journal is continued; false
    // when it cannot be.
    bool PrepareResumed(const MeasurementJournal::Contents& interrupted,
                        t_kivpolygonliste& polygons, t_elcglobalobject& settings);
    // After the process was prepared on the record. On failure the process's measurement is
    // finished and ended, and no reading is taken.
    Opened Open();

    // Remembers the step the process stands at and what its cells hold.
    void WatchStep();
    // A reading taken at the remembered step since: one of its cells changed and holds a
    // valid value. The step the process stands at now is remembered for the next call. The
    // readings a resumed measurement takes up in Open are none: Open remembers the step it
    // leaves the process at.
    std::optional<TakenReading> NoteReading();

    // The measurement is complete: its end time set and the file written to `path`, then the
    // journal removed. false (the journal kept, errno the reason) when the file cannot be
    // written.
    bool Save(const std::string& path);
    // The measurement was cancelled with `code`: nothing is kept.
    void Discard(int code);
    // The measurement stopped before its end: the readings taken stay in the journal.
    void Suspend();

private:
    // The record as the interrupted measurement was started, its template linked to the
    // polygon it had then (inserted into `polygons`).
    static void restoreRecord(const MeasurementJournal::Header& h, t_kivpolygonliste& polygons,
                              t_kivdaten& record);
    MeasurementJournal::Header newHeader() const;
    void detach();

    t_kiv_messung& process_;
    t_kivdaten& record_;
    MeasurementJournal journal_;
    std::optional<Start> start_;
    std::optional<MeasurementJournal::Contents> resumed_;
    bool attached_ = false;
    bool opening_ = false; // Open is filling the cells with the readings taken up
    TakenReading watched_;
};
