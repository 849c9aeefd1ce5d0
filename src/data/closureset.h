#pragma once
#include "data/closure.h"

#include <string>
#include <vector>

class t_kivdaten;
class t_kivpolygonliste;

// The measured-value files of a closure: M set-ups of one template and polygon, each with its
// own surface at the first position. Gathers their mean readings (per position and direction,
// over the cycles, with the polygon's correction undone) into a ClosureProblem, or says with a
// numbered message why the files do not fit together.

// The closure's message texts by number: why files make no closure, and what storing says.
struct ClosureMessage {
    enum : int {
        None = 0,
        OneSetup = 8240,            // fewer than two files
        NoPolygonRecord = 8241,     // the file does not say which surface faced the instrument
        ChannelNotMeasured = 8242,  // file, channel
        OtherTemplate = 8243,       // file, its template, first file, its template
        OtherPolygon = 8244,        // file, polygon, surfaces, first file, polygon, surfaces
        OtherPositions = 8245,      // file, first file
        NotAFullTurn = 8246,        // file, surfaces
        MixedOrder = 8247,          // file, first file
        SurfaceTwice = 8248,        // file, other file, surface
        PositionNotMeasured = 8249, // file, position, direction
        // Storing the face errors as a polygon's values.
        PolygonMissing = 8250,   // polygon, polygon file
        PolygonSize = 8251,      // polygon, its surfaces, face errors
        PolygonNotStored = 8252, // polygon file
        LostHarmonics = 8253,    // the harmonics, polygon: the face errors lack some
        AskStore = 8254,         // X or Y, polygon: the question before storing
        Stored = 8255,           // X or Y, polygon, the previous values
    };
};

struct ClosureInput {
    int refusal = ClosureMessage::None;
    std::string message; // the refusal's text, filled in
    ClosureProblem problem;
    int channel = 0;             // 0 X, 1 Y
    std::vector<double> nominal; // the table positions 1 … N, degrees
    std::string templateName, polygonName;
    // Per file: whether its readings carried a polygon correction (not all zero), undone here.
    std::vector<bool> correctionUndone;

    bool ok() const { return refusal == ClosureMessage::None; }
};

// The problem of `records` (read from `paths`, named in messages) for channel 0 (X) or 1 (Y).
ClosureInput GatherClosure(const std::vector<std::string>& paths,
                           const std::vector<const t_kivdaten*>& records, int channel);

// The text of a ClosureSolveError, for the rare case that gathered files still give no solution.
std::string ClosureSolveErrorText(ClosureSolveError error);

// Stores `faces` (by surface 1 … N) as the X (channel 0) or Y values of the polygon `name` of
// the list and saves the list's file whole (written to a temporary file, then renamed). The
// values the polygon had go to `previous`. A ClosureMessage code; `message` says why.
int StoreClosurePolygon(t_kivpolygonliste& polygons, const std::string& name, int channel,
                        const std::vector<double>& faces, std::vector<double>& previous,
                        std::string& message);
