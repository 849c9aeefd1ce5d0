#include "data/closureset.h"

#include "base/messagetext.h"
#include "data/kivdaten.h"
#include "settings/reginifile.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"

#include <cmath>
#include <filesystem>

namespace {

// Nominal positions of two files agree to well below any angle a template can hold.
constexpr double kSamePosition = 1e-6;
// A full turn over N surfaces: kind 0 templates round the pitch to 3 decimals.
constexpr double kTurnTolerance = 0.01;

std::string shortName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

const char* directionName(int direction) {
    return direction == 0 ? "positive" : "negative";
}

// The mean of a position's readings in one direction over the cycles; false without any.
bool meanReading(const t_kivscandaten& channel, int position, int direction, double& mean) {
    double sum = 0.0;
    int count = 0;
    for (int cycle = 1; cycle <= channel.Count(t_kivscandaten::CountKind::Cycles); ++cycle) {
        const MeasuredValue* column = channel.CycleColumn(cycle, direction);
        if (column && column[position - 1].IsValid()) {
            sum += column[position - 1].Value();
            ++count;
        }
    }
    if (count == 0) return false;
    mean = sum / count;
    return true;
}

// The checks that concern one file alone, and those against the first file.
int checkFile(ClosureInput& in, const std::vector<std::string>& paths,
              const std::vector<const t_kivdaten*>& records, size_t f) {
    const t_kivdaten& record = *records[f];
    const std::string file = shortName(paths[f]), first = shortName(paths[0]);
    if (!record.polygonRecord) {
        in.message = FormatText(ClosureMessage::NoPolygonRecord, file);
        return ClosureMessage::NoPolygonRecord;
    }
    const t_kivscandaten& channel = *record.Channel(in.channel);
    if (!channel.active) {
        in.message = FormatText(ClosureMessage::ChannelNotMeasured, file, in.channel ? "Y" : "X");
        return ClosureMessage::ChannelNotMeasured;
    }
    const PolygonRecord& mine = *record.polygonRecord;
    const PolygonRecord& theirs = *records[0]->polygonRecord;
    if (mine.templateName != theirs.templateName) {
        in.message = FormatText(ClosureMessage::OtherTemplate, file, mine.templateName, first,
                                theirs.templateName);
        return ClosureMessage::OtherTemplate;
    }
    if (mine.polygonName != theirs.polygonName || mine.Surfaces() != theirs.Surfaces()) {
        in.message = FormatText(ClosureMessage::OtherPolygon, file, mine.polygonName,
                                mine.Surfaces(), first, theirs.polygonName, theirs.Surfaces());
        return ClosureMessage::OtherPolygon;
    }
    const t_kivscandaten& reference = *records[0]->Channel(in.channel);
    const int positions = channel.Count(t_kivscandaten::CountKind::Positions);
    bool same = positions == reference.Count(t_kivscandaten::CountKind::Positions) &&
                channel.bidirectional == reference.bidirectional;
    for (int p = 1; same && p <= positions; ++p)
        same = std::fabs(channel.NominalPosition(p) - reference.NominalPosition(p)) < kSamePosition;
    if (!same) {
        in.message = FormatText(ClosureMessage::OtherPositions, file, first);
        return ClosureMessage::OtherPositions;
    }
    // The positions are the N surfaces over a full turn, perhaps closing on the first at 360°.
    const int n = mine.Surfaces();
    bool turn = positions == n || positions == n + 1;
    for (int p = 1; turn && p <= positions; ++p)
        turn = std::fabs(channel.NominalPosition(p) - channel.NominalPosition(1) -
                         (p - 1) * 360.0 / n) < kTurnTolerance;
    if (!turn) {
        in.message = FormatText(ClosureMessage::NotAFullTurn, file, n);
        return ClosureMessage::NotAFullTurn;
    }
    if (record.Template().surfaceOrder != records[0]->Template().surfaceOrder) {
        in.message = FormatText(ClosureMessage::MixedOrder, file, first);
        return ClosureMessage::MixedOrder;
    }
    for (size_t g = 0; g < f; ++g)
        if (records[g]->Template().firstSurface == record.Template().firstSurface) {
            in.message = FormatText(ClosureMessage::SurfaceTwice, file, shortName(paths[g]),
                                    record.Template().firstSurface);
            return ClosureMessage::SurfaceTwice;
        }
    return ClosureMessage::None;
}

// The file's mean readings, each with the polygon correction it was stored with taken off:
// the measurement stored r + c (ascending) or r − c (descending).
int addObservations(ClosureInput& in, const std::string& path, const t_kivdaten& record,
                    int setup) {
    const t_kivscandaten& channel = *record.Channel(in.channel);
    const PolygonRecord& polygon = *record.polygonRecord;
    const std::vector<double>& applied = in.channel == 0 ? polygon.xErrors : polygon.yErrors;
    const double sigma = record.Template().surfaceOrder ? 1.0 : -1.0;
    const int n = polygon.Surfaces(), first = record.Template().firstSurface - 1;
    bool corrected = false;
    for (int p = 1; p <= channel.Count(t_kivscandaten::CountKind::Positions); ++p) {
        const int s =
            ((record.Template().surfaceOrder ? first - (p - 1) : first + (p - 1)) % n + n) % n;
        const double correction = applied[static_cast<size_t>(s)];
        corrected = corrected || correction != 0.0;
        for (int d = 0; d < (channel.bidirectional ? 2 : 1); ++d) {
            double mean = 0.0;
            if (!meanReading(channel, p, d, mean)) {
                in.message = FormatText(ClosureMessage::PositionNotMeasured, shortName(path), p,
                                        directionName(d));
                return ClosureMessage::PositionNotMeasured;
            }
            in.problem.observations.push_back({setup, (p - 1) % n, d, mean + sigma * correction});
        }
    }
    in.correctionUndone.push_back(corrected);
    return ClosureMessage::None;
}

} // namespace

ClosureInput GatherClosure(const std::vector<std::string>& paths,
                           const std::vector<const t_kivdaten*>& records, int channel) {
    ClosureInput in;
    in.channel = channel == 1 ? 1 : 0;
    if (records.size() < 2 || paths.size() != records.size()) {
        in.refusal = ClosureMessage::OneSetup;
        in.message = LoadText(ClosureMessage::OneSetup);
        return in;
    }
    for (size_t f = 0; f < records.size(); ++f) {
        // The first file is checked against itself: whether it records its set-up at all.
        if (const int refusal = checkFile(in, paths, records, f); refusal) {
            in.refusal = refusal;
            return in;
        }
    }
    const t_kivdaten& first = *records[0];
    const int n = first.polygonRecord->Surfaces();
    in.templateName = first.polygonRecord->templateName;
    in.polygonName = first.polygonRecord->polygonName;
    in.problem.faces = n;
    in.problem.descending = first.Template().surfaceOrder != 0;
    in.problem.bidirectional = first.Channel(in.channel)->bidirectional;
    for (int p = 1; p <= n; ++p)
        in.nominal.push_back(first.Channel(in.channel)->NominalPosition(p));
    for (size_t f = 0; f < records.size(); ++f) {
        in.problem.firstSurfaces.push_back(records[f]->Template().firstSurface);
        if (const int refusal = addObservations(in, paths[f], *records[f], static_cast<int>(f));
            refusal) {
            in.refusal = refusal;
            return in;
        }
    }
    return in;
}

std::string ClosureSolveErrorText(ClosureSolveError error) {
    switch (error) {
    case ClosureSolveError::None:
        return {};
    case ClosureSolveError::TooFewFaces:
        return "a closure needs a polygon of at least 3 surfaces";
    case ClosureSolveError::OneSetup:
        return LoadText(ClosureMessage::OneSetup);
    case ClosureSolveError::BadObservation:
        return "a reading lies outside the polygon's positions or is not a number";
    case ClosureSolveError::Undetermined:
        return "the readings do not determine every position, surface and set-up";
    }
    return {};
}

int StoreClosurePolygon(t_kivpolygonliste& polygons, const std::string& name, int channel,
                        const std::vector<double>& faces, std::vector<double>& previous,
                        std::string& message) {
    auto* polygon = dynamic_cast<t_kivpolygon*>(polygons.FindByName(name));
    if (!polygon) {
        message = FormatText(ClosureMessage::PolygonMissing, name, polygons.FileName());
        return ClosureMessage::PolygonMissing;
    }
    if (polygon->Surfaces() != static_cast<int>(faces.size())) {
        message = FormatText(ClosureMessage::PolygonSize, name, polygon->Surfaces(),
                             static_cast<int>(faces.size()));
        return ClosureMessage::PolygonSize;
    }
    previous.clear();
    const auto set = [&](const std::vector<double>& values) {
        for (int s = 0; s < polygon->Surfaces(); ++s) {
            const double v = values[static_cast<size_t>(s)];
            polygon->SetError(s, channel == 0 ? v : polygon->XError(s),
                              channel == 0 ? polygon->YError(s) : v);
        }
    };
    for (int s = 0; s < polygon->Surfaces(); ++s)
        previous.push_back(channel == 0 ? polygon->XError(s) : polygon->YError(s));
    set(faces);
    polygons.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    // The list writes its file whole or not at all; whether it did shows in the file itself.
    t_kivpolygonliste stored(polygons.FileName());
    stored.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    const auto* check = dynamic_cast<const t_kivpolygon*>(stored.FindByName(name));
    bool written = check && check->Surfaces() == polygon->Surfaces();
    for (int s = 0; written && s < polygon->Surfaces(); ++s)
        written = std::fabs((channel == 0 ? check->XError(s) : check->YError(s)) -
                            faces[static_cast<size_t>(s)]) < 1e-9;
    if (!written) {
        set(previous);
        message = FormatText(ClosureMessage::PolygonNotStored, polygons.FileName());
        return ClosureMessage::PolygonNotStored;
    }
    return ClosureMessage::None;
}
