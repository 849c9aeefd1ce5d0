/*
 * Tests t_logobject, a line log: Create opens a file by overwriting or appending, optionally
 * closing it after each line, and WriteLine adds CRLF-terminated lines, reopening a closed file;
 * failures come back as false.
 */
#include "settings/logobject.h"

#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(LogObject, CreateAppendsOrStartsNew) {
    // Each case says whether the file already holds one old line, whether Create appends, and the
    // exact bytes expected; only an existing file opened for appending keeps its old line.
    struct Case {
        bool existing, append;
        const char* expected;
    } cases[] = {
        {true, true, "old\r\nline\r\n"},
        {true, false, "line\r\n"},
        {false, true, "line\r\n"},
        {false, false, "line\r\n"},
    };
    for (const Case& c : cases) {
        // Both modes must give the same bytes; closing after each line leaves IsOpen false.
        for (const bool closeEveryLine : {false, true}) {
            TestFolder folder;
            const std::string path = folder.File("kiv.LOG");
            if (c.existing) WriteBytes(path, "old\r\n");
            {
                t_logobject log;
                ASSERT_TRUE(log.Create(path, c.append, closeEveryLine));
                EXPECT_TRUE(log.WriteLine("line"));
                EXPECT_EQ(log.IsOpen(), !closeEveryLine);
                // Every line is on disk at once, open or closed.
                EXPECT_EQ(ReadBytes(path), c.expected) << c.existing << c.append << closeEveryLine;
            }
            // Destroying the log must neither add nor lose bytes.
            EXPECT_EQ(ReadBytes(path), c.expected);
        }
    }
}

TEST(LogObject, LinesArePaddedToTheWidthAndTheFileIsReopenedAfterClose) {
    TestFolder folder;
    const std::string path = folder.File("kiv.LOG");
    t_logobject log;
    ASSERT_TRUE(log.Create(path, false, false));
    EXPECT_EQ(log.FileName(), path); // kept as given
    // A text shorter than the width gets leading spaces, so "ab" at width 5 becomes "   ab"; a
    // longer one is written whole, not cut.
    EXPECT_TRUE(log.WriteLine("ab", 5));
    EXPECT_TRUE(log.WriteLine("toolong", 3));
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // After Close, WriteLine opens the file again and appends; width 0 adds no padding.
    EXPECT_TRUE(log.WriteLine("\xE4", 0));
    EXPECT_EQ(ReadBytes(path), "   ab\r\ntoolong\r\n\xE4\r\n");
}

TEST(LogObject, ALogThatCannotBeOpenedFailsQuietly) {
    TestFolder folder;
    t_logobject log;
    EXPECT_FALSE(log.WriteLine("never created"));
    EXPECT_FALSE(log.Create(folder.File("missing/kiv.LOG"), true, false));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.WriteLine("x"));
    // Create makes no missing folders.
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));
}

} // namespace
