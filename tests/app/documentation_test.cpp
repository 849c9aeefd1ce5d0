#include "app/documentation.h"

#include "base/programfile.h"
#include "platform/fake/fakeservices.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

// The Help menu's manual: the configured file first, then the installation's own kiv.PDF, then
// the manual that ships beside the program's bin folder.
TEST(Documentation, ChoosesConfiguredThenProgramFolderThenShippedManual) {
    TestFolder folder;
    const std::string bin = folder.File("bin");
    const std::string shipped = folder.File("share/doc/kiv/kiv-manual.pdf");
    const std::string own = folder.File("home/kiv.PDF");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(folder.File("share/doc/kiv"));
    std::filesystem::create_directories(folder.File("home"));

    // Nothing there yet.
    EXPECT_EQ(DocumentationFile("", own, bin), "");

    WriteBytes(shipped, "%PDF");
    EXPECT_EQ(DocumentationFile("  ", own, bin), shipped);

    WriteBytes(own, "%PDF");
    EXPECT_EQ(DocumentationFile("", own, bin), own);

    // A configured name wins even when missing, so the message names the file the settings say.
    EXPECT_EQ(DocumentationFile(" /srv/manuals/table.pdf ", own, bin), "/srv/manuals/table.pdf");
}

// The manual is there, but nothing on this computer shows PDF files (the offscreen platform
// opens nothing): the message says so and where the manual is, not that it cannot be read.
TEST(Documentation, WithoutAViewerSaysWhereTheManualIs) {
    TestFolder folder;
    SetProgramLocation(folder.Path(), "kiv");
    WriteBytes(ProgramFile("PDF"), "%PDF");
    platform::fake::FakeServices services;
    platform::install(&services);
    OpenDocumentation();
    platform::install(nullptr);
    ASSERT_EQ(services.shownBoxes().size(), 1u);
    const std::string& text = services.shownBoxes()[0].text;
    EXPECT_EQ(text.rfind("No program to show PDF files was found", 0), 0u) << text;
    EXPECT_NE(text.find(ProgramFile("PDF")), std::string::npos) << text;
}
