#include "support/outputchecks.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string kFixtures = std::string(KIV_FIXTURES);

// `kiv report` (and `kiv evaluate` to compare with) with its own empty configuration folder.
class KivReport : public ::testing::Test {
protected:
    ProgramOutput kiv(const std::string& command, const std::string& arguments) {
        return RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" " + command + " " +
                          arguments);
    }
    TestFolder home;
};

// The PDF carries the header, the sample name, the standard and each characteristic exactly as
// `kiv evaluate` gives it, as text.
TEST_F(KivReport, PdfTextHoldsWhatTheEvaluationGives) {
    struct Case {
        const char* file;
        int standard;
    };
    for (const Case& c : {Case{"rotary-4x2.ASC", 1}, Case{"rotary-4x2.ASC", 3},
                          Case{"onlyy-5x2.ASC", 2}, Case{"turn-12x1.ASC", 3}}) {
        SCOPED_TRACE(std::string(c.file) + " standard " + std::to_string(c.standard));
        const std::string file = kFixtures + "/" + c.file;
        const std::string standard = " --standard " + std::to_string(c.standard);
        const ProgramOutput evaluation = kiv("evaluate", file + standard);
        ASSERT_EQ(evaluation.exitCode, 0) << evaluation.err;

        const std::string pdf = home.File("report.pdf");
        const ProgramOutput run = kiv("report", file + standard + " --out " + pdf);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const ProgramOutput text = RunProgram("pdftotext -layout \"" + pdf + "\" -");
        ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils) is needed: " << text.err;

        EXPECT_TRUE(Has(text.out, "KIV-Measurement")) << text.out;
        std::istringstream lines(evaluation.out);
        std::string line;
        int figures = 0, missing = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("Sample:   ", 0) == 0) {
                EXPECT_TRUE(Has(text.out, line.substr(10))) << text.out;
            } else if (line.rfind("Standard: ", 0) == 0) {
                EXPECT_TRUE(Has(text.out, "Evaluation using " + line.substr(10))) << text.out;
            }
            // The characteristics: a name, then the figure with 3 decimals and " sec", or
            // " --- " where there is none.
            std::smatch m;
            if (std::regex_match(line, m, std::regex(R"(\S.{9}\s+(-?\d+\.\d{3}) sec)"))) {
                EXPECT_TRUE(Has(text.out, "= " + m[1].str() + " ''")) << m[1] << "\n" << text.out;
                ++figures;
            } else if (std::regex_match(line, std::regex(R"([A-Za-z].{9}\s+--- )"))) {
                ++missing;
            }
        }
        EXPECT_GE(figures, 5);
        // A characteristic without a figure is written " --- " on the page as well.
        if (missing > 0) {
            EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(=\s+---)"))) << text.out;
        }
    }
}

TEST_F(KivReport, PicturesHaveTheSizeAsked) {
    struct Case {
        const char* size;
        unsigned width, height;
    };
    // Without --size the picture is the page at one pixel a unit.
    for (const Case& c : {Case{"", 768, 0}, Case{" --size 640x900", 640, 900}}) {
        SCOPED_TRACE(c.size);
        const std::string out = home.File("page.png");
        const ProgramOutput run =
            kiv("report", kFixtures + "/rotary-4x2.ASC" + c.size + " --out " + out);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string png = ReadBytes(out);
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(BigEndian(png, 16), c.width); // the IHDR chunk: width, height
        if (c.height > 0)
            EXPECT_EQ(BigEndian(png, 20), c.height);
        else
            EXPECT_GE(BigEndian(png, 20), 1084u); // at least the header's frame
    }
}

// A report longer than a page goes on to further pages; the last table is on one of them, and
// everything is drawn as text and lines.
TEST_F(KivReport, LongReportsTakeMorePages) {
    const std::string pdf = home.File("long.pdf");
    ASSERT_EQ(kiv("report", kFixtures + "/pitch-40x2.ASC --out " + pdf).exitCode, 0);
    const ProgramOutput info = RunProgram("pdfinfo \"" + pdf + "\"");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex(R"(Pages:\s+(\d+))"))) << info.out;
    EXPECT_GE(std::stoi(m[1]), 2);
    const ProgramOutput text = RunProgram("pdftotext \"" + pdf + "\" -");
    EXPECT_TRUE(Has(text.out, "351.0 \xC2\xB0")) << text.out; // position 40
    EXPECT_TRUE(Has(text.out, "Pos [\xC2\xB0]")) << text.out; // the chart's axis
    // Vectors only: the charts are paths, not pictures (the list has just its two heading lines).
    const ProgramOutput images = RunProgram("pdfimages -list \"" + pdf + "\"");
    ASSERT_EQ(images.exitCode, 0) << images.err;
    EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2) << images.out;
}

// A grey picture of one page of a PDF (pdftoppm), its pixels row by row.
struct GreyPage {
    int width = 0, height = 0;
    std::string pixels;
    bool Dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[static_cast<size_t>(y * width + x)]) < 160;
    }
    // The longest run of dark pixels of a column or a row, as a share of the page's side.
    double Column(int x) const {
        int run = 0, best = 0;
        for (int y = 0; y < height; ++y)
            best = std::max(best, run = Dark(x, y) ? run + 1 : 0);
        return double(best) / height;
    }
    double Row(int y) const {
        int run = 0, best = 0;
        for (int x = 0; x < width; ++x)
            best = std::max(best, run = Dark(x, y) ? run + 1 : 0);
        return double(best) / width;
    }
};

GreyPage renderPage(const std::string& pdf, int page, const std::string& stem) {
    const std::string k = std::to_string(page);
    const ProgramOutput run = RunProgram("pdftoppm -gray -r 50 -singlefile -f " + k + " -l " + k +
                                         " \"" + pdf + "\" \"" + stem + "\"");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(stem + ".pgm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    GreyPage p;
    in >> magic >> p.width >> p.height >> maximum;
    in.get();
    p.pixels.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(magic, "P5");
    EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width * p.height));
    return p;
}

// Every page of a report of several pages is a page of a document: its frame all round, a
// running header with the sample after the first page, and a footer with the file and "Page n
// of m".
TEST_F(KivReport, EveryPageHasHeaderFooterAndFrame) {
    const std::string pdf = home.File("pages.pdf");
    ASSERT_EQ(
        kiv("report", kFixtures + "/pitch-40x2.ASC --standard 3 --view 1 --out " + pdf).exitCode,
        0);
    const ProgramOutput info = RunProgram("pdfinfo \"" + pdf + "\"");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex(R"(Pages:\s+(\d+))"))) << info.out;
    const int pages = std::stoi(m[1]);
    ASSERT_GE(pages, 2);
    for (int k = 1; k <= pages; ++k) {
        SCOPED_TRACE(k);
        const std::string n = std::to_string(k);
        const ProgramOutput text =
            RunProgram("pdftotext -f " + n + " -l " + n + " \"" + pdf + "\" -");
        EXPECT_TRUE(Has(text.out, "Page " + n + " of " + std::to_string(pages))) << text.out;
        EXPECT_TRUE(Has(text.out, "pitch-40x2.ASC")) << text.out;
        EXPECT_TRUE(Has(text.out, "Forty positions")) << text.out;
        EXPECT_TRUE(Has(text.out, "ISO 230-2")) << text.out;

        // The frame: a line down most of the page near either edge, and across it near the
        // top and near the bottom.
        const GreyPage page = renderPage(pdf, k, home.File("page" + n));
        ASSERT_GT(page.width, 100);
        auto longest = [](int from, int to, auto&& run) {
            double best = 0;
            for (int i = from; i < to; ++i)
                best = std::max(best, run(i));
            return best;
        };
        const int w = page.width, h = page.height;
        EXPECT_GT(longest(0, w / 10, [&](int x) { return page.Column(x); }), 0.9);
        EXPECT_GT(longest(w * 9 / 10, w, [&](int x) { return page.Column(x); }), 0.9);
        EXPECT_GT(longest(0, h / 10, [&](int y) { return page.Row(y); }), 0.9);
        EXPECT_GT(longest(h * 9 / 10, h, [&](int y) { return page.Row(y); }), 0.9);
    }
}

TEST_F(KivReport, RefusesWhatItCannotDoWithTheUsualExitCodes) {
    const std::string fixture = kFixtures + "/rotary-4x2.ASC";
    const std::string out = home.File("r.pdf");
    EXPECT_EQ(kiv("report", fixture).exitCode, 2);                                // no --out
    EXPECT_EQ(kiv("report", fixture + " --out r.svg").exitCode, 2);               // format
    EXPECT_EQ(kiv("report", fixture + " --view 6 --out " + out).exitCode, 2);     //
    EXPECT_EQ(kiv("report", fixture + " --standard 4 --out " + out).exitCode, 2); //
    EXPECT_EQ(kiv("report", fixture + " --size 10x10 --out r.png").exitCode, 2);  //
    const ProgramOutput missing = kiv("report", home.File("none.ASC") + " --out " + out);
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(Has(missing.err, "none.ASC")) << missing.err;
    const ProgramOutput unwritable = kiv("report", fixture + " --out " + home.File("no/dir/r.pdf"));
    EXPECT_EQ(unwritable.exitCode, 4);
    EXPECT_TRUE(Has(unwritable.err, "r.pdf")) << unwritable.err;
}

} // namespace
