#include "cli/picturecommand.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/safefile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "data/kivdaten.h"
#include "records/recorddefaults.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cctype>
#include <cerrno>
#include <ostream>

bool ParsePictureSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        const int w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const int h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
        if (w < kMinimumPictureSide || h < kMinimumPictureSide || w > kMaximumPictureSide ||
            h > kMaximumPictureSide)
            return false;
        width = w;
        height = h;
        return true;
    } catch (...) {
        return false;
    }
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

std::unique_ptr<QGuiApplication> StartPaintingApplication() {
    if (QCoreApplication::instance()) return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kiv";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool ParsePictureOptions(const std::vector<std::string>& arguments, const std::string& command,
                         PictureOptions& o, std::ostream& err, const ExtraOption& extra) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (i + 1 >= arguments.size()) return false;
            const std::string& v = arguments[++i];
            if (const int taken = extra ? extra(a, v) : 0; taken != 0) {
                if (taken < 0) return false;
            } else if (a == "--home") {
            } else if (a == "--out") {
                o.out = v;
            } else if (a == "--standard") {
                o.standard = ParseStandard(v);
                if (o.standard == 0) {
                    err << command << ": unknown standard " << v << "\n";
                    return false;
                }
            } else if (a == "--view") {
                if (v.size() != 1 || v[0] < '0' || v[0] > '5') return false;
                o.view = v[0] - '0';
            } else if (a == "--size") {
                if (!ParsePictureSize(v, o.width, o.height)) {
                    err << command << ": the size is WIDTHxHEIGHT, each " << kMinimumPictureSide
                        << " to " << kMaximumPictureSide << "\n";
                    return false;
                }
            } else {
                return false;
            }
        } else if (!a.empty() && a[0] != '-' && o.path.empty()) {
            o.path = a;
        } else {
            return false;
        }
    }
    return !o.path.empty() && !o.out.empty();
}

int WritePictureFile(const std::string& path, bool painted, const QByteArray& bytes,
                     std::ostream& err) {
    errno = 0;
    if (!painted ||
        !WriteFileReplacing(
            path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        err << WriteFileErrorText(path, painted ? errno : 0) << "\n";
        return kExitOutputFailed;
    }
    return kExitOk;
}

PictureSource::PictureSource() = default;
PictureSource::~PictureSource() = default;

int LoadPictureSource(const std::string& path, int standard, std::ostream& err,
                      PictureSource& source) {
    source.application = StartPaintingApplication();
    source.settings = NewGlobalSettings(ProgramFolder());
    source.settings->LoadWithEvents(StoreKind::Default, "", 0);
    source.record = std::make_unique<t_kivdaten>(RecordDefaultsOf(*source.settings));
    return LoadMeasurementFile(path, *source.record, err, standard);
}
