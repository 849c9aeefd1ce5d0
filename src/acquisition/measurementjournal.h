#pragma once
#include "values/measuredvalue.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

// A running measurement's safety net. Every reading is appended to the journal and forced to
// the disk before the measurement counts it as taken, so that after a crash or a power loss
// the record can be rebuilt with every taken reading and the step to go on with.
//
// The file is a line-oriented text in the program's code page. The header describes the
// measurement as it was started (the template and polygon as they were then, so that later
// edits of the lists cannot change a measurement half-way) and ends in a checksum over all of
// it: a header changed by one character would resume a different measurement. Each reading
// line ends in a checksum of its own, so that a line torn by a crash is recognised and
// ignored with everything after it.
//
// Torn lines are never left for a later reading to be glued onto: an append that fails part of
// the way (a full disk) is cut back to the last complete line at once, and a journal taken up
// again is cut back to its last complete line before anything is appended to it.
class MeasurementJournal {
public:
    struct Header {
        std::string outFile;                    // where the finished measurement is to be written
        std::string templateName;               // as chosen; informational
        std::vector<std::string> templateLines; // the template as a template list stores it
        std::vector<std::string> polygonLines;  // its polygon, empty without one
        std::string name, comment, date, time;  // the sample data
        std::vector<std::string> recordData;    // the additional record data 1 to 10
        int recordDataIndex = 0;
        double start = 0.0; // start date-time of the measurement
        int surfaceOrder = 0, firstSurface = 1;
        bool ascending = true; // direction the steps are walked in
        // The measurement's count mark (see t_kivdaten::CountMark): message number, 0 for none,
        // and its text. Set afterwards by Mark; a reader that does not know it skips it.
        int mark = 0;
        std::string markText;

        bool operator==(const Header&) const = default;
    };

    // One taken reading: where, what the record's cells hold afterwards, and where to go on.
    struct Reading {
        int step = 0, cycle = 0, direction = 0, position = 0;
        int nextStep = 0;      // the step the measurement continues with
        bool complete = false; // the last step has been taken
        std::array<std::optional<MeasuredValue>, 2> cells; // X, Y; empty when not logged
        std::array<double, 3> offsets{};                   // zero points of data channels 1 to 3
        // A reading the flow control released: when its attempt began (the signal back after
        // the table's move) and the first and last of the readings averaged into it, in
        // seconds since 1970. Lets a log of the table be held against the readings afterwards.
        struct Timing {
            double signal = 0.0, first = 0.0, last = 0.0;
            bool operator==(const Timing&) const = default;
        };
        std::optional<Timing> timing;
    };

    struct Contents {
        Header header;
        std::vector<Reading> readings;
        bool torn = false; // a damaged line was found; it and everything after it were ignored
    };

    explicit MeasurementJournal(std::string path);
    ~MeasurementJournal();
    MeasurementJournal(const MeasurementJournal&) = delete;
    MeasurementJournal& operator=(const MeasurementJournal&) = delete;

    const std::string& Path() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Creates the journal (an existing one is replaced) and writes the header to the disk.
    bool Begin(const Header& header);
    // Continues an existing journal: later readings are appended to it. A torn tail (the
    // process died while writing) is cut off first. False when the file cannot be opened, its
    // header is damaged or the tail cannot be cut.
    bool Reopen();
    // Appends the reading; true only when it is on the disk. On failure nothing of the line
    // stays in the file.
    bool Append(const Reading& reading);
    // Notes the count mark in the header, the readings kept as they are; the journal stays
    // open for appending. true only when the marked journal is on the disk.
    bool Mark(int number, const std::string& text);
    // The system's error number of the last failed Begin, Reopen or Append (0 when none).
    int LastError() const { return lastError_; }
    // Closes and removes the journal: the measurement ended, saved or discarded.
    bool Discard();
    void Close();

    static bool Exists(const std::string& path);
    // nullopt when the file cannot be read or its header is damaged.
    static std::optional<Contents> Read(const std::string& path);
    // The same for the journal's text.
    static std::optional<Contents> Parse(const std::string& text);

private:
    bool writeDurably(const std::string& text);
    bool cutBack();
    bool syncFolder() const;
    bool failed();

    std::string path_;
    int fd_ = -1;
    long long end_ = 0;   // the length of the complete lines in the file
    bool cutDue_ = false; // a failed append may have left part of its line behind
    int lastError_ = 0;
};
