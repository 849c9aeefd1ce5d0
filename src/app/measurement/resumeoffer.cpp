#include "app/measurement/resumeoffer.h"

#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "app/measurement/messoptionsdialog.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/textcodec.h"
#include "records/protokollzusatz.h"
#include "settings/elcglobalobject.h"
#include "templates/kivvorlage.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>

#include <filesystem>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

constexpr int kOfferText = 8184;
constexpr int kDiscardQuestion = 8185;
constexpr int kWaitingText = 8186;
constexpr int kDoesNotFitText = 8187;
constexpr int kSaveTitle = 8188;
constexpr int kOverwriteQuestion = 7989;
constexpr int kMeasuredValueFilter = 1;

// The time the journal was last written: when the last reading was taken.
std::string lastWritten(const std::string& path) {
    return fromQString(
        QFileInfo(toQString(path)).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
}

// Says why the measurement could not be opened, with the system's reason when the journal
// could not be written; true when it was.
bool opened(MeasurementSession::Opened result, const std::string& journalPath,
            const MeasurementSession& session) {
    switch (result) {
    case MeasurementSession::Opened::Ok:
        return true;
    case MeasurementSession::Opened::JournalNotWritten:
        ShowNumberedError(MessageText::WriteFileError,
                          WriteFileErrorText(journalPath, session.JournalError()));
        return false;
    case MeasurementSession::Opened::DoesNotFit:
        ShowNumberedError(kDoesNotFitText, FormatText(kDoesNotFitText, journalPath));
        return false;
    }
    return false;
}

WindowMeasurement::Started startedOf(MeasurementSession::Opened result) {
    return result == MeasurementSession::Opened::JournalNotWritten
               ? WindowMeasurement::Started::JournalNotWritten
               : WindowMeasurement::Started::DoesNotFit;
}

// The readings taken written to a file the operator names; false when he cancels or the file
// cannot be written (he was told; the journal stays).
bool saveTaken(const MeasurementJournal::Contents& interrupted, const std::string& journalPath,
               t_foldermemory* folders, std::string& name) {
    name = interrupted.header.outFile.empty() ? std::string("*") : interrupted.header.outFile;
    for (;;) {
        if (!FileDialog(t_nuvfilecontrol::kSaveDialog, LoadText(kSaveTitle), name,
                        FileFilter(kMeasuredValueFilter), ".ASC", folders))
            return false;
        std::error_code ec;
        if (!std::filesystem::exists(name, ec) ||
            AskNumbered(kOverwriteQuestion, FormatText(kOverwriteQuestion, name), mbYes | mbNo,
                        mrNo) == mrYes)
            break;
    }
    if (MeasurementSession::SaveInterrupted(interrupted, journalPath, name)) return true;
    ShowNumberedError(MessageText::WriteFileError, WriteFileErrorText(name, errno));
    return false;
}

} // namespace

WindowMeasurement::WindowMeasurement(t_kiv_messung& process, t_kivdaten& record,
                                     const std::string& journalPath)
    : process_(process),
      session_(std::make_unique<MeasurementSession>(process, record, journalPath)) {}

WindowMeasurement::~WindowMeasurement() {
    restoreDirection();
}

bool WindowMeasurement::Continue(const MeasurementJournal::Contents& interrupted,
                                 t_elcglobalobject& settings) {
    settings_ = &settings;
    ownDirection_ = settings.measuringDirection[0];
    // The record's template points to the polygon as it was then, kept here.
    return session_->PrepareResumed(interrupted, polygons_, settings);
}

void WindowMeasurement::restoreDirection() {
    if (settings_) settings_->measuringDirection[0] = ownDirection_;
    settings_ = nullptr;
}

void WindowMeasurement::Ended(int code) {
    restoreDirection();
    ended_ = true;
    if (released_) return;
    if (code == t_kiv_messung::FinishCode::Completed) {
        session_->Suspend();
        return;
    }
    session_->Discard(code);
    released_ = true;
}

void WindowMeasurement::Release() {
    if (released_) return;
    released_ = true;
    if (!ended_) {
        // Given up while it runs: cancelled.
        session_->Discard(t_kiv_messung::FinishCode::Cancelled);
        return;
    }
    if (!process_.Query(t_kiv_messung::QueryCode::Active))
        MeasurementSession::DiscardInterrupted(session_->JournalPath());
}

WindowMeasurement::Started StartNewMeasurement(QWidget* parent, t_kiv_messung& process,
                                               t_elcglobalobject& settings,
                                               t_protokollzusatz& additional,
                                               const t_kivvorlage& measurementTemplate,
                                               t_kivdaten& record, const std::string& journalPath,
                                               const std::string& proposedFile,
                                               std::unique_ptr<WindowMeasurement>& measurement) {
    // Its readings would be overwritten by the new journal.
    if (MeasurementSession::InterruptedWaiting(journalPath)) {
        ShowError(kWaitingText);
        return WindowMeasurement::Started::InterruptedWaiting;
    }
    auto started = std::make_unique<WindowMeasurement>(process, record, journalPath);
    MeasurementSession::Start start;
    start.outFile = proposedFile;
    start.templateName = measurementTemplate.name;
    start.additional = additional.ForNewMeasurement();
    // The remembered order and first surface are the dialog's to offer and to set.
    start.firstSurface = T_kiv_messoptionsdialog::LastFirstSurface();
    start.descending =
        T_kiv_messoptionsdialog::LastSurfaceOrder() == T_kiv_messoptionsdialog::Descending;
    started->Session().PrepareNew(measurementTemplate, start);

    T_kiv_messoptionsdialog dialog(record, additional, process, settings, parent);
    int result = 0;
    {
        ModalDialogScope modal;
        result = dialog.exec();
    }
    if (result != T_kiv_messoptionsdialog::ResultOk) return WindowMeasurement::Started::Cancelled;
    if (!process.Prepare(&record)) return WindowMeasurement::Started::NothingToMeasure;
    const MeasurementSession::Opened open = started->Session().Open();
    if (!opened(open, journalPath, started->Session())) return startedOf(open);
    measurement = std::move(started);
    return WindowMeasurement::Started::Ok;
}

ResumeOffer OfferInterruptedMeasurement(t_kiv_messung& process, t_elcglobalobject& settings,
                                        const std::string& journalPath, t_foldermemory* folders,
                                        const std::function<t_kivdaten*()>& newRecord) {
    ResumeOffer offer;
    if (!MeasurementSession::InterruptedWaiting(journalPath)) return offer;
    offer.choice = ResumeOffer::Choice::Kept;
    const std::optional<MeasurementJournal::Contents> interrupted =
        MeasurementSession::ReadInterrupted(journalPath);
    if (!interrupted) {
        ShowNumberedError(MessageText::ReadFileError,
                          FormatText(MessageText::ReadFileError, journalPath));
        return offer;
    }
    const MeasurementJournal::Header& h = interrupted->header;
    const int taken = static_cast<int>(interrupted->readings.size());
    const std::string question =
        FormatText(kOfferText, h.templateName, h.name, h.date, h.time, taken,
                   MeasurementSession::InterruptedSteps(*interrupted), lastWritten(journalPath));
    switch (AskNumbered(kOfferText, question, mbYes | mbNo | mbAbort | mbCancel, mrYes)) {
    case mrYes: {
        t_kivdaten* record = newRecord ? newRecord() : nullptr;
        if (!record) return offer;
        auto continued = std::make_unique<WindowMeasurement>(process, *record, journalPath);
        if (!continued->Continue(*interrupted, settings)) {
            opened(MeasurementSession::Opened::JournalNotWritten, journalPath,
                   continued->Session());
            return offer;
        }
        if (!process.Prepare(record)) return offer;
        if (!opened(continued->Session().Open(), journalPath, continued->Session())) return offer;
        offer.choice = ResumeOffer::Choice::Continued;
        offer.measurement = std::move(continued);
        return offer;
    }
    case mrNo:
        if (saveTaken(*interrupted, journalPath, folders, offer.savedFile))
            offer.choice = ResumeOffer::Choice::Saved;
        return offer;
    case mrAbort:
        if (AskNumbered(kDiscardQuestion, FormatText(kDiscardQuestion, taken), mbYes | mbNo,
                        mrNo) == mrYes &&
            MeasurementSession::DiscardInterrupted(journalPath))
            offer.choice = ResumeOffer::Choice::Discarded;
        return offer;
    default:
        return offer;
    }
}
