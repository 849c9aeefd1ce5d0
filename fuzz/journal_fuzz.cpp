// Any bytes as the journal of an interrupted measurement: read, and taken up as
// `kiv measure --resume` takes it up (its template and polygon restored, the readings put back
// into their cells, the record built as its file). Beyond what the sanitizers catch, it traps
// when a journal that reads, written again, does not read back with the same header and
// readings.
#include "acquisition/kivmessung.h"
#include "acquisition/measurementjournal.h"
#include "acquisition/measurementsession.h"
#include "data/kivdaten.h"
#include "fuzzsupport.h"
#include "platform/fake/fakeservices.h"
#include "settings/elcglobalobject.h"
#include "templates/kivpolygonliste.h"
#include "values/messwertdatei.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct Fixture {
    platform::fake::FakeServices fake;
    std::string folder;
    std::unique_ptr<t_elcglobalobject> settings;

    Fixture() : folder(FuzzFolder()) {
        platform::install(&fake);
        settings = std::make_unique<t_elcglobalobject>(folder);
    }
};

// A value is written on one line: a carriage return inside it comes back as a blank.
MeasurementJournal::Header asWritten(MeasurementJournal::Header h) {
    const auto blank = [](std::string& s) {
        for (char& c : s)
            if (c == '\r') c = ' ';
    };
    for (std::string* s : {&h.outFile, &h.templateName, &h.name, &h.comment, &h.date, &h.time})
        blank(*s);
    for (auto* list : {&h.templateLines, &h.polygonLines, &h.recordData})
        for (std::string& s : *list)
            blank(s);
    return h;
}

void roundTrip(const Fixture& f, const MeasurementJournal::Contents& contents) {
    MeasurementJournal copy(f.folder + "/copy.JRN");
    if (!copy.Begin(contents.header)) std::abort();
    for (const MeasurementJournal::Reading& r : contents.readings)
        if (!copy.Append(r)) std::abort();
    copy.Close();
    const auto again = MeasurementJournal::Read(copy.Path());
    if (!again || !(again->header == asWritten(contents.header)) ||
        again->readings.size() != contents.readings.size() || again->torn)
        __builtin_trap();
    for (size_t i = 0; i < contents.readings.size(); ++i)
        if (again->readings[i].step != contents.readings[i].step ||
            again->readings[i].nextStep != contents.readings[i].nextStep ||
            again->readings[i].cells[0].has_value() != contents.readings[i].cells[0].has_value())
            __builtin_trap();
}

void resume(Fixture& f, const std::string& text, const MeasurementJournal::Contents& contents) {
    const std::string journalPath = f.folder + "/kiv.JRN";
    std::ofstream(journalPath, std::ios::binary | std::ios::trunc) << text;
    (void)MeasurementSession::InterruptedSteps(contents);
    t_kiv_messung process(*f.settings, 10, f.folder + "/kiv.INI");
    process.AssignChannels();
    t_kivdaten record;
    t_kivpolygonliste polygons{""};
    {
        MeasurementSession session(process, record, journalPath);
        if (session.PrepareResumed(contents, polygons, *f.settings) && process.Prepare(&record) &&
            session.Open() == MeasurementSession::Opened::Ok) {
            session.Suspend();
            process.End(t_kiv_messung::FinishCode::Cancelled);
        }
    }
    std::string written;
    record.BuildFile()->Write(written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto contents = MeasurementJournal::Parse(text);
    if (!contents) return 0;
    roundTrip(fixture, *contents);
    resume(fixture, text, *contents);
    return 0;
}
