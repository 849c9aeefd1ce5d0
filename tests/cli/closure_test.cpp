// kiv closure on eight set-ups measured against the simulator (tests/fixtures/closure-8: an
// 8-surface polygon with all values 0, surfaces 1 … 8 at the first position; the simulator's
// table curve 3″ sin θ + 1″ sin 2θ and face errors 0.8, −0.3, 0.1, −0.6, 0.4, 0.2, −0.9, 0.3
// added to the readings).
#include "support/jsonarray.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = KIV_FIXTURES "/closure-8/";
const double kFaces[] = {0.8, -0.3, 0.1, -0.6, 0.4, 0.2, -0.9, 0.3};

std::string setups(std::initializer_list<int> numbers) {
    std::string list;
    for (int n : numbers)
        list += " " + kFixtures + "setup" + std::to_string(n) + ".ASC";
    return list;
}

ProgramOutput closure(const std::string& arguments) {
    return RunProgram("\"" KIV_PROGRAM "\" closure" + arguments);
}

double tableCurve(int position) {
    const double t = position * std::numbers::pi / 4.0;
    return 3.0 * std::sin(t) + std::sin(2.0 * t);
}

TEST(Closure, RecoversTheSimulatorsCurvesWithTheirUncertainties) {
    const ProgramOutput run = closure(setups({1, 2, 3, 4, 5, 6, 7, 8}) + " --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto table = JsonNumbers(run.out, "table_errors");
    const auto tableU = JsonNumbers(run.out, "table_uncertainties");
    const auto faces = JsonNumbers(run.out, "face_errors");
    const auto faceU = JsonNumbers(run.out, "face_uncertainties");
    ASSERT_EQ(table.size(), 8u) << run.out;
    ASSERT_EQ(faces.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(table[i], tableCurve(static_cast<int>(i)), 0.02) << "position " << i + 1;
        // The simulator adds its face error to the reading; kiv adds the polygon's value to
        // readings of the ascending order: the polygon's value is the opposite.
        EXPECT_NEAR(faces[i], -kFaces[i], 0.02) << "surface " << i + 1;
        EXPECT_GT(tableU[i], 0.0);
        EXPECT_LT(tableU[i], 0.01);
        EXPECT_GT(faceU[i], 0.0);
    }
    EXPECT_NE(run.out.find("\"unseparable_harmonics\": []"), std::string::npos);
    EXPECT_NE(run.out.find("\"degrees_of_freedom\": 50"), std::string::npos);
    EXPECT_NE(run.out.find("\"stored_polygon\": null"), std::string::npos);
    EXPECT_EQ(JsonNumbers(run.out, "positions"),
              (std::vector<double>{0, 45, 90, 135, 180, 225, 270, 315}));

    // Set-ups two faces apart cannot see harmonic 4 of an 8-surface polygon, three apart all.
    const ProgramOutput every2 = closure(setups({1, 3, 5, 7}) + " --json");
    ASSERT_EQ(every2.exitCode, 0) << every2.err;
    EXPECT_NE(every2.out.find("\"unseparable_harmonics\": [4]"), std::string::npos) << every2.out;
    const ProgramOutput two = closure(setups({2, 6}));
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_NE(two.out.find("Harmonics that cannot be separated: 2, 4 (per turn)"),
              std::string::npos)
        << two.out;
}

TEST(Closure, WritesCsvAndPdfWholeOrNotAtAll) {
    TestFolder folder;
    const ProgramOutput csv =
        closure(setups({1, 2, 3, 4, 5, 6, 7, 8}) + " --out " + folder.File("c.csv"));
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const std::string text = ReadBytes(folder.File("c.csv"));
    EXPECT_NE(text.find("position,nominal_deg,table_error,table_uncertainty,surface,face_error,"
                        "face_uncertainty\n1,0,"),
              std::string::npos)
        << text;
    const ProgramOutput pdf = closure(setups({1, 3, 5, 7}) + " --out " + folder.File("c.pdf"));
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err;
    const ProgramOutput words =
        RunProgram("pdftotext " + folder.File("c.pdf") + " - | tr -s ' \\n' ' '");
    EXPECT_NE(words.out.find("Face errors of the polygon \"P8\""), std::string::npos) << words.out;
    EXPECT_NE(words.out.find("Harmonics that cannot be separated: 4"), std::string::npos);
    EXPECT_NE(words.out.find("Table error"), std::string::npos); // the table of values
    const ProgramOutput nowhere =
        closure(setups({1, 2}) + " --out " + folder.File("missing/c.pdf"));
    EXPECT_EQ(nowhere.exitCode, 4);
    EXPECT_EQ(closure(setups({1, 2}) + " --out c.txt").exitCode, 2);
}

// Each refusal with its number, exit 3, nothing on standard output.
TEST(Closure, RefusesFilesThatDoNotFitTogether) {
    TestFolder folder;
    int edits = 0;
    const auto edited = [&](int number, const std::string& from, const std::string& to) {
        std::string text = ReadBytes(kFixtures + "setup" + std::to_string(number) + ".ASC");
        text = std::regex_replace(text, std::regex(from), to);
        const std::string path = folder.File("edited" + std::to_string(++edits) + ".ASC");
        std::ofstream(path, std::ios::binary) << text;
        return " " + path;
    };
    struct Case {
        const char* what;
        std::string files;
        const char* message;
    };
    const Case cases[] = {
        {"one set-up", setups({1}), "message 8240:"},
        {"an earlier version's file", setups({1}) + edited(2, "Polygon-Startflaeche", "Anmerkung"),
         "message 8241:"},
        {"another template", setups({1}) + edited(2, "Messvorlage=Closure", "Messvorlage=Other"),
         "message 8243:"},
        {"another polygon", setups({1}) + edited(2, "Polygon=P8", "Polygon=P8b"), "message 8244:"},
        {"mixed orders", setups({1}) + edited(3, "Flaechenfolge=0", "Flaechenfolge=1"),
         "message 8247:"},
        {"a surface twice", setups({1}) + edited(3, "Startflaeche=3", "Startflaeche=1"),
         "message 8248:"},
        {"channel Y", setups({1, 2}) + " --channel Y", "message 8242:"},
    };
    for (const Case& c : cases) {
        const ProgramOutput run = closure(c.files);
        EXPECT_EQ(run.exitCode, 3) << c.what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.what;
    }
    EXPECT_EQ(closure("").exitCode, 2);
    EXPECT_EQ(closure(setups({1, 2}) + " --channel Z").exitCode, 2);
    EXPECT_EQ(closure(setups({1}) + " " + folder.File("none.ASC")).exitCode, 3);
}

// --store-polygon replaces the polygon's X values whole and names the old ones; it refuses a
// closure that lost harmonics, and a polygon that is not there or has another size.
TEST(Closure, StoresTheFaceErrorsAsThePolygonsValues) {
    TestFolder home;
    const std::string polygons =
        "[Polygons]\r\nCount=2\r\nItem0_1=_'P6';''_\r\nItem0_2=0;6;0;0;0;0;0\r\n"
        "Item0_3=0;0;0;0;0;0;0;0;0;0;0;0\r\nItem1_1=_'P8';''_\r\nItem1_2=1;8;0;0;0;0;0\r\n"
        "Item1_3=1;2;3;4;5;6;7;8;0.5;0.5;0.5;0.5;0.5;0.5;0.5;0.5\r\n";
    std::ofstream(home.File("kiv.POL"), std::ios::binary) << polygons;
    const std::string all = setups({1, 2, 3, 4, 5, 6, 7, 8}) + " --home " + home.Path();

    const ProgramOutput lost =
        closure(setups({1, 5}) + " --home " + home.Path() + " --store-polygon P8");
    EXPECT_EQ(lost.exitCode, 3);
    EXPECT_NE(lost.err.find("message 8253:"), std::string::npos) << lost.err;
    EXPECT_EQ(closure(all + " --store-polygon P7").exitCode, 3);
    EXPECT_NE(closure(all + " --store-polygon P6").err.find("message 8251:"), std::string::npos);
    EXPECT_EQ(ReadBytes(home.File("kiv.POL")), polygons);

    const ProgramOutput stored = closure(all + " --store-polygon P8 --json");
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(JsonNumbers(stored.out, "previous"), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string file = ReadBytes(home.File("kiv.POL"));
    const std::smatch line = [&] {
        std::smatch m;
        std::regex_search(file, m, std::regex("Item1_3=([^\r]*)"));
        return m;
    }();
    ASSERT_FALSE(line.empty()) << file;
    std::vector<double> values;
    std::istringstream list(line[1].str());
    for (std::string item; std::getline(list, item, ';');)
        values.push_back(std::stod(item));
    ASSERT_EQ(values.size(), 16u);
    const auto faces = JsonNumbers(stored.out, "face_errors");
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(values[i], faces[i], 1e-9);
        EXPECT_EQ(values[i + 8], 0.5); // the Y values stay
    }
}

} // namespace
