#include "app/programarguments.h"

#include <algorithm>
#include <cctype>

namespace {
// Only measured-value files are documents; the values of Qt's own switches (-platform
// offscreen) are not.
bool isMeasuredValueFile(const std::string& a) {
    if (a.size() < 5) return false;
    std::string extension = a.substr(a.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".asc";
}
} // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& arguments) {
    ProgramArguments cl;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "/INIT") {
            cl.init = true;
        } else if (a.rfind("/PW", 0) == 0 && a.size() > 3 && a[3] == '=') {
            cl.password = a.substr(4);
        } else if (a == "--home") {
            if (i + 1 >= arguments.size()) {
                cl.error = "--home needs a folder";
                break;
            }
            cl.home = arguments[++i];
        } else if (a.rfind("--home=", 0) == 0) {
            cl.home = a.substr(7);
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a.rfind("-", 0) == 0 && a.rfind("-style", 0) != 0 &&
                   a.rfind("-platform", 0) != 0) {
            // The value is left out: a mistyped password switch ("-PW=…") must not show the
            // password on stderr.
            cl.error = "unknown option " + a.substr(0, a.find('='));
            break;
        } else if (isMeasuredValueFile(a)) {
            cl.documents.push_back(a);
        }
        // Anything else is left to Qt (-platform, -style …) or ignored like other unknown
        // switches of earlier installations.
    }
    return cl;
}

std::string UsageText(const std::string& programName) {
    return "Usage: " + programName +
           " [/INIT] [/PW=password] [--home DIR] [FILE.ASC ...]\n"
           "       " +
           programName +
           " --version | --help\n"
           "\n"
           "Measures and evaluates the positioning accuracy of rotary tables.\n"
           "\n"
           "  /INIT          start with all settings at their defaults (deletes the INI file)\n"
           "  /PW=password   start in service mode when the password is right\n"
           "  --home DIR     keep the configuration, polygons, templates and log in DIR\n"
           "                 (default: $KIV_HOME, else the program's folder when writable,\n"
           "                 else ~/.config/kiv)\n"
           "  FILE.ASC       measured-value files to open as documents\n"
           "  --version      print the version and exit\n"
           "  --help         print this text and exit\n";
}
