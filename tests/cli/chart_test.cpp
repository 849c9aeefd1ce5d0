#include "support/outputchecks.h"
#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixture = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC";

// `kiv chart` with its own empty configuration folder.
class KivChart : public ::testing::Test {
protected:
    ProgramOutput kiv(const std::string& arguments) {
        return RunProgram("KIV_HOME=" + home.Path() + " \"" KIV_PROGRAM "\" chart " + arguments);
    }
    TestFolder home;
};

TEST_F(KivChart, WritesAPictureOfTheRequestedSize) {
    const std::string out = home.File("x.png");
    const ProgramOutput run = kiv(kFixture + " --channel X --size 640x480 --out " + out);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = ReadBytes(out);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(png, 16), 640u); // the IHDR chunk: width, height
    EXPECT_EQ(BigEndian(png, 20), 480u);
}

TEST_F(KivChart, VectorFormatsCarryTheCaptionsAsText) {
    const std::string svgFile = home.File("x.svg");
    ASSERT_EQ(kiv(kFixture + " --standard 3 --view 1 --out " + svgFile).exitCode, 0);
    const std::string svg = ReadBytes(svgFile);
    EXPECT_TRUE(Has(svg, ">Pos [\xC2\xB0]</text>")) << svg.substr(0, 400);
    EXPECT_TRUE(Has(svg, ">X [sec]</text>"));
    EXPECT_TRUE(Has(svg, "<path") || Has(svg, "<polyline"));

    const std::string pdfFile = home.File("y.pdf");
    ASSERT_EQ(kiv(kFixture + " --standard 2 --out " + pdfFile).exitCode, 0);
    const ProgramOutput text = RunProgram("pdftotext \"" + pdfFile + "\" -");
    ASSERT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils) is needed: " << text.err;
    EXPECT_TRUE(Has(text.out, "Pos [\xC2\xB0]")) << text.out;
    EXPECT_TRUE(Has(text.out, "X [sec]")) << text.out;
}

TEST_F(KivChart, RefusesWhatItCannotDoWithTheUsualExitCodes) {
    const std::string out = home.File("c.png");
    EXPECT_EQ(kiv(kFixture).exitCode, 2);                               // no --out
    EXPECT_EQ(kiv(kFixture + " --out c.gif").exitCode, 2);              // unknown format
    EXPECT_EQ(kiv(kFixture + " --view 6 --out " + out).exitCode, 2);    //
    EXPECT_EQ(kiv(kFixture + " --size 0x10 --out " + out).exitCode, 2); //
    // The fixture measured channel X only.
    EXPECT_EQ(kiv(kFixture + " --channel Y --out " + out).exitCode, 3);
    const ProgramOutput missing = kiv(home.File("none.ASC") + " --out " + out);
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_TRUE(Has(missing.err, "none.ASC")) << missing.err;
    const ProgramOutput unwritable = kiv(kFixture + " --out " + home.File("no/such/dir/c.png"));
    EXPECT_EQ(unwritable.exitCode, 4);
    EXPECT_TRUE(Has(unwritable.err, "c.png")) << unwritable.err;
}

} // namespace
