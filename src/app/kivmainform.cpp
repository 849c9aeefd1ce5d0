#include "app/kivmainform.h"

#include "acquisition/elcomat.h"
#include "acquisition/kivmessung.h"
#include "acquisition/measurementsession.h"
#include "acquisition/messsensor.h"
#include "app/documentation.h"
#include "app/documents/filedialogs.h"
#include "app/documents/kivdocument.h"
#include "app/documents/kivfilecontrol.h"
#include "app/documents/kivfilewindow.h"
#include "app/documents/menuhistory.h"
#include "app/documents/nuvfilewindow.h"
#include "app/documents/protocolfilewindow.h"
#include "app/measurement/closuredialog.h"
#include "app/measurement/messwertstatusform.h"
#include "app/measurement/resumeoffer.h"
#include "app/settings/parameterdialog.h"
#include "app/settings/sensorform.h"
#include "app/shell/logform.h"
#include "app/shell/welcomeform.h"
#include "app/templates/vldialog.h"
#include "base/datetime.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/shellcommand.h"
#include "controls/printservice.h"
#include "data/filehistory.h"
#include "data/kivdaten.h"
#include "data/nuvfilecontrol.h"
#include "platform/qt/mnemonic.h"
#include "platform/qt/termination.h"
#include "platform/qt/textcodec.h"
#include "records/printparam.h"
#include "records/protokollzusatz.h"
#include "records/recordtemplate.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>

using platform::qt::toQString;

namespace {
constexpr char kApplicationSection[] = "Application";
constexpr int kSmallScreenText = 125;
constexpr int kMinimumScreenWidth = 800, kMinimumScreenHeight = 600;

// How often the termination looks whether every open dialog has returned.
constexpr int kTerminationSweepMs = 50;
// How often handed files look whether the question that holds them up was answered.
constexpr int kHandedRetryMs = 250;

constexpr char kBackgroundKey[] = "Bk-Bitmap";
constexpr size_t kBackgroundNameLength = 255;
// The notification a document's window gets when its document becomes the active one.
constexpr unsigned kDocumentActivated = 16;
constexpr int kNoSensorText = 224;
constexpr int kQuitDuringMeasurementText = 8220;
constexpr int kNoTemplateText = 8222;

// The menu text of the template command: what the operator may do with templates, with its
// mnemonic and the mark of a command that opens a dialog.
QString templateCommandText(bool mayEdit) {
    return QStringLiteral("&") + toQString(LoadText(168, mayEdit ? 1 : 3)) + QStringLiteral("...");
}

// A tool button's tip: the command without its menu marks, and its key.
QString commandTip(const QAction* action, const char* key) {
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("..."))) text.chop(3);
    return text + QStringLiteral(" (") + QString::fromLatin1(key) + QLatin1Char(')');
}

// The client area: the program's colour, and the operator's picture tiled over it from the
// top-left corner.
class ClientArea : public QWidget {
public:
    ClientArea(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (picture_.isNull())
            painter.fillRect(rect(), palette().color(QPalette::Window));
        else
            painter.drawTiledPixmap(rect(), picture_);
    }

private:
    const QPixmap& picture_;
};

} // namespace

T_kiv_mainform::T_kiv_mainform(t_nuvapplication& application, const ProgramArguments& commandLine,
                               QWidget* parent)
    : T_NUVMainForm(application, commandLine, parent) {
    // This program's pages: a narrow left margin for punching, none on the right; pictures
    // get a frame on the clipboard and on paper. The stored settings, read later, win.
    t_printparam& layout = PrintLayout();
    layout.SetPrintValue(t_printparam::LeftMargin, 10);
    layout.SetPrintValue(t_printparam::TopMargin, 5);
    layout.SetPrintValue(t_printparam::RightMargin, 0);
    layout.SetPrintValue(t_printparam::BottomMargin, 5);
    CopyFrameSwitch() = true;
    PrintFrameSwitch() = true;
    buildMenus();
    buildToolBar();
    buildClientArea();
    warnOfSmallScreen();
    InstallQtFileChooser();
    closeOnTermination();
    // Keys go to the measurement first, whichever of the program's windows has the focus.
    qApp->installEventFilter(this);
    connect(this, &T_NUVMainForm::startupFinished, this, &T_kiv_mainform::RunStartDialogs);
    // A session that ends asks about changed documents; a refusal keeps the session.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (manager.allowsInteraction() && !CloseAllDocuments()) manager.cancel();
        manager.release();
    });
}

T_kiv_mainform::~T_kiv_mainform() {
    qApp->removeEventFilter(this);
    statusForm_.reset();
    // The document windows go before the list their documents belong to.
    qDeleteAll(findChildren<t_nuvfilewindow*>(QString(), Qt::FindDirectChildrenOnly));
    delete ownWatch_;
}

void T_kiv_mainform::closeOnTermination() {
    platform::qt::TerminationWatch* watch = platform::qt::TerminationWatch::Instance();
    if (!watch) watch = ownWatch_ = new platform::qt::TerminationWatch();
    connect(watch, &platform::qt::TerminationWatch::requested, this, [this] {
        if (terminating_) return;
        terminating_ = true;
        auto* sweep = new QTimer(this);
        sweep->setInterval(kTerminationSweepMs);
        connect(sweep, &QTimer::timeout, this, &T_kiv_mainform::endForTermination);
        sweep->start();
        endForTermination();
    });
    // A request that came while the program was starting is taken up once it can be.
    if (platform::qt::TerminationRequested())
        QTimer::singleShot(0, watch, &platform::qt::TerminationWatch::requested);
}

void T_kiv_mainform::endForTermination() {
    // Every dialog and box is turned down (boxes answer with their cancel button); the code
    // that opened them goes on and finds that nobody is asked any more.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
    // Closing releases the objects: only once the start-up is done and every nested loop of a
    // dialog or wait has returned to the program's own.
    if (!isReady() || thread()->loopLevel() > 1) return;
    close();
}

void T_kiv_mainform::CreateDocumentList() {
    documents_ = std::make_unique<t_nuvfilelist>();
    documents_->closeWindow = [](t_nuvfilecontrol& control) {
        t_nuvfilewindow* window = t_nuvfilewindow::Of(control);
        return window && window->close();
    };
    documents_->onActiveChanged = [this](t_nuvfilecontrol*, t_nuvfilecontrol* active) {
        ActiveDocumentChanged(active);
    };
    documents_->LoadSettings(StoreKind::IniFile, kApplicationSection);
    history_ = std::make_unique<t_filehistory>(HistorySettingsFile());
    history_->Load();
    dataFolders_ = std::make_unique<t_foldermemory>();
    recentFiles_ = new t_menu_history(*history_, this);
    recentFiles_->Attach(fileMenu_, [this](const std::string& file) { OpenDocument(file); });
}

void T_kiv_mainform::BringToFront(QWidget& window) {
    if (window.isMinimized()) window.showNormal();
    window.raise();
    window.activateWindow();
}

bool T_kiv_mainform::CloseAllDocuments() {
    if (terminating_ && documents_) {
        // Nothing is written and nothing asked; a finished measurement not yet saved keeps its
        // journal, so that the next start offers it.
        finishedMeasurement_.reset();
        finishedDocument_ = nullptr;
        for (int i = 0; i < documents_->Count(); ++i)
            documents_->Item(i)->SetChanged(false);
    }
    return !documents_ || documents_->CloseAll() == 0;
}

t_nuvfilewindow* T_kiv_mainform::OpenDocument(const std::string& name) {
    if (!documents_) return nullptr;
    if (dataFolders_->defaultFolder.empty())
        dataFolders_->defaultFolder = global_ && !global_->dataFolder.Text().empty()
                                          ? global_->dataFolder.Text()
                                          : ProgramFolder();
    if (dataFolders_->folder.empty()) dataFolders_->folder = dataFolders_->defaultFolder;
    auto control = std::make_unique<t_kivfilecontrol>(global_.get(), additionalRecordData_.get(),
                                                      dataFolders_.get(), documents_.get());
    std::string chosen = name;
    if (chosen.empty()) {
        chosen = control->SuggestName({}, true);
        if (control->FileDialog(t_nuvfilecontrol::kOpenDialog, chosen) != t_nuvfilecontrol::kGoOn)
            return nullptr;
    }
    // A file has one window: two would each save over the other's changes.
    if (t_nuvfilecontrol* open = documents_->Find(chosen)) {
        t_nuvfilewindow* window = t_nuvfilewindow::Of(*open);
        documents_->SetActive(open, true);
        if (window) BringToFront(*window);
        if (recentFiles_) recentFiles_->Add(open->FileName());
        return window;
    }
    if (!control->LoadFile(chosen, t_nuvfilecontrol::kAfterOpen))
        return nullptr; // the operator was told; the empty document goes
    const std::string file = control->FileName();
    t_nuvfilewindow* window = ShowDocument(std::move(control), t_nuvfilecontrol::kAfterOpen);
    if (recentFiles_) recentFiles_->Add(file);
    return window;
}

t_nuvfilewindow* T_kiv_mainform::ShowDocument(std::unique_ptr<t_nuvfilecontrol> control, int mode) {
    if (!control || !control->HasData()) return nullptr;
    t_nuvfilecontrol& document = *control;
    if (documents_) documents_->SetActive(&document, false);
    t_nuvfilewindow* window = nullptr;
    if (dynamic_cast<t_kivfilecontrol*>(&document)) {
        window = NewMeasurementWindow(
            std::unique_ptr<t_kivfilecontrol>(static_cast<t_kivfilecontrol*>(control.release())),
            this);
    } else if (auto* kiv = dynamic_cast<t_kivdocumentcontrol*>(&document)) {
        T_nuvprotocolfilewindow2::Record record{[kiv] { return kiv->Editor(); },
                                                [kiv] { kiv->ReloadRecord(); },
                                                [kiv] { return kiv->RecordsFolder(); }};
        kiv->ReloadRecord();
        window = new T_nuvprotocolfilewindow2(std::move(control), std::move(record), this);
    } else {
        window = new t_nuvfilewindow(std::move(control), this);
    }
    document.onEvent = [this](t_nuvfilecontrol& c, unsigned flags, int) {
        DocumentEvent(c, flags);
        return 0;
    };
    if (mode == t_nuvfilecontrol::kAfterNewMeasurement) document.SetChanged(true);
    document.WindowOpened(mode);
    window->show();
    document.Notify(t_nuvfilecontrol::kKeepUnchanged, 0);
    return window;
}

bool T_kiv_mainform::SettingsDialog(int startMode) {
    if (!global_ || ModalDialogCount() > 0) return false;
    bool accepted = false;
    // The dialog may change the sensors the status window shows: it is out of the way until
    // the dialog is done.
    const bool statusShown = statusForm_ && statusForm_->isVisible();
    if (statusShown) statusForm_->hide();
    for (bool sensorsFailed = startMode == SettingsStart::SensorsFailed;; sensorsFailed = true) {
        T_kiv_parameterdialog dialog(*global_, this);
        dialog.sensorsFailed = sensorsFailed;
        // A first start proposes the usual set-up: the ELCOMAT on the first port gives X and
        // Y. It is a proposal on the page, taken only with the settings.
        if (startMode == SettingsStart::FirstStart && !sensorsFailed)
            dialog.WorkingSettings().ResetSensorConfiguration();
        // Sensors to set up, or sensors that failed: the dialog opens on their page.
        if (startMode != SettingsStart::Command || sensorsFailed)
            dialog.openingPage = T_kiv_parameterdialog::SensorPage;
        dialog.setWindowTitle(toQString(application_.Name()));
        // The page shows which port each sensor has open now, and the ELCOMAT's model.
        for (int sensor = 1; sensor <= kSensorSlots; ++sensor) {
            const t_messsensor* s = measurement_ ? measurement_->Sensor(sensor) : nullptr;
            global_->SetNotedPort(sensor, s ? s->PortNumber(0) : 0);
        }
        t_wek_elcomat* elcomat = measurement_ ? measurement_->Elcomat() : nullptr;
        const int modelBefore = elcomat ? elcomat->Model().model() : 0;
        dialog.elcomatModel = modelBefore;
        bool searched = false;
        if (elcomat)
            dialog.portSearch = [&] {
                // The search listens for the model chosen on the page; the model is stored
                // only when the operator takes the settings.
                measurement_->StoreElcomatModel(dialog.elcomatModel, false);
                const std::string name = SensorName(kElcomatSensor);
                T_wek_sensorform search(*measurement_->Elcomat(),
                                        name.empty() ? LoadText(145, 1) : name, {}, &dialog);
                searched = true;
                const int result = search.exec();
                return result > 1 ? result / 256 : 0;
            };
        ModalDialogScope modal;
        dialog.exec();
        if (!dialog.Applied()) {
            // The search left the ELCOMAT on the last port and model it tried: back to the
            // configured ones. Nothing was written.
            if (searched) {
                measurement_->StoreElcomatModel(modelBefore, false);
                measurement_->InitSensors();
            }
            break;
        }
        accepted = true;
        if (measurement_) measurement_->StoreElcomatModel(dialog.elcomatModel);
        global_->SaveWithEvents(0, "", 0);
        PrintLayout().SavePrintSettings(StoreKind::IniFile, MainSettingsFile(),
                                        PrintSettingsSection());
        if (templates_) templates_->Save(StoreKind::IniFile, 0);
        // The sensors take the new settings at once; settings they cannot work with are
        // shown again.
        if (!measurement_ || measurement_->InitSensors()) break;
        ShowError(150);
    }
    if (statusShown && measurement_ && measurement_->FirstChannel() != 0) statusForm_->show();
    if (accepted && documents_ && startMode == SettingsStart::Command)
        for (int i = 0; i < documents_->Count(); ++i)
            documents_->Item(i)->Notify(t_nuvfilecontrol::kSettingsChanged, 0);
    return accepted;
}

void T_kiv_mainform::StartSensors() {
    // What the operator is asked at the start waits until the main window is on the screen:
    // a dialog shown before it would end up behind it.
    if (!InitSensors())
        startDialog_ = StartDialog::SensorsFailed;
    else if (application_.startCount == 0)
        startDialog_ = StartDialog::Welcome;
    else
        startDialog_ = StartDialog::None;
}

void T_kiv_mainform::RunStartDialogs() {
    // A termination that came during start-up asks nothing and opens nothing.
    if (terminating_ || platform::qt::TerminationRequested()) return;
    // Scripts and tests of the whole program run without an operator: they get the messages
    // on stderr, but no modal dialog waits for them.
    const bool unattended = qEnvironmentVariableIsSet("KIV_UNATTENDED");
    switch (startDialog_) {
    case StartDialog::SensorsFailed:
        ShowError(t_kiv_messung::kInitFailedMessage);
        if (unattended) break;
        // Out of the start-up's signal, so that everything waiting for the start sees it.
        QTimer::singleShot(0, this, [this] {
            if (SettingsDialog(SettingsStart::SensorsFailed) && measurement_)
                measurement_->AssignChannels();
            OpenStartDocuments();
        });
        return;
    case StartDialog::Welcome: {
        // The greeting does not hold up the event loop, but it is modal: nothing else can be
        // clicked (and nothing hides it) until it is answered.
        auto* welcome = new T_kiv_welcomeform(application_.Name(), this);
        welcome->setAttribute(Qt::WA_DeleteOnClose);
        welcome->setWindowModality(Qt::ApplicationModal);
        auto modal = std::make_shared<ModalDialogScope>();
        connect(welcome, &QDialog::finished, this, [this, modal](int choice) mutable {
            modal.reset();
            if (choice == T_kiv_welcomeform::ConfigureSensors &&
                SettingsDialog(SettingsStart::FirstStart) && measurement_)
                measurement_->AssignChannels();
            UpdateCommands();
            OpenStartDocuments();
        });
        welcome->show();
        BringToFront(*welcome);
        return;
    }
    case StartDialog::None:
        break;
    }
    OpenStartDocuments();
}

void T_kiv_mainform::OpenStartDocuments() {
    if (terminating_ || platform::qt::TerminationRequested()) return;
    OfferResume();
    for (const std::string& file : commandLine_.documents)
        OpenDocument(file);
    startDocumentsOpened_ = true;
}

void T_kiv_mainform::TakeHandedDocuments(const QStringList& absolutePaths) {
    for (const QString& path : absolutePaths)
        handed_.push_back(QFile::encodeName(path).toStdString());
    handedRaised_ = false;
    if (!handedTimer_) {
        handedTimer_ = new QTimer(this);
        handedTimer_->setSingleShot(true);
        connect(handedTimer_, &QTimer::timeout, this, &T_kiv_mainform::OpenHandedDocuments);
    }
    // Out of the socket's signal: opening may ask the operator something.
    handedTimer_->start(0);
}

void T_kiv_mainform::OpenHandedDocuments() {
    if (terminating_ || platform::qt::TerminationRequested()) return;
    // A question on the screen is answered first (it comes to the front so that the operator
    // sees why nothing opens yet); the start-up opens its own files before these.
    if (QWidget* modal = QApplication::activeModalWidget(); modal || !startDocumentsOpened_) {
        if (!handedRaised_) BringToFront(modal ? *modal : static_cast<QWidget&>(*this));
        handedRaised_ = true;
        handedTimer_->start(kHandedRetryMs);
        return;
    }
    std::vector<std::string> files;
    files.swap(handed_);
    t_nuvfilewindow* shown = nullptr;
    for (const std::string& file : files)
        if (t_nuvfilewindow* window = OpenDocument(file)) shown = window;
    if (!shown && documents_ && documents_->Active())
        shown = t_nuvfilewindow::Of(*documents_->Active());
    BringToFront(*this);
    if (shown) BringToFront(*shown);
}

void T_kiv_mainform::warnOfSmallScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QSize size = screen->size();
    if (size.width() >= kMinimumScreenWidth && size.height() >= kMinimumScreenHeight) return;
    const std::string needed = FormatString("%d x %d", {kMinimumScreenWidth, kMinimumScreenHeight});
    ShowWarning(0, FormatText(kSmallScreenText, needed, application_.Name(), needed));
}

void T_kiv_mainform::SetupPrinter() {
    ModalDialogScope modal;
    ChoosePrinter(this);
}

void T_kiv_mainform::DocumentEvent(t_nuvfilecontrol& control, unsigned flags) {
    // The finished measurement is in its file now: its journal has done its work.
    if ((flags & t_nuvfilecontrol::kNameChanged) && &control == finishedDocument_ &&
        !control.IsUnnamed() && !control.IsChanged())
        ReleaseFinishedJournal();
    if ((flags & t_nuvfilecontrol::kNameChanged) && !control.IsUnnamed() && recentFiles_)
        recentFiles_->Add(control.FileName());
    else
        UpdateCommands();
}

void T_kiv_mainform::ActiveDocumentChanged(t_nuvfilecontrol* active) {
    if (active && active->View()) active->View()->UpdateView(kDocumentActivated);
    UpdateCommands();
}

bool T_kiv_mainform::mayEditTemplates(int level) const {
    // Standard mode may only look at the templates, unless the settings allow more.
    return level == ServiceLevel::Service ||
           (global_ && global_->Flag2(GlobalFlag2::MayEditTemplates));
}

void T_kiv_mainform::SetServiceLevel(int level) {
    const bool mayEdit = mayEditTemplates(level);
    if (editTemplates_) {
        editTemplates_->setText(templateCommandText(mayEdit));
        editTemplates_->setToolTip(commandTip(editTemplates_, "F4"));
    }
    T_NUVMainForm::SetServiceLevel(level);
}

void T_kiv_mainform::loadBackground() {
    std::string name = t_reginifile(StoreKind::Default, kApplicationSection, MainSettingsFile())
                           .ReadText(kBackgroundKey);
    if (name.size() > kBackgroundNameLength) name.resize(kBackgroundNameLength);
    background_ = QPixmap();
    if (name.empty()) return;
    // A picture that is missing or cannot be read leaves the area plain, without a word: it
    // is decoration.
    QImageReader reader(toQString(name));
    const QImage picture = reader.read();
    if (!picture.isNull()) background_ = QPixmap::fromImage(picture);
    if (centralWidget()) centralWidget()->update();
}

void T_kiv_mainform::CreateGlobalObjects() {
    global_ = NewGlobalSettings(ProgramFolder());
    additionalRecordData_ = std::make_unique<t_protokollzusatz>();
    additionalRecordData_->ReadTitles(ProgramFile("DAT"));
}

void T_kiv_mainform::LoadSettings() {
    T_NUVMainForm::LoadSettings();
    loadBackground();
    if (global_) global_->LoadWithEvents(StoreKind::Default, "", 0);
    if (additionalRecordData_) additionalRecordData_->ReadData(additionalRecordData_->fileName);
    // A new installation records with the template it ships; an operator's own choice of
    // default template, or edits to the shipped one, are left alone.
    if (global_ && (application_.startCount == 0 || global_->defaultRecordTemplate.empty())) {
        const bool installed = InstallStandardRecordTemplate(ProgramFolder());
        if (installed && global_->defaultRecordTemplate.empty())
            global_->defaultRecordTemplate = ProgramFolder() + kStandardRecordTemplateName;
    }
}

void T_kiv_mainform::SaveSettings() {
    if (documents_) documents_->SaveSettings(StoreKind::IniFile, kApplicationSection);
    if (global_) global_->SaveWithEvents(StoreKind::Default, "", 0);
    T_NUVMainForm::SaveSettings(); // tidies the files last
}

int T_kiv_mainform::ShellCommand(const void* sender, int command, int argument, std::string* text) {
    switch (command) {
    case scServiceLevel:
        // Bit 19 of "Global-Flags2" grants the service-mode functions of documents.
        if (argument == ServiceLevelQuery::ForDocuments &&
            serviceLevel() == ServiceLevel::Standard && global_ &&
            global_->Flag2(GlobalFlag2::MayEditRecord))
            return ServiceLevel::Service;
        return serviceLevel();
    case scWriteSettingsAndUpdate:
        if (global_) global_->SaveWithEvents(StoreKind::Default, "", argument);
        return 0;
    case scMeasurementEnded:
        // The process is still inside the key or reading that finished it: the record goes
        // to its window once that is done.
        QTimer::singleShot(0, this, [this, argument] { MeasurementFinished(argument); });
        return 0;
    default:
        return T_NUVMainForm::ShellCommand(sender, command, argument, text);
    }
}

void T_kiv_mainform::LoadTemplatesAndPolygons() {
    polygons_ = std::make_unique<t_kivpolygonliste>(ProgramFile("POL"));
    templates_ = std::make_unique<t_kivvorlagenliste>(ProgramFile("MVL"));
    loadOrCreate(*polygons_, 2);
    loadOrCreate(*templates_, 3);
    templates_->ResolvePolygons(*polygons_);
    InstallTemplateEditor(this, *polygons_, *templates_, [this] {
        TemplateEditorSetup setup;
        const std::string folder = global_ && !global_->recordTemplateFolder.Text().empty()
                                       ? global_->recordTemplateFolder.Text()
                                       : ProgramFolder();
        setup.folders = {folder};
        setup.alias = t_aliasstring(ProgramFolder(), "[PROGRAMM]", false);
        // The running measurement's template and its polygon stay as they are.
        setup.runningTemplate = [this]() -> const t_kivvorlage* {
            const t_kivdaten* record = pending_ ? pending_->Record() : nullptr;
            return record ? &record->Template() : nullptr;
        };
        return setup;
    });
}

void T_kiv_mainform::loadOrCreate(t_itemlist& list, int fileKindItem) {
    std::error_code ec;
    if (std::filesystem::exists(list.FileName(), ec)) {
        list.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        return;
    }
    // The name as the file will have it: on this file system case tells names apart.
    const std::string shown = std::filesystem::path(list.FileName()).filename().string();
    ShowWarning(0, FormatString(LoadText(138, 1), {LoadText(138, fileKindItem), shown}));
    list.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
}

void T_kiv_mainform::CreateMeasurement() {
    measurement_ = std::make_unique<t_kiv_messung>(*global_);
}

bool T_kiv_mainform::InitSensors() {
    return measurement_ && measurement_->InitSensors();
}

void T_kiv_mainform::ReleaseObjects() {
    // The measurements and the status window work on the process: they go first.
    running_.reset();
    pending_.reset();
    finishedMeasurement_.reset();
    finishedDocument_ = nullptr;
    statusForm_.reset(); // it detaches itself from the process
    measurement_.reset();
    templates_.reset();
    polygons_.reset();
}

QAction* T_kiv_mainform::command(const char* name, const QString& caption, int tag, bool available,
                                 const QKeySequence& key) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) action->setShortcut(key);
    action->setEnabled(false); // until the start-up is complete
    return registerCommand(action, tag, available);
}

void T_kiv_mainform::buildMenus() {
    // Commands whose windows are not part of the program yet stay disabled.
    // Each command keeps its F-key and answers the desktop's standard shortcut as well; "..."
    // marks the commands that open a dialog.
    open_ = command("CMDateiOpen", QStringLiteral("&Open..."), TagAlways, true, Qt::Key_F2);
    open_->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence::Open});
    connect(open_, &QAction::triggered, this, [this] { OpenDocument(); });
    closeAll_ = command("CMDateiCloseAll", QStringLiteral("Close &all"), TagAlways, true);
    connect(closeAll_, &QAction::triggered, this, [this] { CloseAllDocuments(); });
    printSetup_ =
        command("CMDateiPrintSetup", QStringLiteral("Setup &printer..."), TagAlways, true);
    connect(printSetup_, &QAction::triggered, this, &T_kiv_mainform::SetupPrinter);
    exit_ = command("CMDateiExit", QStringLiteral("E&xit"), TagAlways, true, QKeySequence::Quit);
    // Ctrl+Q is the quit key of every desktop, whatever the platform's theme says.
    exit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit_, &QAction::triggered, this, &QWidget::close);

    QMenu* file = menuBar()->addMenu(toQString(CommonWord(CommonWordCode::File, "&")));
    fileMenu_ = file;
    file->setObjectName(QStringLiteral("CMDatei"));
    connect(file, &QMenu::aboutToShow, this,
            [this] { closeAll_->setEnabled(isReady() && documents_ && documents_->Count() > 0); });
    file->addAction(open_);
    file->addSeparator();
    file->addAction(closeAll_);
    file->addSeparator();
    file->addAction(printSetup_);
    file->addSeparator();
    file->addAction(exit_);

    newMeasurement_ =
        command("CMMessen1", QStringLiteral("&New measurement..."), TagAlways, true, Qt::Key_F5);
    connect(newMeasurement_, &QAction::triggered, this, &T_kiv_mainform::NewMeasurement);
    editTemplates_ =
        command("CMMessenVLEdit", templateCommandText(false), TagAlways, true, Qt::Key_F4);
    connect(editTemplates_, &QAction::triggered, this, [this] {
        if (!templates_ || ModalDialogCount() > 0) return;
        templates_->RequestEditor(mayEditTemplates(serviceLevel()) ? T_kiv_vldialog::EditMode
                                                                   : T_kiv_vldialog::ShowMode,
                                  8);
        UpdateCommands();
    });
    // Available once the start-up has made the status window.
    statusWindow_ = command("CMMessenShowWindow", QStringLiteral("Show measurement status &window"),
                            TagAlways, false, Qt::Key_F3);
    connect(statusWindow_, &QAction::triggered, this, [this] {
        if (statusForm_) statusForm_->setVisible(!statusForm_->isVisible());
    });
    QMenu* measure = menuBar()->addMenu(QStringLiteral("&Measurement"));
    measure->setObjectName(QStringLiteral("CMMessen"));
    measure->addAction(newMeasurement_);
    measure->addSeparator();
    measure->addAction(editTemplates_);
    measure->addAction(statusWindow_);
    QAction* closure = command("CMMessenClosure", QStringLiteral("&Closure of several set-ups..."),
                               TagAlways, true);
    connect(closure, &QAction::triggered, this, [this] {
        if (!polygons_ || ModalDialogCount() > 0) return;
        T_kiv_closuredialog::Run(this, *polygons_, serviceLevel() != ServiceLevel::Standard,
                                 dataFolders_ ? dataFolders_->folder : std::string());
    });
    measure->addSeparator();
    measure->addAction(closure);

    settings_ = command("CMOptions1", toQString(CommonWord(CommonWordCode::Settings, "&", "...")),
                        TagServiceMode, true, Qt::Key_F9);
    connect(settings_, &QAction::triggered, this,
            [this] { SettingsDialog(SettingsStart::Command); });
    serviceStart_ = command("CMOptionServiceStart", QStringLiteral("Start service &mode..."),
                            TagStandardMode, true);
    connect(serviceStart_, &QAction::triggered, this, &T_NUVMainForm::StartServiceMode);
    serviceStop_ =
        command("CMOptionServiceStop", QStringLiteral("&Leave service mode"), TagServiceMode, true);
    connect(serviceStop_, &QAction::triggered, this, &T_NUVMainForm::LeaveServiceMode);
    servicePassword_ =
        command("CMOptionServicePasswort", QStringLiteral("&Change the service mode password..."),
                TagServiceMode, true);
    connect(servicePassword_, &QAction::triggered, this, &T_NUVMainForm::ChangeServicePassword);
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("CMOptions"));
    options->addAction(settings_);
    options->addSeparator();
    options->addAction(serviceStart_);
    options->addAction(serviceStop_);
    options->addAction(servicePassword_);

    documentation_ = command("CMHilfeDoku", QStringLiteral("&Documentation"), TagAlways, true);
    connect(documentation_, &QAction::triggered, this, [] { OpenDocumentation(); });
    info_ = command("CMHilfeInfo", QStringLiteral("&Info..."), TagAlways, true);
    connect(info_, &QAction::triggered, this, [this] { SendShellCommand(this, scInfoDialog, 2); });
    QMenu* help = menuBar()->addMenu(toQString(CommonWord(CommonWordCode::Help, "&")));
    help->setObjectName(QStringLiteral("CMHilfe"));
    help->addAction(documentation_);
    help->addAction(info_);
    // The log window is for diagnosis; its item stays hidden in this program (and command 100
    // leaves the log empty while it is).
    QAction* log = command("CMHilfeLog", QStringLiteral("LogFile"), TagAlways, true);
    log->setVisible(false);
    connect(log, &QAction::triggered, this, [this] {
        logWindow().SetLines(logLines());
        logWindow().show();
    });
    help->addAction(log);
    platform::qt::AddMnemonics(*menuBar());
}

void T_kiv_mainform::addToolButton(QAction* action, const char* name, ToolIcon icon) {
    action->setIcon(ToolBarIcon(icon));
    toolBar_->addAction(action);
    if (QWidget* button = toolBar_->widgetForAction(action))
        button->setObjectName(QString::fromLatin1(name));
}

void T_kiv_mainform::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("ToolBar"));
    toolBar_->setObjectName(QStringLiteral("ToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolButton(open_, "TBOpen", ToolIcon::Open);
    toolBar_->addSeparator();
    addToolButton(newMeasurement_, "TBMessen1", ToolIcon::NewMeasurement);
    addToolButton(editTemplates_, "TBMessenVLEdit", ToolIcon::Templates);
    addToolButton(statusWindow_, "TBMessenShowWindow", ToolIcon::StatusWindow);
    toolBar_->addSeparator();
    addToolButton(settings_, "TBOptions1", ToolIcon::Settings);
    toolBar_->addSeparator();
    addToolButton(exit_, "TBExit", ToolIcon::Exit);
    open_->setToolTip(QStringLiteral("Open file (F2, Ctrl+O)"));
    newMeasurement_->setToolTip(QStringLiteral("New measurement (F5)"));
    editTemplates_->setToolTip(commandTip(editTemplates_, "F4"));
    statusWindow_->setToolTip(commandTip(statusWindow_, "F3"));
    settings_->setToolTip(commandTip(settings_, "F9"));
    exit_->setToolTip(QStringLiteral("Exit (Ctrl+Q)"));
}

void T_kiv_mainform::buildClientArea() {
    auto* client = new ClientArea(background_, this);
    client->setObjectName(QStringLiteral("ClientBox2"));
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, QColor(0x5a, 0x6b, 0x7d));
    pal.setColor(QPalette::WindowText, QColor(0xe8, 0xee, 0xf4));
    client->setPalette(pal);

    auto* layout = new QVBoxLayout(client);
    layout->addStretch(3);
    auto* title = new QLabel(toQString(application_.Name()), client);
    QFont big = title->font();
    big.setPointSize(28);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto* subtitle = new QLabel(QStringLiteral("Positioning accuracy of rotary tables\nVersion %1")
                                    .arg(toQString(application_.Version())),
                                client);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch(4);
    setCentralWidget(client);
}

bool T_kiv_mainform::MeasurementRunning() const {
    return pending_ != nullptr ||
           (measurement_ && measurement_->Query(t_kiv_messung::QueryCode::Active));
}

const t_kivvorlage* T_kiv_mainform::ChooseTemplate() {
    if (templates_->Count() == 0) {
        ShowError(0, LoadText(kNoTemplateText));
        return nullptr;
    }
    return SelectMeasurementTemplate(*templates_);
}

bool T_kiv_mainform::ChannelsReady(const t_kivvorlage& measurementTemplate) {
    static constexpr std::pair<int, const char*> channels[] = {{t_kivvorlage::LogX, "X"},
                                                               {t_kivvorlage::LogY, "Y"}};
    for (int i = 0; i < 2; ++i) {
        const auto& [flag, letter] = channels[i];
        if (!measurementTemplate.HasFlag(flag) ||
            measurement_->ChannelQuery(i + 1, t_kiv_messung::ChannelKind::Assigned))
            continue;
        ShowError(0, FormatText(kNoSensorText, std::string(letter), std::string(letter)));
        return false;
    }
    return true;
}

void T_kiv_mainform::NewMeasurement() {
    if (!isReady() || !measurement_ || !templates_ || MeasurementRunning() ||
        ModalDialogCount() > 0)
        return;
    // The journal of our last measurement may still guard its unsaved document; the new one
    // takes its place.
    if (finishedMeasurement_) ReleaseFinishedJournal();
    const t_kivvorlage* chosen = ChooseTemplate();
    if (!chosen || !ChannelsReady(*chosen)) return;

    auto control = std::make_unique<t_kivfilecontrol>(global_.get(), additionalRecordData_.get(),
                                                      dataFolders_.get(), documents_.get());
    control->SetData(control->CreateData());
    t_kivdaten* record = control->Record();
    if (!record) return;
    // Where `kiv measure --resume` writes the measurement should the program die before the
    // operator saves it, and the name the first save proposes.
    const std::string proposed = ProposedMeasurementFile();
    control->proposedName = proposed;
    measurement_->SetUnattended(false);
    if (StartNewMeasurement(this, *measurement_, *global_, *additionalRecordData_, *chosen, *record,
                            ProgramFile("JRN"), proposed,
                            running_) != WindowMeasurement::Started::Ok)
        return; // the operator cancelled, or was told why not
    pending_ = std::move(control);
}

std::string T_kiv_mainform::ProposedMeasurementFile() const {
    const std::string folder = global_ && !global_->dataFolder.Text().empty()
                                   ? global_->dataFolder.Text()
                                   : ProgramFolder();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return (std::filesystem::path(folder) / ("KIV-" + stamp.toStdString() + ".ASC")).string();
}

void T_kiv_mainform::OfferResume() {
    if (!measurement_ || !global_) return;
    std::unique_ptr<t_kivfilecontrol> control;
    ResumeOffer offer = OfferInterruptedMeasurement(
        *measurement_, *global_, ProgramFile("JRN"), dataFolders_.get(), [&]() -> t_kivdaten* {
            control = std::make_unique<t_kivfilecontrol>(global_.get(), additionalRecordData_.get(),
                                                         dataFolders_.get(), documents_.get());
            control->SetData(control->CreateData());
            return control->Record();
        });
    if (offer.choice == ResumeOffer::Choice::Continued && control && offer.measurement) {
        pending_ = std::move(control);
        running_ = std::move(offer.measurement);
    } else if (offer.choice == ResumeOffer::Choice::Saved) {
        OpenDocument(offer.savedFile);
    }
}

void T_kiv_mainform::MeasurementFinished(int code) {
    if (!pending_ || !running_) return;
    std::unique_ptr<t_kivfilecontrol> control = std::move(pending_);
    std::unique_ptr<WindowMeasurement> running = std::move(running_);
    if (code == t_kiv_messung::FinishCode::Completed) {
        if (t_kivdaten* record = control->Record())
            record->SetTime(t_kivdaten::TimeKind::End, NowDateTime());
        // A continued measurement gets its name now.
        if (control->proposedName.empty()) control->proposedName = ProposedMeasurementFile();
        running->Ended(code); // the journal stays until the document is saved or closed
        measurement_->End(code);
        finishedMeasurement_ = std::move(running);
        finishedDocument_ = control.get();
        auto closed = control->onClosed;
        control->onClosed = [this, closed](t_nuvfilecontrol& c) {
            if (&c == finishedDocument_) ReleaseFinishedJournal();
            if (closed) closed(c);
        };
        ShowDocument(std::move(control), t_nuvfilecontrol::kAfterNewMeasurement);
        ShowStatus(StatusText::NoActivity);
        return;
    }
    if (keepJournal_)
        running->Session().Suspend();
    else
        running->Ended(code);
    running.reset();
    measurement_->End(code);
    ShowStatus(StatusText::NoActivity);
}

void T_kiv_mainform::ReleaseFinishedJournal() {
    std::unique_ptr<WindowMeasurement> finished = std::move(finishedMeasurement_);
    finishedDocument_ = nullptr;
    // While another measurement runs, the journal is that one's.
    if (finished && !MeasurementRunning()) finished->Release();
}

bool T_kiv_mainform::EndMeasurementForClosing() {
    if (!MeasurementRunning()) return true;
    const std::string name = application_.Name();
    // Terminated, nobody is asked: the measurement stops and keeps its journal.
    if (!terminating_ &&
        AskWarningYesNo(0, FormatText(kQuitDuringMeasurementText, name, name)) != mrYes)
        return false;
    keepJournal_ = true;
    if (measurement_->Query(t_kiv_messung::QueryCode::Running))
        measurement_->Finish(t_kiv_messung::FinishCode::Cancelled);
    MeasurementFinished(t_kiv_messung::FinishCode::Cancelled);
    keepJournal_ = false;
    return !MeasurementRunning();
}

int T_kiv_mainform::MeasurementKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return t_kiv_messung::KeyEnter;
    case Qt::Key_Escape:
        return t_kiv_messung::KeyEsc;
    case Qt::Key_Space:
        return t_kiv_messung::KeySpace;
    case Qt::Key_PageUp:
        return t_kiv_messung::KeyPgUp;
    case Qt::Key_PageDown:
        return t_kiv_messung::KeyPgDn;
    case Qt::Key_F5:
        return t_kiv_messung::KeyF5;
    case Qt::Key_F6:
        return t_kiv_messung::KeyF6;
    case Qt::Key_F8:
        return t_kiv_messung::KeyF8;
    case Qt::Key_F9:
        return t_kiv_messung::KeyF9;
    default:
        return 0;
    }
}

bool T_kiv_mainform::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !measurement_ ||
        !measurement_->Query(t_kiv_messung::QueryCode::Active))
        return T_NUVMainForm::eventFilter(watched, event);
    // A dialog or question that is open answers its own keys.
    if (ModalDialogCount() > 0 || QApplication::activeModalWidget())
        return T_NUVMainForm::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = MeasurementKey(keyEvent->key());
    if (key == 0 || keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return T_NUVMainForm::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // The key is the measurement's, not a menu shortcut's.
        event->accept();
        return false;
    }
    // A key reaches the program's window first, then its focus widget and the parents of
    // that: it is offered once, at the window.
    if (!watched->isWindowType()) return false;
    // The status window takes one key at a time: a second press while the first is handled
    // (its question open) must not take a second reading.
    const bool running = measurement_->Query(t_kiv_messung::QueryCode::Running);
    if (statusForm_) {
        statusForm_->PressKey(key);
        return running;
    }
    bool handled = false;
    measurement_->HandleKey(key, handled);
    return handled;
}

void T_kiv_mainform::CreateStatusWindow() {
    if (!measurement_ || !global_) return;
    statusForm_ = std::make_unique<T_kiv_messwertstatusform>(*measurement_, *global_, this);
    statusForm_->setObjectName(QStringLiteral("MesswertStatusForm"));
    setCommandAvailable(statusWindow_, true);
}
