#include "cli/recordcommand.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/textutil.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "data/kivdaten.h"
#include "platform/qt/textcodec.h"
#include "records/kivprotocolentrylist.h"
#include "records/protokollzusatz.h"
#include "records/recorddefaults.h"
#include "records/recordtemplate.h"
#include "settings/elcglobalobject.h"
#include "settings/valuetext.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace {

constexpr char kUsage[] =
    "usage: kiv record FILE.ASC [--template T.PVL] [--decimal-comma|--decimal-point]\n";
constexpr int kReadFailedText = 7990;

struct Options {
    std::string path;
    std::string templatePath;
    std::optional<char> separator;
};

bool parse(const std::vector<std::string>& arguments, Options& o) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--template" || a == "--home") {
            if (i + 1 >= arguments.size()) return false;
            ++i;
            if (a == "--template") o.templatePath = arguments[i];
        } else if (a == "--decimal-comma" || a == "--decimal-point") {
            const char separator = a == "--decimal-comma" ? ',' : '.';
            if (o.separator && *o.separator != separator) return false;
            o.separator = separator;
        } else if (!a.empty() && a[0] != '-' && o.path.empty()) {
            o.path = a;
        } else {
            return false;
        }
    }
    return !o.path.empty();
}

// The file name without its folder. Measurements written by earlier installations name their
// template with a Windows path ("C:\KIV\STANDARD.PVL"), whose backslashes are no folder
// separators here.
std::string bareFileName(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool sameNameIgnoringCase(std::string_view path, std::string_view name) {
    return CompareIgnoringCase(bareFileName(path), name) == 0;
}

// The template file a record names, looked for where the document window looks: as written
// (a bare name in the record-template folder), then under its bare name in that folder and
// in the program folder.
std::vector<std::string> templateCandidates(const std::string& stored,
                                            const t_elcglobalobject& settings) {
    namespace fs = std::filesystem;
    std::string folder = settings.recordTemplateFolder.Text();
    if (folder.empty()) folder = ProgramFolder();
    const std::string name = bareFileName(stored);
    std::vector<std::string> candidates;
    std::error_code ec;
    if (name.size() == stored.size() && !fs::exists(stored, ec))
        candidates.push_back((fs::path(folder) / name).string());
    else
        candidates.push_back(stored);
    candidates.push_back((fs::path(folder) / name).string());
    candidates.push_back((fs::path(ProgramFolder()) / name).string());
    return candidates;
}

// The record text for a terminal: the program's single-byte text in the local encoding, line
// ends trimmed of the blanks that fixed-width fields leave, and no blank lines at the end.
void printRecord(const std::vector<std::string>& lines, std::ostream& out) {
    size_t used = lines.size();
    while (used > 0 && TrimBlanks(lines[used - 1]).empty())
        --used;
    for (size_t k = 0; k < used; ++k) {
        std::string_view line = lines[k];
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        out << platform::qt::toQString(std::string(line)).toLocal8Bit().toStdString() << "\n";
    }
}

} // namespace

int RunRecord(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (!parse(arguments, o)) {
        err << kUsage;
        return kExitUsage;
    }
    const std::unique_ptr<t_elcglobalobject> settings = NewGlobalSettings(ProgramFolder());
    settings->LoadWithEvents(0, "", 0);

    t_kivdaten record(RecordDefaultsOf(*settings));
    if (const int code = LoadMeasurementFile(o.path, record, err); code != kExitOk) return code;
    const std::filesystem::path asc = std::filesystem::absolute(o.path);
    record.fileName = asc.filename().string();
    record.folder = asc.parent_path().string();

    std::vector<std::string> lines;
    if (!o.templatePath.empty()) {
        if (!ReadRecordTemplate(o.templatePath, lines)) {
            err << FormatText(kReadFailedText, o.templatePath) << "\n";
            return kExitInputRefused;
        }
    } else {
        const std::string stored(TrimBlanks(record.recordTemplateFile));
        bool found = false;
        if (!stored.empty()) {
            for (const std::string& candidate : templateCandidates(stored, *settings))
                if ((found = ReadRecordTemplate(candidate, lines))) break;
        }
        // The shipped template stands in where the first start of the windows would have put
        // it, and for measurements that name no template at all.
        if (!found &&
            (stored.empty() || sameNameIgnoringCase(stored, kStandardRecordTemplateName))) {
            lines = SplitTemplateLines(StandardRecordTemplate());
            found = true;
        }
        if (!found) {
            err << FormatText(kReadFailedText, stored) << "\n";
            return kExitInputRefused;
        }
    }

    // Reading only: a missing titles file keeps the default titles and is not created here.
    t_protokollzusatz additional;
    std::error_code ec;
    if (std::filesystem::exists(ProgramFile("DAT"), ec)) additional.ReadTitles(ProgramFile("DAT"));

    t_kivprotocolentrylist entries(record, additional, record.RecordLayout1());
    const char separator = o.separator.value_or(settings->recordDecimalChar == ',' ? ',' : '.');
    for (const FormulaError& e : entries.repl_template(lines, &record, 0, separator)) {
        err << "kiv record: " << ReplaceAll(ReplaceAll(e.Message(), "\r\n", " "), "\n", " ")
            << "\n";
    }
    printRecord(lines, out);
    return kExitOk;
}
