// A closure from start to end against the simulated table: six set-ups of a 6-surface polygon
// measured fully automatically with `kiv measure --auto`, each with the polygon turned by one
// more face; `kiv closure` recovers the simulator's table curve and face errors; stored as the
// polygon's values, they make a new measurement read the table's curve alone (about four
// minutes).
#include "support/elcomat_devsim.h"
#include "support/jsonarray.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSurfaces = 6;
const char* const kFaces = "0.6,-0.2,0.3,-0.5,0.1,-0.3";
const double kFaceValues[] = {0.6, -0.2, 0.3, -0.5, 0.1, -0.3};

double tableCurve(int position) {
    const double t = position * 2.0 * std::numbers::pi / kSurfaces;
    return 3.0 * std::sin(t) + std::sin(2.0 * t);
}

// A program folder with the simulator on COM1, a polygon P6 (values `polygon`) and a template
// "Closure": a full circle over P6 (7 positions), 1 cycle, X, unidirectional.
void makeHome(const std::string& home, const std::string& port, const std::string& polygon) {
    std::filesystem::create_directories(home);
    std::ofstream(home + "/kiv.INI", std::ios::binary)
        << "[Messablauf]\r\nGlobal-Flags2=16384\r\n[Main\\Messablauf]\r\nMesssensoren=1,-1,-1\r\n"
           "Messsensorports=1,0,0\r\nMesskanaele=1,2,0\r\n"
           "Messung-Automatik=-10,10,2,6,0.2,4,0.5,0.2,0.3\r\n[Hardware\\Ports]\r\nCOM1="
        << port << "\r\n";
    if (!std::filesystem::exists(home + "/kiv.POL"))
        std::ofstream(home + "/kiv.POL", std::ios::binary)
            << "[Polygons]\r\nCount=1\r\nItem0_1=_'P6';''_\r\nItem0_2=0;6;0;0;0;0;0\r\nItem0_3="
            << polygon << "\r\n";
    std::ofstream(home + "/kiv.MVL", std::ios::binary)
        << "[Messvorlagen]\r\nCount=1\r\nItem0_1=_'Closure';''_\r\n"
           "Item0_2=0;0;7;0;0;60;1;0;0;0;13;0;0\r\nItem0_3=__\r\nItem0_4=_P6_\r\n";
}

// One set-up: the polygon turned by `shift` faces, measured from surface shift + 1.
ProgramOutput measure(const std::string& home, int shift, const std::string& out) {
    ElcomatDevsim table(KIV_DEVSIM, {"elcomat",      "--table",
                                     "--positions",  "7",
                                     "--step",       "60",
                                     "--cycles",     "1",
                                     "--direction",  "uni",
                                     "--dwell",      "4",
                                     "--move",       "0.5",
                                     "--wait",       "4",
                                     "--sys",        "3,1",
                                     "--faces",      kFaces,
                                     "--face-shift", std::to_string(shift),
                                     "--noise",      "0.05",
                                     "--seed",       std::to_string(shift + 11)});
    if (table.Path().empty()) return {};
    makeHome(home, table.Path(), "0;0;0;0;0;0;0;0;0;0;0;0");
    return RunProgram("\"" KIV_PROGRAM "\" measure --home " + home +
                      " --template Closure --auto --out " + out + " --first-surface " +
                      std::to_string(shift + 1));
}

// The same, measured once more when the flow control stopped (exit 5): on a busy machine it can
// miss the table's rhythm, which the flow control's own tests cover; what counts here is the
// closure of the readings.
ProgramOutput measureSurely(const std::string& home, int shift, const std::string& out) {
    ProgramOutput done = measure(home, shift, out);
    if (done.exitCode != 5) return done;
    std::cout << "set-up from surface " << shift + 1 << " stopped, measured again:\n" << done.err;
    std::filesystem::remove(home + "/kiv.JRN");
    return measure(home, shift, out);
}

TEST(ClosureAgainstTheSimulator, RecoversTableAndPolygonAndCorrectsWithThem) {
    TestFolder folder;
    std::vector<std::string> files;
    for (int shift = 0; shift < kSurfaces; ++shift) {
        files.push_back(folder.File("setup" + std::to_string(shift + 1) + ".ASC"));
        const ProgramOutput done =
            measureSurely(folder.File("home" + std::to_string(shift)), shift, files.back());
        ASSERT_EQ(done.exitCode, 0) << done.out << done.err;
    }
    std::string all;
    for (const std::string& f : files)
        all += " " + f;

    const ProgramOutput closure = RunProgram("\"" KIV_PROGRAM "\" closure --json" + all);
    ASSERT_EQ(closure.exitCode, 0) << closure.err;
    const auto table = JsonNumbers(closure.out, "table_errors");
    const auto tableU = JsonNumbers(closure.out, "table_uncertainties");
    const auto faces = JsonNumbers(closure.out, "face_errors");
    const auto faceU = JsonNumbers(closure.out, "face_uncertainties");
    ASSERT_EQ(table.size(), static_cast<size_t>(kSurfaces)) << closure.out;
    ASSERT_EQ(faces.size(), static_cast<size_t>(kSurfaces));
    // Within the instrument's noise (0.05″, averaged over each reading) or four uncertainties.
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_NEAR(table[i], tableCurve(static_cast<int>(i)), std::max(0.06, 4 * tableU[i]))
            << "position " << i + 1 << "\n"
            << closure.out;
        EXPECT_NEAR(faces[i], -kFaceValues[i], std::max(0.06, 4 * faceU[i])) << "surface " << i + 1;
    }
    const ProgramOutput three = RunProgram("\"" KIV_PROGRAM "\" closure --json " + files[0] + " " +
                                           files[2] + " " + files[4]);
    EXPECT_NE(three.out.find("\"unseparable_harmonics\": [3]"), std::string::npos) << three.out;

    // Stored as P6's values, a new measurement from surface 4 reads the table alone.
    const std::string home = folder.File("home0");
    const ProgramOutput stored =
        RunProgram("\"" KIV_PROGRAM "\" closure" + all + " --home " + home + " --store-polygon P6");
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    const std::string corrected = folder.File("corrected.ASC");
    const ProgramOutput again = measureSurely(home, 3, corrected);
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    const ProgramOutput evaluated = RunProgram("\"" KIV_PROGRAM "\" evaluate --json " + corrected);
    const auto systematic = JsonNumbers(evaluated.out, "109");
    ASSERT_EQ(systematic.size(), static_cast<size_t>(kSurfaces + 1)) << evaluated.out;
    for (int i = 0; i <= kSurfaces; ++i)
        EXPECT_NEAR(systematic[static_cast<size_t>(i)] - systematic[0], tableCurve(i % kSurfaces),
                    0.1)
            << "position " << i + 1;
}

} // namespace
