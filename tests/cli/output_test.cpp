#include "support/runprogram.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixture = std::string(KIV_FIXTURES) + "/rotary-4x2.ASC";

ProgramOutput kiv(const std::string& before, const std::string& arguments,
                  const std::string& after) {
    return RunProgram(before + "KIV_HOME=/tmp/kiv-cli-test-home \"" KIV_PROGRAM "\" " + arguments +
                      after);
}

// Standard output that cannot take the text (a full disk, a file-size limit) is an output
// that failed: exit 4 and text 7991 with the system's reason, never a cut result with exit 0.
TEST(KivOutput, AnOutputThatCannotBeWrittenFailsLoudly) {
    TestFolder folder;
    const std::string file = folder.File("out.txt");
    const struct Case {
        const char* what;
        std::string before, arguments, after, reason;
    } cases[] = {
        {"evaluate, full disk", "", "evaluate " + kFixture, " >/dev/full",
         "No space left on device"},
        {"evaluate --json, full disk", "", "evaluate --json " + kFixture, " >/dev/full",
         "No space left on device"},
        {"record, full disk", "", "record " + kFixture, " >/dev/full", "No space left on device"},
        {"record, 1 KB file-size limit", "ulimit -f 1; ", "record " + kFixture, " >" + file,
         "File too large"},
        {"evaluate --json, 1 KB file-size limit", "ulimit -f 1; ", "evaluate --json " + kFixture,
         " >" + file, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramOutput run = kiv(c.before, c.arguments, c.after);
        EXPECT_EQ(run.exitCode, 4) << run.err;
        EXPECT_NE(run.err.find("Error writing file (standard output). (" + c.reason + ")"),
                  std::string::npos)
            << run.err;
    }
    // With room, the same commands succeed.
    EXPECT_EQ(kiv("", "record " + kFixture, " >" + file).exitCode, 0);
}

// The file's texts are Windows-1252; every text output gives them in the terminal's encoding
// (UTF-8 here), and a file name typed in that encoding comes back unchanged.
TEST(KivOutput, FileTextsReachTheTerminalInItsEncoding) {
    TestFolder folder;
    std::string asc = ReadBytes(kFixture);
    const std::string name = "Rotary table RT-400";
    asc.replace(asc.find(name), name.size(),
                "Pr\xFC"
                "fling \xE4\x80");
    const std::string file = folder.File("M\xC3\xBCller.ASC"); // "Müller" in UTF-8
    WriteBytes(file, asc);

    const ProgramOutput text = kiv("", "evaluate \"" + file + "\"", "");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Sample:   Pr\xC3\xBC"
                            "fling \xC3\xA4\xE2\x82\xAC\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("File:     " + file + "\n"), std::string::npos) << text.out;

    const ProgramOutput json = kiv("", "evaluate --json \"" + file + "\"", "");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"file\": \"" + file + "\""), std::string::npos) << json.out;

    const ProgramOutput record = kiv("", "record \"" + file + "\"", "");
    ASSERT_EQ(record.exitCode, 0) << record.err;
    EXPECT_NE(record.out.find("Pr\xC3\xBC"
                              "fling \xC3\xA4\xE2\x82\xAC"),
              std::string::npos)
        << record.out;
}

} // namespace
