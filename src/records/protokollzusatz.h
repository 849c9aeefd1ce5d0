#pragma once
#include "data/kivdaten.h"

#include <array>
#include <string>

// The additional record data: up to ten captioned data (customer, product, ...) and the two
// standard data (name and comment of a new measurement, RecordDataIndex), kept in the
// program's DAT file.
class t_protokollzusatz {
public:
    static constexpr int kMaxTitles = 10;

    // Titles from the program's default captions (text 300).
    t_protokollzusatz();

    // Reads the titles from `file`, or, when it does not exist, writes the current ones there.
    // The titles in use are those up to the first empty one; the rest are cleared.
    void ReadTitles(const std::string& file);
    // The titles of text 300 without touching any file (front ends that never write).
    void UseDefaultTitles();
    void ReadData(const std::string& file);
    // False when the file could not be written.
    bool WriteData(const std::string& file) const;
    void Assign(const t_protokollzusatz& other) { *this = other; }

    // What a new measurement takes over as its record data.
    AdditionalRecordData ForNewMeasurement() const;

    int titleCount = 0;
    std::array<std::string, 2> standardData;
    std::array<std::string, kMaxTitles> titles;
    std::array<std::string, kMaxTitles> data;
    int dataIndex = RecordDataIndex::SampleName; // 1 … 10 an additional datum, or these
    std::string fileName;

private:
    void countTitles();
};
