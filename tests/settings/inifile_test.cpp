/*
 * Exercises IniFile, the INI reader and writer beneath the settings. The tests cover its parsing
 * rules, rewrites that keep unchanged lines, and the name checks that refuse keys and sections
 * which would break the format. Objects on one file share a process-wide document, so every object
 * on the file sees a write, which reaches the disk on Flush or when the writing object is
 * destroyed. The document notices when another program changes the file and merges its pending
 * writes onto the new contents. A failed write leaves the old file in place and drops the change,
 * and TidyIniFile normalises blank lines, taking pending changes along.
 */
#include "settings/inifile.h"

#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Another name for the same bytes: an IniFile on it parses the file anew, so what it reads is
// what is really on disk, not what the process-wide document remembers.
std::unique_ptr<IniFile> ReadFromDisk(const std::string& path) {
    // Gives each call a new name, so every copy gets a document of its own rather than one an
    // earlier call may still hold.
    static int copies = 0;
    const std::string copy = path + ".copy" + std::to_string(++copies);
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    return std::make_unique<IniFile>(copy);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename());
    // Sorted so that comparing with an expected list does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IniFile, ReadsPrivateProfileSyntax) {
    TestFolder folder;
    const std::string path = folder.File("a.ini");
    // The content mixes line endings, a comment, quotes, a line without '=', a second [main],
    // bytes above 127, and a last section that lacks its ']' and final newline.
    WriteBytes(path, "top=ignored\n"
                     "[Main]\r\n"
                     "; a comment=not a value\n"
                     "  Key One  =  spaced value  \r\n"
                     "quoted='kept inside'\n"
                     "dquoted=\"  blanks  \"\n"
                     "half='open\n"
                     "empty=\n"
                     "just a line\n"
                     "[ Other ]\n"
                     "x=1\n"
                     "[main]\n"
                     "late=from the second [Main]\n"
                     "quoted=shadowed by the first\n"
                     "[\xC4rger]\n"
                     "\xDC=umlaut\n"
                     "[NoEnd\n"
                     "y=2");
    const IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"Main", "key one", "spaced value"},
        {"MAIN", "KEY ONE", "spaced value"},
        {" Main ", " Key One ", "spaced value"},
        {"Main", "quoted", "kept inside"},
        {"Main", "dquoted", "  blanks  "},
        {"Main", "half", "'open"},
        {"Main", "empty", ""},
        {"Main", "; a comment", std::nullopt},
        {"Main", "just a line", std::nullopt},
        {"Main", "top", std::nullopt},
        {"Other", "x", "1"},
        {"Main", "late", "from the second [Main]"},
        {"Main", "x", std::nullopt},
        {"\xE4rger", "\xFC", "umlaut"},
        {"NoEnd", "y", "2"},
        {"Missing", "x", std::nullopt},
    };
    // Names are trimmed and matched without regard to case. When a section appears twice, the
    // first value for a key wins, and keys found only in the later copy are added. A line before
    // any section, a comment, or a line without '=' gives no key.
    for (const Case& c : cases)
        EXPECT_EQ(ini.Read(c.section, c.key), c.value) << c.section << " / " << c.key;
    // ReadString returns its default where Read gives nullopt.
    EXPECT_EQ(ini.ReadString("Main", "nothing", "dflt"), "dflt");
    EXPECT_TRUE(ini.HasSection("other"));
    EXPECT_FALSE(ini.HasSection("Missing"));
}

TEST(IniFile, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    TestFolder folder;
    const std::string path = folder.File("new.ini");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.Read("S", "k"), std::nullopt);
        EXPECT_TRUE(ini.Flush()); // nothing to write: still no file
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(ini.EraseSection("S"));
        // Write succeeds without touching the disk; the file, with CRLF endings, appears when ini
        // goes out of scope.
        EXPECT_TRUE(ini.Write("S", "k", "v"));
    }
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=v\r\n");
}

TEST(IniFile, RewriteKeepsEverythingButTheChangedLines) {
    TestFolder folder;
    const std::string path = folder.File("keep.ini");
    WriteBytes(path, "; header comment\n"
                     "[Main]\n"
                     "KeY = old\n"
                     "unknown line\n"
                     "Same = 1\n"
                     "\n"
                     "[Next]\n"
                     "a=\xE9t\xE9\n");
    {
        IniFile ini(path);
        ini.Write("main", "key", "new"); // existing key: its spelling stays
        ini.Write("MAIN", "Same", "1");  // same value: line untouched
        ini.Write("Main", "Added", "x"); // new key after the section's last line
        ini.Write("Third", "b", "\xFC"); // new section at the end
    }
    // After the rewrite every line ends in CRLF. A changed line is rebuilt as key=value without
    // its old spaces, while untouched lines, comments and ignored lines keep their text. Bytes
    // above 127 pass through unchanged. The added key goes before the blank line that closed
    // [Main], and the new section follows a blank line.
    EXPECT_EQ(ReadBytes(path), "; header comment\r\n"
                               "[Main]\r\n"
                               "KeY=new\r\n"
                               "unknown line\r\n"
                               "Same = 1\r\n"
                               "Added=x\r\n"
                               "\r\n"
                               "[Next]\r\n"
                               "a=\xE9t\xE9\r\n"
                               "\r\n"
                               "[Third]\r\n"
                               "b=\xFC\r\n");
}

TEST(IniFile, EveryValueReadsBackAsWritten) {
    TestFolder folder;
    const std::string path = folder.File("values.ini");
    // Leading and trailing blanks and surrounding quotes, which the reader trims or strips, still
    // come back exactly as written.
    struct Case {
        std::string written, read;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"  leading", "  leading"},
        {"trailing\t", "trailing\t"},
        {"'quoted'", "'quoted'"},
        {"\"double\"", "\"double\""},
        {"\"", "\""},
        {"a=b;c [d]", "a=b;c [d]"},
        {"two\r\nlines\nhere", "two lines here"}, // a line break would start a new line
        {"\x80\xE4\xFF", "\x80\xE4\xFF"},
    };
    {
        IniFile ini(path);
        for (size_t i = 0; i < std::size(cases); ++i)
            ini.Write("S", "k" + std::to_string(i), cases[i].written);
    }
    // Reading from a copy makes the values come from the bytes on disk, not from the shared
    // document.
    const auto disk = ReadFromDisk(path);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(disk->Read("S", "k" + std::to_string(i)), cases[i].read) << cases[i].written;
    // The flattened line did not create a key of its own.
    EXPECT_EQ(disk->Read("S", "here"), std::nullopt);
}

TEST(IniFile, ValuesAreCutAt1024CharactersOnlyWhenAsked) {
    TestFolder folder;
    IniFile ini(folder.File("long.ini"));
    const std::string long1500(1500, 'x');
    ini.Write("S", "k", long1500);
    EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(1024, 'x'));
    EXPECT_EQ(ini.Read("S", "k"), long1500);
}

TEST(IniFile, RefusesNamesThatWouldBreakTheFile) {
    TestFolder folder;
    const std::string path = folder.File("names.ini");
    WriteBytes(path, "[S]\r\nk=1\r\n");
    IniFile ini(path);
    const std::pair<std::string, std::string> refused[] = {
        {"S", ""},     {"S", "a=b"}, {"S", ";c"},     {"S", "[x]"},
        {"S", "a\nb"}, {"a]b", "k"}, {"a\r\nb", "k"},
    };
    // Each refused Write returns false and leaves no trace: the name cannot be read back, and the
    // file keeps its bytes.
    for (const auto& [section, key] : refused) {
        EXPECT_FALSE(ini.Write(section, key, "v")) << section << " / " << key;
        EXPECT_EQ(ini.Read(section, key), std::nullopt);
    }
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=1\r\n");
}

TEST(IniFile, EraseSectionRemovesEveryCopyAndDeleteKeyEveryEntry) {
    TestFolder folder;
    const std::string path = folder.File("erase.ini");
    WriteBytes(path, "[A]\nk=1\n; note\n[Keep]\nk=2\n[a]\nk=3\n[A\\Sub]\nk=4\n[B]\nk=5\nk=6\n");
    {
        IniFile ini(path);
        // Erasing matches both [A] and [a] and takes the comment line inside [A] along, but leaves
        // [A\Sub] in place.
        EXPECT_TRUE(ini.EraseSection("a"));
        // DeleteKey drops both k lines of [B] and keeps the header; the second call finds nothing.
        EXPECT_TRUE(ini.DeleteKey("B", "K"));
        EXPECT_FALSE(ini.DeleteKey("B", "K"));
        EXPECT_EQ(ini.Read("A", "k"), std::nullopt);
    }
    EXPECT_EQ(ReadBytes(path), "[Keep]\r\nk=2\r\n[A\\Sub]\r\nk=4\r\n[B]\r\n");
    IniFile ini(path);
    // EraseSectionTree also removes the sections below the name, those named with a backslash
    // after it.
    EXPECT_TRUE(ini.EraseSectionTree("a"));
    EXPECT_FALSE(ini.HasSection("A\\Sub"));
    EXPECT_TRUE(ini.HasSection("Keep"));
}

TEST(IniFile, AllObjectsOnAFileShareWhatWasWritten) {
    TestFolder folder;
    const std::string path = folder.File("shared.ini");
    WriteBytes(path, "[S]\r\nk=old\r\n");
    auto writer = std::make_unique<IniFile>(path);
    writer->Write("S", "k", "new");
    const IniFile reader(folder.Path() + "/./shared.ini"); // another spelling of the path
    EXPECT_EQ(reader.Read("S", "k"), "new");
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=old\r\n"); // not on disk before the writer is done
    // Destroying the writer writes the file even though reader is still alive.
    writer.reset();
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new\r\n");
}

TEST(IniFile, ChangesOfOtherProgramsAreSeenAndMergedWithPendingOnes) {
    TestFolder folder;
    const std::string path = folder.File("external.ini");
    IniFile ini(path);
    ini.Write("S", "mine", "1");
    ASSERT_TRUE(ini.Flush());

    WriteBytes(path, "[S]\r\nmine=1\r\ntheirs=2\r\n");
    // The file changed behind the object's back, and the next Read sees the change without a
    // Flush.
    EXPECT_EQ(ini.Read("S", "theirs"), "2");

    ini.Write("S", "mine", "3"); // pending while the other program writes again
    WriteBytes(path, "[S]\r\nmine=1\r\ntheirs=4\r\n; theirs too\r\n");
    EXPECT_EQ(ini.Read("S", "theirs"), "4");
    // The pending write survives the reload and is laid over the other program's contents, whose
    // comment line the Flush keeps.
    EXPECT_EQ(ini.Read("S", "mine"), "3");
    ASSERT_TRUE(ini.Flush());
    EXPECT_EQ(ReadBytes(path), "[S]\r\nmine=3\r\ntheirs=4\r\n; theirs too\r\n");

    fs::remove(path); // e.g. the start-up option that resets the configuration
    // With the file gone and nothing pending, the object reads as empty.
    EXPECT_EQ(ini.Read("S", "mine"), std::nullopt);
}

// A file size limit makes the write of the new contents fail half-way, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Only the soft limit is lowered, so the destructor can raise it back to the saved value.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(IniFile, AFailedWriteLeavesTheOldFileAndForgetsTheChange) {
    TestFolder folder;
    const std::string path = folder.File("safe.ini");
    const std::string old = "[S]\r\nk=old\r\n";
    WriteBytes(path, old);
    {
        IniFile ini(path);
        ini.Write("S", "k", std::string(5000, 'n'));
        // Write only changes the shared document, so the limit can come after it and still make
        // the Flush of 5000 bytes fail. The limit is lifted before ini is destroyed, but the
        // failed change was dropped, so the destructor has nothing to write.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(ini.Flush());
        EXPECT_EQ(ini.Read("S", "k"), "old"); // what is stored, not what was wanted
    }
    EXPECT_EQ(ReadBytes(path), old);
    // No file from the failed attempt remains beside the original.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"safe.ini"});
}

TEST(IniFile, WritesThatCannotReachTheDiskAreReportedByFlush) {
    TestFolder folder;
    fs::create_directory(folder.File("dir.ini"));
    // One path lies in a missing folder and the other is a directory, so neither can be replaced
    // by a file.
    const std::string targets[] = {folder.File("no/such/folder/a.ini"), folder.File("dir.ini")};
    for (const std::string& target : targets) {
        IniFile ini(target);
        ini.Write("S", "k", "v");
        EXPECT_FALSE(ini.Flush()) << target;
        // The change was dropped, so the document again reflects the disk, where the key does not
        // exist.
        EXPECT_EQ(ini.Read("S", "k"), std::nullopt) << target;
    }
    // The directory stays untouched, and no stray file is left in the folder.
    EXPECT_TRUE(fs::is_directory(folder.File("dir.ini")));
    EXPECT_TRUE(fs::is_empty(folder.File("dir.ini")));
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"dir.ini"});
}

TEST(IniFile, ReplacingKeepsPermissionsAndFollowsSymbolicLinks) {
    TestFolder folder;
    const std::string real = folder.File("real.ini");
    const std::string link = folder.File("link.ini");
    WriteBytes(real, "[S]\r\nk=1\r\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, link);
    {
        // Written through the link: the link stays a link, and the target gets the new bytes while
        // keeping mode 0640.
        IniFile ini(link);
        ini.Write("S", "k", "2");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[S]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(TidyIniFile, RemovesBlankLinesAndSeparatesSections) {
    TestFolder folder;
    const std::string path = folder.File("tidy.ini");
    WriteBytes(path, "\n  \r\n[A]\na=1\n\n\t\nb=2\n[B]\n\n[C]\nc=3\n; end\n\n");
    EXPECT_TRUE(TidyIniFile(path));
    // Blank and whitespace-only lines are dropped, the first section gets no blank line before it,
    // each later one gets exactly one, and every ending becomes CRLF.
    EXPECT_EQ(ReadBytes(path), "[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\n\r\n[C]\r\nc=3\r\n; end\r\n");

    // A missing file is reported as false and is not created.
    EXPECT_FALSE(TidyIniFile(folder.File("missing.ini")));
    EXPECT_FALSE(fs::exists(folder.File("missing.ini")));
}

TEST(TidyIniFile, TakesChangesNotYetWrittenAlong) {
    TestFolder folder;
    const std::string path = folder.File("pending.ini");
    WriteBytes(path, "\r\n[A]\r\n\r\na=1\r\n");
    IniFile ini(path);
    ini.Write("B", "b", "2"); // still pending
    // The pending write to [B] is part of the tidied file.
    EXPECT_TRUE(TidyIniFile(path));
    EXPECT_EQ(ReadBytes(path), "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
    // The object goes on working with the tidied contents, so its later Flush changes only the a
    // line.
    ini.Write("A", "a", "3");
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ(ReadBytes(path), "[A]\r\na=3\r\n\r\n[B]\r\nb=2\r\n");
}

} // namespace
