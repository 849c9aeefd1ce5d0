#include "devsim/options.h"

#include <charconv>
#include <cmath>
#include <tuple>

#include "devsim/frames.h"

namespace devsim {

std::optional<double> ToDouble(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> ToInteger(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

std::optional<std::vector<double>> ToList(std::string_view text) {
    std::vector<double> values;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto value = ToDouble(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (text.empty()) return std::nullopt;
    }
    if (values.empty()) return std::nullopt;
    return values;
}

std::optional<std::pair<bool, bool>> ToAxes(std::string_view text) {
    if (text == "x") return std::pair{true, false};
    if (text == "y") return std::pair{false, true};
    if (text == "xy" || text == "yx" || text == "both") return std::pair{true, true};
    if (text == "off" || text == "none") return std::pair{false, false};
    return std::nullopt;
}

namespace {

// What the options build beside Options: the table's positions are laid out only once every
// option is read, because --angles, --start and --step may come in any order.
struct Parse {
    Options options;
    int positions = 12;
    std::optional<double> step;
    double start = 0.0;
    std::optional<std::vector<double>> angles;
    bool tableOption = false;
};

// What follows an option's name. The number kinds are read and checked before the option
// stores them; Text is read by the option itself, whose error names what it takes.
enum class Argument { None, Number, Positive, NonNegative, Text };

// Whom an option concerns: either instrument, one of them, or the rotary table (which needs
// --table).
enum class Scope { Any, Elcomat, Da400, Table };

// An option's argument as given.
struct Given {
    std::string_view name;
    std::optional<std::string> text; // nullopt: nothing followed the name
    double number = 0.0;             // read for the number kinds
};

// Stores the argument; returns an error text, empty when stored.
using Store = std::string (*)(const Given& given, Parse& parse);

struct OptionSpec {
    std::string_view name;
    Argument argument;
    Scope scope;
    Store store;
    // The option's lines of the usage text, each after a line break; empty for an option the
    // line of the one before describes as well.
    std::string_view help;
};

std::string Set(auto& target, auto value) {
    target = value;
    return {};
}

std::string Numbers(const Given& given, std::string_view what) {
    return std::string(given.name) + " needs " + std::string(what);
}

std::optional<std::vector<double>> List(const Given& given) {
    return given.text ? ToList(*given.text) : std::nullopt;
}

// A whole number from 1 (the argument is Positive) to `limit`.
std::string Whole(const Given& given, int limit, int& target) {
    if (given.number != std::floor(given.number) || given.number > limit)
        return std::string(given.name) + " must be a whole number up to " + std::to_string(limit);
    target = static_cast<int>(given.number);
    return {};
}

// One of the words of `choices`; the error lists them.
template <class T, std::size_t N>
std::string Choose(const Given& given, const std::pair<std::string_view, T> (&choices)[N],
                   T& target) {
    std::string words;
    for (std::size_t i = 0; i < N; ++i) {
        if (given.text == choices[i].first) return Set(target, choices[i].second);
        words += i == 0 ? "" : i + 1 == N ? " or " : ", ";
        words += choices[i].first;
    }
    return std::string(given.name) + " must be " + words;
}

std::string StoreModel(const Given& given, Parse& parse) {
    const auto code = given.text ? ToInteger(*given.text) : std::nullopt;
    const auto model = code ? ElcomatModelFor(static_cast<int>(*code)) : std::nullopt;
    if (!model) return "--model must be 1, 4, 6, 7, 10 or 14";
    auto& instrument = parse.options.instrument;
    instrument.model = *model;
    instrument.protocol = model->text ? Protocol::ElcomatText : Protocol::ElcomatBytes;
    return {};
}

std::string StoreSeed(const Given& given, Parse& parse) {
    const auto seed = given.text ? ToInteger(*given.text) : std::nullopt;
    if (!seed || *seed < 0) return "--seed needs a number from 0 on";
    return Set(parse.options.seed, static_cast<std::uint64_t>(*seed));
}

std::string StoreOver(const Given& given, Parse& parse) {
    const auto axes = given.text ? ToAxes(*given.text) : std::nullopt;
    if (!axes) return "--over must be x, y or xy";
    std::tie(parse.options.overX, parse.options.overY) = *axes;
    return {};
}

std::string StoreSys(const Given& given, Parse& parse) {
    const auto list = List(given);
    if (!list || list->size() > 2) return "--sys needs A1 or A1,A2";
    parse.options.deviation.harmonic1 = (*list)[0];
    parse.options.deviation.harmonic2 = list->size() > 1 ? (*list)[1] : 0.0;
    return {};
}

std::string StoreSettle(const Given& given, Parse& parse) {
    const auto list = List(given);
    if (!list || list->size() > 2 || (list->size() == 2 && (*list)[1] <= 0))
        return "--settle needs A or A,TAU with TAU above 0";
    parse.options.deviation.settleAmplitude = (*list)[0];
    if (list->size() == 2) parse.options.deviation.settleTime = (*list)[1];
    return {};
}

constexpr std::string_view kUsageHead =
    R"(usage: kiv-devsim elcomat [--model 1|4|6|7|10|14] [options]
       kiv-devsim da400 [--unit arcsec|mrad] [options]

Opens a pseudo-terminal, prints its path on the first line of standard output and answers on
it like the instrument: the ELCOMAT with framed bytes at 2400 baud (models 1, 4, 6, 7) or text
lines at 19200 baud (models 10, 14), the TH-DA 400 with text lines at 9600 baud. Point the
program's serial port at the printed path.

Instrument options:)";

constexpr std::string_view kUsageCommands = R"(

Commands on standard input, one per line (answered with "ok: ..." or "error: ..."):
  x VALUE | y VALUE   set a reading          noise SIGMA     set the noise
  beam MS [silent|frames]                    block the beam for MS milliseconds
  over x|y|xy|off     over range             garbage N       send N random bytes now
  raw HEX...          send these bytes now (e.g. raw 02 10 27 00 F0 D8 FF 03)
  stop | start        the instrument's own output switch
  rate HZ             readings per second    status          show the state
  help                this list              quit            end (so do EOF and SIGTERM)
)";

// In the order of the usage text.
const OptionSpec kOptions[] = {
    {"--model", Argument::Text, Scope::Elcomat, StoreModel,
     R"(
  --model CODE        ELCOMAT model (default 10))"},
    {"--unit", Argument::Text, Scope::Da400,
     [](const Given& g, Parse& p) {
         return Choose(g, {{"arcsec", Da400Unit::ArcSeconds}, {"mrad", Da400Unit::Milliradians}},
                       p.options.instrument.unit);
     },
     R"(
  --unit arcsec|mrad  TH-DA 400 display unit (default arcsec))"},
    {"--rate", Argument::Positive, Scope::Any,
     [](const Given& g, Parse& p) { return Set(p.options.rate, g.number); },
     R"(
  --rate HZ           readings per second (default 20 ELCOMAT, 10 TH-DA 400; capped at what
                      the baud rate carries))"},
    {"--x", Argument::Number, Scope::Any,
     [](const Given& g, Parse& p) { return Set(p.options.x, g.number); },
     R"(
  --x VALUE, --y VALUE  readings in seconds of arc (default 0; the program takes a TH-DA 400
                      field of exactly 0 as no reading))"},
    {"--y", Argument::Number, Scope::Any,
     [](const Given& g, Parse& p) { return Set(p.options.y, g.number); }, ""},
    {"--noise", Argument::NonNegative, Scope::Any,
     [](const Given& g, Parse& p) { return Set(p.options.noise, g.number); },
     R"(
  --noise SIGMA       Gaussian noise of each reading, seconds of arc (default 0))"},
    {"--seed", Argument::Text, Scope::Any, StoreSeed,
     R"(
  --seed N            seed of every random choice (default 1))"},
    {"--over", Argument::Text, Scope::Any, StoreOver,
     R"(
  --over x|y|xy       start with these axes over range)"},
    {"--garbage", Argument::NonNegative, Scope::Any,
     [](const Given& g, Parse& p) {
         if (g.number > 1) return std::string("--garbage is a probability, 0 to 1");
         return Set(p.options.garbage, g.number);
     },
     R"(
  --garbage P         probability per reading of a burst of 1 to 8 random bytes before it)"},
    {"--idle", Argument::None, Scope::Any,
     [](const Given&, Parse& p) { return Set(p.options.instrument.startIdle, true); },
     R"(
  --idle              start with the output off (ELCOMAT waits for "A" or 0x40, TH-DA 400
                      for "C"))"},
    {"--reset-ms", Argument::NonNegative, Scope::Any,
     [](const Given& g, Parse& p) {
         return Set(p.options.instrument.resetSeconds, g.number / 1000.0);
     },
     R"(
  --reset-ms MS       how long an ELCOMAT reset keeps it silent (default 1000))"},
    {"--no-signal", Argument::Text, Scope::Any,
     [](const Given& g, Parse& p) {
         return Choose(g, {{"silence", NoSignal::Silence}, {"frames", NoSignal::Frames}},
                       p.options.noSignal);
     },
     R"(
  --no-signal silence|frames
                      what a blocked beam sends: nothing (default), or for the text protocol
                      lines that carry no value)"},
    {"--strict-line", Argument::None, Scope::Any,
     [](const Given&, Parse& p) { return Set(p.options.strictLine, true); },
     R"(
  --strict-line       garble the readings while the reader's baud rate or character format
                      differs from the instrument's)"},
    {"--ignore-stdin", Argument::None, Scope::Any,
     [](const Given&, Parse& p) { return Set(p.options.ignoreStdin, true); },
     R"(
  --ignore-stdin      read no commands; run until SIGTERM)"},

    {"--table", Argument::None, Scope::Any,
     [](const Given&, Parse& p) { return Set(p.options.table, true); },
     R"(

Rotary table (--table): the table visits the positions in the order of the procedure, blocks
the beam while it moves and then dwells; it starts --wait seconds after a reader opened the
terminal. Deviations in seconds of arc.)"},
    {"--positions", Argument::Positive, Scope::Table,
     [](const Given& g, Parse& p) { return Whole(g, 7280, p.positions); },
     R"(
  --positions N       number of positions (default 12)   --start DEG  first position (0))"},
    {"--start", Argument::Number, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.start, g.number); }, ""},
    {"--step", Argument::Number, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.step, g.number); },
     R"(
  --step DEG          angle step (default 360/N)         --angles A,B,...  explicit positions)"},
    {"--angles", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) {
         p.angles = List(g);
         return p.angles ? std::string() : Numbers(g, "a comma-separated list of numbers");
     },
     ""},
    {"--cycles", Argument::Positive, Scope::Table,
     [](const Given& g, Parse& p) { return Whole(g, 1000, p.options.plan.cycles); },
     R"(
  --cycles C          (default 2)        --direction uni|bi          (default bi))"},
    {"--direction", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) {
         return Choose(g, {{"uni", false}, {"bi", true}}, p.options.plan.bidirectional);
     },
     ""},
    {"--procedure", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) {
         return Choose(g,
                       {{"linear", Procedure::Linear},
                        {"pilgrim", Procedure::QuasiPilgrim},
                        {"pendulum", Procedure::Pendulum}},
                       p.options.plan.procedure);
     },
     R"(
  --procedure linear|pilgrim|pendulum    (default linear))"},
    {"--start-on-go", Argument::None, Scope::Table,
     [](const Given&, Parse& p) { return Set(p.options.tableOnGo, true); },
     R"(
  --start-on-go       the table waits for the command "go" (or SIGUSR1) instead of a reader,
                      as a table waits for its operator to start the program)"},
    {"--begin", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) {
         return Choose(g, {{"move", true}, {"dwell", false}}, p.options.plan.approachMove);
     },
     R"(
  --begin move|dwell  the program begins with a move into the first position (default), or
                      by dwelling there: the table already stands at it)"},
    {"--wait", Argument::NonNegative, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.plan.wait, g.number); },
     R"(
  --wait S (default 5)   --move S (default 2)   --dwell S (default 8))"},
    {"--move", Argument::Positive, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.plan.move, g.number); }, ""},
    {"--dwell", Argument::Positive, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.plan.dwell, g.number); }, ""},
    {"--sys", Argument::Text, Scope::Table, StoreSys,
     R"(
  --sys A1[,A2]       systematic curve A1 sin(angle) + A2 sin(2 angle))"},
    {"--reversal", Argument::Number, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.deviation.reversal, g.number); },
     R"(
  --reversal R        positive approaches read R/2 higher, negative ones R/2 lower)"},
    {"--scatter", Argument::NonNegative, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.deviation.scatter, g.number); },
     R"(
  --scatter S         sigma of the positioning error of each visit)"},
    {"--faces", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) {
         const auto list = List(g);
         if (!list) return Numbers(g, "a comma-separated list of numbers");
         return Set(p.options.deviation.faceErrors, *list);
     },
     R"(
  --faces E1,E2,...   polygon face errors by position (repeating))"},
    {"--face-shift", Argument::NonNegative, Scope::Table,
     [](const Given& g, Parse& p) { return Whole(g, 10000, p.options.deviation.faceShift); },
     R"(
  --face-shift K      the polygon turned on the table by K faces: position P shows the face
                      error E((P - 1 + K) mod N + 1), its surface K + 1 at the first position)"},
    {"--settle", Argument::Text, Scope::Table, StoreSettle,
     R"(
  --settle A[,TAU]    transient A exp(-t/TAU) after each move, sign of the approach (TAU 0.5))"},
    {"--step-log", Argument::Text, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.stepLog, std::string(*g.text)); },
     R"(
  --step-log FILE     write "SECONDS move|dwell STEP" and "SECONDS done" to FILE as the
                      table goes, SECONDS since 1970 to the millisecond)"},
    {"--wobble", Argument::Number, Scope::Table,
     [](const Given& g, Parse& p) { return Set(p.options.deviation.wobble, g.number); },
     R"(
  --wobble A          Y deviation A sin(angle))"},
};

const OptionSpec* Find(std::string_view name) {
    for (const auto& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// Help is asked for anywhere on the line, before anything else is checked.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

std::string ChooseInstrument(const std::vector<std::string>& args, InstrumentSettings& instrument) {
    if (args.empty()) return "name the instrument: elcomat or da400";
    if (args[0] == "elcomat") {
        instrument.protocol = Protocol::ElcomatText;
        instrument.model = *ElcomatModelFor(10);
    } else if (args[0] == "da400") {
        instrument.protocol = Protocol::Da400;
    } else {
        return "unknown instrument '" + args[0] + "' (elcomat or da400)";
    }
    return {};
}

std::string CheckScope(const OptionSpec& option, const Parse& parse) {
    const bool da400 = parse.options.instrument.protocol == Protocol::Da400;
    if (option.scope == Scope::Elcomat && da400)
        return std::string(option.name) + " is for the elcomat";
    if (option.scope == Scope::Da400 && !da400)
        return std::string(option.name) + " is for the da400";
    return {};
}

std::string ReadNumber(Argument kind, Given& given) {
    if (kind != Argument::Number && kind != Argument::Positive && kind != Argument::NonNegative)
        return {};
    const auto value = given.text ? ToDouble(*given.text) : std::nullopt;
    if (!value) return Numbers(given, "a number");
    given.number = *value;
    if (kind == Argument::Positive && given.number <= 0)
        return std::string(given.name) + " must be above 0";
    if (kind == Argument::NonNegative && given.number < 0)
        return std::string(given.name) + " must not be negative";
    return {};
}

// Reads the option at args[i] ("--name value" or "--name=value"), moving i past its argument.
std::string ParseOption(const std::vector<std::string>& args, std::size_t& i, Parse& parse) {
    std::string name = args[i];
    std::optional<std::string> attached;
    if (const auto eq = name.find('='); eq != std::string::npos) {
        attached = name.substr(eq + 1);
        name.resize(eq);
    }
    const OptionSpec* option = Find(name);
    if (!option) return "unknown option '" + args[i] + "'";
    if (option->scope == Scope::Table) parse.tableOption = true;

    Given given{option->name, attached};
    if (option->argument == Argument::None) {
        if (attached) return name + " takes no value";
    } else if (!attached && i + 1 < args.size()) {
        given.text = args[++i];
    }
    if (auto error = CheckScope(*option, parse); !error.empty()) return error;
    if (auto error = ReadNumber(option->argument, given); !error.empty()) return error;
    return option->store(given, parse);
}

// The table's positions: listed by --angles, or --positions steps from --start.
std::string LayOutTable(Parse& parse) {
    if (parse.tableOption && !parse.options.table) return "table options need --table";
    if (parse.angles && (parse.step || parse.start != 0.0))
        return "--angles replaces --start and --step";
    auto& angles = parse.options.plan.angles;
    if (parse.angles) {
        angles = *parse.angles;
    } else {
        const double delta = parse.step.value_or(360.0 / parse.positions);
        for (int p = 0; p < parse.positions; ++p)
            angles.push_back(parse.start + p * delta);
    }
    return {};
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    if (AsksForHelp(args)) {
        result.help = true;
        return result;
    }
    Parse parse;
    result.error = ChooseInstrument(args, parse.options.instrument);
    for (std::size_t i = 1; result.error.empty() && i < args.size(); ++i)
        result.error = ParseOption(args, i, parse);
    if (result.error.empty()) result.error = LayOutTable(parse);
    result.options = std::move(parse.options);
    return result;
}

const std::string& Usage() {
    static const std::string usage = [] {
        std::string text(kUsageHead);
        for (const auto& option : kOptions)
            text += option.help;
        return text += kUsageCommands;
    }();
    return usage;
}

} // namespace devsim
