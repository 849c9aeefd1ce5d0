#include "acquisition/measurementsession.h"

#include "acquisition/kivmessung.h"
#include "base/datetime.h"
#include "base/programfile.h"
#include "settings/elcglobalobject.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "values/messwertdatei.h"

#include <cerrno>
#include <filesystem>
#include <memory>

std::string MeasurementJournalPath() {
    return ProgramFile("JRN");
}

bool MeasurementSession::InterruptedWaiting(const std::string& journalPath) {
    return MeasurementJournal::Exists(journalPath);
}

std::optional<MeasurementJournal::Contents>
MeasurementSession::ReadInterrupted(const std::string& journalPath) {
    return MeasurementJournal::Read(journalPath);
}

MeasurementSession::MeasurementSession(t_kiv_messung& process, t_kivdaten& record,
                                       std::string journalPath)
    : process_(process), record_(record), journal_(std::move(journalPath)) {}

MeasurementSession::~MeasurementSession() {
    detach();
}

void MeasurementSession::detach() {
    if (attached_) process_.AttachJournal(nullptr);
    attached_ = false;
}

void MeasurementSession::PrepareNew(const t_kivvorlage& measurementTemplate, const Start& start) {
    record_.SetAdditionalRecordData(start.additional);
    record_.Prepare(t_messwertfileobject::PrepareKind::NewMeasurement, 0, &measurementTemplate);
    if (!start.name.empty()) record_.sample.SetText(t_xycomment::Name, start.name);
    if (!start.comment.empty()) record_.sample.SetText(t_xycomment::Comment, start.comment);
    const double now = NowDateTime();
    record_.sample.SetText(t_xycomment::Date, FormatDate(now));
    record_.sample.SetText(t_xycomment::Time, FormatTime(now));
    record_.SetTime(t_kivdaten::TimeKind::Start, now);
    record_.Template().surfaceOrder = start.descending ? 1 : 0;
    if (start.firstSurface) record_.Template().firstSurface = *start.firstSurface;
    start_ = start;
    resumed_.reset();
}

void MeasurementSession::restoreRecord(const MeasurementJournal::Header& h,
                                       t_kivpolygonliste& polygons, t_kivdaten& record) {
    if (!h.polygonLines.empty()) {
        std::unique_ptr<t_item> polygon = polygons.NewItem(false);
        polygon->SetLines(h.polygonLines);
        polygons.InsertItem(std::move(polygon), -1);
    }
    t_kivvorlage restored;
    restored.SetLines(h.templateLines);
    restored.ResolvePolygon(std::nullopt, polygons);

    record.Prepare(t_messwertfileobject::PrepareKind::NewMeasurement, 0, &restored);
    record.sample.SetText(t_xycomment::Name, h.name);
    record.sample.SetText(t_xycomment::Comment, h.comment);
    record.sample.SetText(t_xycomment::Date, h.date);
    record.sample.SetText(t_xycomment::Time, h.time);
    record.SetTime(t_kivdaten::TimeKind::Start, h.start);
    for (size_t k = 0; k < h.recordData.size() && k < record.recordData.size(); ++k)
        record.recordData[k] = h.recordData[k];
    record.recordDataIndex = h.recordDataIndex;
    record.Template().surfaceOrder = h.surfaceOrder;
    record.Template().firstSurface = h.firstSurface;
    record.countMark = {h.mark, h.markText};
}

bool MeasurementSession::PrepareResumed(const MeasurementJournal::Contents& interrupted,
                                        t_kivpolygonliste& polygons, t_elcglobalobject& settings) {
    restoreRecord(interrupted.header, polygons, record_);
    settings.measuringDirection[0] = interrupted.header.ascending ? 1 : 0;
    resumed_ = interrupted;
    start_.reset();
    return journal_.Reopen();
}

bool MeasurementSession::DiscardInterrupted(const std::string& journalPath) {
    return MeasurementJournal(journalPath).Discard();
}

int MeasurementSession::InterruptedSteps(const MeasurementJournal::Contents& interrupted) {
    t_kivpolygonliste polygons{""};
    t_kivdaten record;
    restoreRecord(interrupted.header, polygons, record);
    const t_kivscandaten* series = record.Channel(t_kivdaten::ChannelNumber::FirstActive);
    return series ? series->Count(t_kivscandaten::CountKind::Readings) : 0;
}

bool MeasurementSession::SaveInterrupted(const MeasurementJournal::Contents& interrupted,
                                         const std::string& journalPath, const std::string& path) {
    t_kivpolygonliste polygons{""};
    t_kivdaten record;
    restoreRecord(interrupted.header, polygons, record);
    // The cells hold what the measurement stored (already corrected by the polygon); a
    // reading whose place the template does not have is left out rather than guessed.
    for (const MeasurementJournal::Reading& r : interrupted.readings)
        for (int c = 0; c < 2; ++c)
            if (const auto& value = r.cells[static_cast<size_t>(c)])
                if (MeasuredValue* cell = record.ReadingCell(c, r.cycle, r.direction, r.position))
                    *cell = *value;
    record.EvaluateAll();
    record.SetTime(t_kivdaten::TimeKind::End, NowDateTime());
    if (const int error = WriteMeasuredValueFile(path, *record.BuildFile()); error != 0) {
        errno = error > 0 ? error : 0;
        return false;
    }
    return DiscardInterrupted(journalPath);
}

MeasurementJournal::Header MeasurementSession::newHeader() const {
    MeasurementJournal::Header h;
    // The windows name the file only when the operator saves the document: no file then.
    std::error_code ec;
    const std::filesystem::path out = start_->outFile.empty()
                                          ? std::filesystem::path()
                                          : std::filesystem::absolute(start_->outFile, ec);
    h.outFile = ec ? start_->outFile : out.string();
    h.templateName = start_->templateName;
    const t_kivvorlage& t = record_.Template();
    h.templateLines = t.Lines();
    if (t.Polygon()) h.polygonLines = t.Polygon()->Lines();
    h.name = record_.sample.Text(t_xycomment::Name);
    h.comment = record_.sample.Text(t_xycomment::Comment);
    h.date = record_.sample.Text(t_xycomment::Date);
    h.time = record_.sample.Text(t_xycomment::Time);
    h.recordData.assign(record_.recordData.begin(), record_.recordData.end());
    h.recordDataIndex = record_.recordDataIndex;
    h.start = record_.StartTime();
    h.surfaceOrder = t.surfaceOrder;
    h.firstSurface = t.firstSurface;
    h.ascending = process_.Query(t_kiv_messung::QueryCode::Forward);
    h.mark = record_.countMark.number;
    h.markText = record_.countMark.text;
    return h;
}

MeasurementSession::Opened MeasurementSession::Open() {
    Opened opened = Opened::Ok;
    // The readings taken up fill their cells now; none of them is taken now.
    opening_ = true;
    if (resumed_)
        opened = process_.Resume(resumed_->readings) ? Opened::Ok : Opened::DoesNotFit;
    else if (!start_ || !journal_.Begin(newHeader()))
        opened = Opened::JournalNotWritten;
    opening_ = false;
    WatchStep();
    if (opened != Opened::Ok) {
        process_.Finish(t_kiv_messung::FinishCode::Cancelled);
        process_.End(t_kiv_messung::FinishCode::Cancelled);
        return opened;
    }
    process_.AttachJournal(&journal_);
    attached_ = true;
    return opened;
}

void MeasurementSession::WatchStep() {
    watched_.step = process_.Step();
    watched_.cycle = process_.Cycle();
    watched_.direction = process_.Direction();
    watched_.position = process_.Position();
    for (int c = 0; c < 2; ++c) {
        const MeasuredValue* v =
            record_.ReadingCell(c, watched_.cycle, watched_.direction, watched_.position);
        watched_.cells[static_cast<size_t>(c)] =
            v ? std::optional<MeasuredValue>(*v) : std::nullopt;
    }
}

std::optional<MeasurementSession::TakenReading> MeasurementSession::NoteReading() {
    if (opening_) return std::nullopt;
    TakenReading now = watched_;
    bool taken = false;
    for (int c = 0; c < 2; ++c) {
        const std::optional<MeasuredValue>& held = watched_.cells[static_cast<size_t>(c)];
        const MeasuredValue* v =
            record_.ReadingCell(c, watched_.cycle, watched_.direction, watched_.position);
        now.cells[static_cast<size_t>(c)] = v ? std::optional<MeasuredValue>(*v) : std::nullopt;
        if (v && held && (held->flags != v->flags || held->Value() != v->Value()) && v->IsValid())
            taken = true;
    }
    WatchStep();
    if (!taken) return std::nullopt;
    return now;
}

bool MeasurementSession::Save(const std::string& path) {
    detach();
    record_.SetTime(t_kivdaten::TimeKind::End, NowDateTime());
    if (const int error = WriteMeasuredValueFile(path, *record_.BuildFile()); error != 0) {
        // The readings are not lost: a resume writes the file again.
        journal_.Close();
        errno = error > 0 ? error : 0;
        return false;
    }
    journal_.Discard();
    return true;
}

void MeasurementSession::Discard(int code) {
    detach();
    if (process_.Query(t_kiv_messung::QueryCode::Running)) process_.Finish(code);
    journal_.Discard();
}

void MeasurementSession::Suspend() {
    detach();
    if (process_.Query(t_kiv_messung::QueryCode::Running))
        process_.Finish(t_kiv_messung::FinishCode::Cancelled);
    journal_.Close();
}
