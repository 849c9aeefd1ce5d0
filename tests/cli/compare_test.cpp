#include "support/outputchecks.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string kTurn = std::string(KIV_FIXTURES) + "/turn-12x1.ASC"; // 12 × 30°, X only
const std::string kArc = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC"; // 0 … 90°

// The deviation (arc seconds) a measurement shows at an angle.
using Curve = std::function<double(double degrees)>;

double axisError(double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    return 3.0 * std::sin(t) + 1.0 * std::sin(2.0 * t);
}
// What a second measurement adds of its own: a little of a shape the first one lacks.
double noise(double degrees) {
    return 0.08 * std::cos(5.0 * degrees * std::numbers::pi / 180.0);
}

class KivCompare : public ::testing::Test {
protected:
    ProgramOutput kiv(const std::string& arguments) {
        return RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" " + arguments);
    }
    // The 12-position turn of the fixture with the curve measured: both directions 0.6″
    // apart around it.
    std::string turnFile(const std::string& name, const Curve& curve) {
        std::istringstream in(ReadBytes(kTurn));
        std::string text;
        for (std::string line; std::getline(in, line);) {
            double nominal = 0;
            char rest[8];
            if (std::sscanf(line.c_str(), "%lf #0 #0 #0 %7s", &nominal, rest) == 2) {
                const double v = curve(nominal);
                line = FormatLine(nominal, v + 0.3, v - 0.3);
            }
            text += line + "\n";
        }
        const std::string path = home.File(name);
        WriteBytes(path, text);
        return path;
    }
    static std::string FormatLine(double nominal, double up, double down) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%g #0 #0 #0 %.4f %.4f", nominal, up, down);
        return buffer;
    }

    TestFolder home;
};

// The verdict for each kind of second measurement, in the summary and in the CSV, which names
// both files; a pair compared exits 0 whatever it shows.
TEST_F(KivCompare, SaysWhetherTheCompensationWorked) {
    const std::string before = turnFile("before.ASC", axisError);
    const struct {
        const char* name;
        Curve after;
        const char* verdict;
    } cases[] = {
        {"improved", [](double a) { return 0.1 * axisError(a) + noise(a); },
         "The compensation worked"},
        {"wrong sign", [](double a) { return 2.0 * axisError(a) + noise(a); }, "WRONG SIGN"},
        {"not loaded", [](double a) { return axisError(a) + noise(a); }, "NOT LOADED"},
        {"twice", [](double a) { return -axisError(a) + noise(a); }, "TWICE"},
        // Another error of the same size: no better, no worse, and no pattern of a table.
        {"no change", [](double a) { return 3.0 * std::cos(3.0 * a * std::numbers::pi / 180.0); },
         "No clear change"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        const std::string after = turnFile(name + ".ASC", c.after);
        const std::string csv = home.File("comparison.csv");
        const ProgramOutput run = kiv("compare " + before + " " + after + " --out " + csv);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.err;
        EXPECT_TRUE(Has(run.out, c.verdict)) << c.name << "\n" << run.out;
        const std::string table = ReadBytes(csv);
        EXPECT_TRUE(Has(table, "before," + before + "\nafter," + after + "\n")) << table;
        EXPECT_TRUE(Has(table, "verdict,")) << table;
        EXPECT_TRUE(Has(table, c.verdict)) << c.name << "\n" << table;
        EXPECT_TRUE(Has(table, "characteristic,before_arcsec,after_arcsec,change_percent\n"));
        EXPECT_TRUE(Has(table, "position_deg,before_arcsec,after_arcsec,difference_arcsec\n"));
    }
}

// Pairs that cannot be compared: the numbered message, exit 3, and no file.
TEST_F(KivCompare, RefusesPairsThatCannotBeCompared) {
    const std::string before = turnFile("before.ASC", axisError);
    const std::string out = home.File("comparison.pdf");
    const struct {
        std::string arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {before + " " + kArc, 3, "different numbers of positions"},
        {before + " " + kTurn + " --channel Y", 3, "holds no measurement of channel Y"},
        {before + " " + home.File("none.ASC"), 3, "none.ASC"},
        {before, 2, "usage:"},
        {before + " " + kTurn + " --out " + home.File("comparison.txt"), 2, "usage:"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run =
            kiv("compare " + c.arguments + (Has(c.arguments, "--out") ? "" : " --out " + out));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, c.says)) << c.arguments << "\n" << run.err;
        if (c.exitCode == 3 && !Has(c.arguments, "none.ASC")) {
            EXPECT_TRUE(Has(run.err, "message 8131: The measurements cannot be compared"))
                << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(home.File("comparison.txt"))) << c.arguments;
    }
}

// The page names both files and carries the characteristic values of both exactly as
// `kiv evaluate` prints them.
TEST_F(KivCompare, PdfCarriesBothFilesAndTheirCharacteristicValues) {
    const std::string before = turnFile("before.ASC", axisError);
    const std::string after =
        turnFile("after.ASC", [](double a) { return 2.0 * axisError(a) + noise(a); });
    const std::string pdf = home.File("comparison.pdf");
    const ProgramOutput run = kiv("compare " + before + " " + after + " --out " + pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const ProgramOutput text = RunProgram("pdftotext -layout \"" + pdf + "\" -");
    ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils) is needed: " << text.err;
    EXPECT_TRUE(Has(text.out, "WRONG SIGN")) << text.out;
    int values = 0;
    for (const std::string& file : {before, after}) {
        EXPECT_TRUE(Has(text.out, file)) << file << "\n" << text.out;
        const ProgramOutput evaluated = kiv("evaluate " + file);
        ASSERT_EQ(evaluated.exitCode, 0);
        // "A              5.867 sec": every characteristic value with its name on the page's
        // row of that name.
        const std::regex scalar(R"(^(\S+(?: \S+)?) +(-?[0-9]+\.[0-9]{3}) sec$)");
        std::istringstream lines(evaluated.out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_match(line, m, scalar)) continue;
            const std::regex row(
                "(^|\\n) *" + std::regex_replace(m[1].str(), std::regex(R"([+])"), R"(\+)") +
                " [^\\n]*" + std::regex_replace(m[2].str(), std::regex("\\."), "\\.") + "( |\\n)");
            EXPECT_TRUE(std::regex_search(text.out, row)) << m[1] << " " << m[2] << "\n"
                                                          << text.out;
            ++values;
        }
    }
    EXPECT_GE(values, 2 * 5); // the characteristic values of both files were found and checked
}

} // namespace
