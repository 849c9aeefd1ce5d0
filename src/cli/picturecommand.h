#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class QByteArray;
class QGuiApplication;
class t_elcglobalobject;
class t_kivdaten;

// What the commands that paint pictures (`kiv chart`, `kiv report`) share.

// Picture sides a command accepts, in pixels.
inline constexpr int kMinimumPictureSide = 100, kMaximumPictureSide = 10000;

// "WIDTHxHEIGHT", each side within the limits above; false leaves width and height alone.
bool ParsePictureSize(const std::string& text, int& width, int& height);

// Whether the file name ends with `end` (given in lower case), in either case.
bool EndsWithIgnoringCase(const std::string& text, const std::string& end);

// Fonts need a GUI application: one without a display (unless the caller chose a platform)
// when none runs yet; nullptr when one does. Keep it while painting.
std::unique_ptr<QGuiApplication> StartPaintingApplication();

// What a picture command paints from: the settings of the program folder and the measurement.
struct PictureSource {
    std::unique_ptr<QGuiApplication> application; // kept while painting
    std::unique_ptr<t_elcglobalobject> settings;
    std::unique_ptr<t_kivdaten> record;
    PictureSource();
    ~PictureSource();
};
// Starts the painting application, loads the program folder's settings and the measured-value
// file, evaluated under `standard` (0 the file's own). The exit code; a file that cannot be
// read is said on `err`.
int LoadPictureSource(const std::string& path, int standard, std::ostream& err,
                      PictureSource& source);

// The command line the picture commands share: FILE.ASC, --out FILE, --standard N, --view 0..5,
// --size WxH and --home DIR (read before the command runs). `extra` is asked first about every
// option with its value: 1 it took it, 0 it does not know it, -1 the value is wrong.
struct PictureOptions {
    std::string path;
    std::string out;
    int standard = 0; // the file's own
    int view = -1;    // the file's own
    int width = 0, height = 0;
};
using ExtraOption = std::function<int(const std::string& option, const std::string& value)>;
// False on anything else, a value missing or wrong, or no file or --out; the reason, where it
// is not plain from the usage, goes to `err` after `command`.
bool ParsePictureOptions(const std::vector<std::string>& arguments, const std::string& command,
                         PictureOptions& o, std::ostream& err, const ExtraOption& extra = {});

// Writes what was painted to the file, whole or not at all: the exit code, with the "error
// writing file" text on `err` when `painted` is false or the file cannot be written.
int WritePictureFile(const std::string& path, bool painted, const QByteArray& bytes,
                     std::ostream& err);
