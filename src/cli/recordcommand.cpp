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
#include "settings/reginifile.h"
#include "settings/valuetext.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace {

constexpr char kUsage[] =
    "usage: kiv record FILE.ASC [--template T.PVL] [--decimal-comma|--decimal-point]\n";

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
        out << platform::qt::toLocal(std::string(line)) << "\n";
    }
}

} // namespace

bool FillRecordText(t_kivdaten& record, const t_elcglobalobject& settings,
                    const std::string& templatePath, char separator,
                    std::vector<std::string>& lines, std::ostream& err) {
    lines.clear();
    if (!templatePath.empty()) {
        if (!ReadRecordTemplate(templatePath, lines)) {
            err << FormatText(MessageText::ReadFileError, templatePath) << "\n";
            return false;
        }
    } else {
        const std::string stored(TrimBlanks(record.recordTemplateFile));
        if (!FindRecordTemplate(stored, settings.recordTemplateFolder.Text(), lines)) {
            err << FormatText(MessageText::ReadFileError, stored) << "\n";
            return false;
        }
    }

    // Reading only: a missing titles file keeps the default titles and is not created here.
    t_protokollzusatz additional;
    std::error_code ec;
    if (std::filesystem::exists(ProgramFile("DAT"), ec)) additional.ReadTitles(ProgramFile("DAT"));

    t_kivprotocolentrylist entries(record, additional, record.RecordLayout1());
    for (const FormulaError& e : entries.repl_template(lines, &record, 0, separator)) {
        err << "kiv record: " << ReplaceAll(ReplaceAll(e.Message(), "\r\n", " "), "\n", " ")
            << "\n";
    }
    return true;
}

int RunRecord(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (!parse(arguments, o)) {
        err << kUsage;
        return kExitUsage;
    }
    const std::unique_ptr<t_elcglobalobject> settings = NewGlobalSettings(ProgramFolder());
    settings->LoadWithEvents(StoreKind::Default, "", 0);

    t_kivdaten record(RecordDefaultsOf(*settings));
    if (const int code = LoadMeasurementFile(o.path, record, err); code != kExitOk) return code;

    std::vector<std::string> lines;
    const char separator = o.separator.value_or(settings->recordDecimalChar == ',' ? ',' : '.');
    if (!FillRecordText(record, *settings, o.templatePath, separator, lines, err))
        return kExitInputRefused;
    printRecord(lines, out);
    return kExitOk;
}
