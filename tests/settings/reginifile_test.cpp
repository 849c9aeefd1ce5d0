/*
 * Tests t_reginifile, a settings store that reads and writes typed values (integers, hex, reals,
 * characters, booleans, text and lists) under a section. INI kinds use the given or default INI
 * file; registry kinds use a separate INI file whose section names are the root name plus the full
 * key path, with each value tagged by type. The fixture points the process-wide defaults and the
 * registry file into a temporary folder and resets both afterwards. Free functions join paths,
 * address single values by full path and read or write integer lists in an INI file directly.
 */
#include "settings/reginifile.h"

#include "base/programfile.h"
#include "settings/inifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <clocale>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

class SettingsStore : public ::testing::Test {
protected:
    // SetStoreDefaults fixes the default kind, application name, main file and history file; the
    // registry file lies in a subfolder that does not yet exist.
    void SetUp() override {
        mainFile = folder.File("kiv.INI");
        SetStoreDefaults(StoreKind::IniFile, "kiv", mainFile, folder.File("VAZEZUV.INI"));
        SetRegistryStoreFile(folder.File("config/kiv/registry.ini"));
    }
    void TearDown() override {
        // Both settings are global, so clearing them keeps one test's paths out of the next.
        SetRegistryStoreFile("");
        ResetStoreDefaults();
    }

    // A store on `content` in section S.
    std::unique_ptr<t_reginifile> StoreWith(const std::string& content) {
        WriteBytes(mainFile, content);
        // Each call rewrites the file and builds a new store on section S of it.
        return std::make_unique<t_reginifile>(10, "S", mainFile);
    }

    TestFolder folder;
    std::string mainFile;
};

TEST_F(SettingsStore, ReadIntegerReadsDecimalAndHexAndClamps) {
    const auto store = StoreWith("[S]\nA=20\nB=$10\nC=abc\nD=-7\nE= 12 \nF=$FFFFFFFF\n"
                                 "G=2147483648\nH=-2147483648\nI=$123456789\nJ=\nK=12abc\n");
    struct Case {
        const char* key;
        int defaultValue, maximum, minimum, expected;
    } cases[] = {
        {"A", 5, 10, 1, 10},     {"B", 5, 100, 1, 16}, {"Missing", 5, 10, 1, 5},
        {"A", 5, 0, 0, 20},      {"A", 5, 10, 10, 20}, {"Missing", 50, 10, 1, 10},
        {"C", 5, 0, 0, 5},       {"D", 5, 0, 0, -7},   {"D", 5, 10, 0, 0},
        {"E", 5, 0, 0, 12},      {"F", 5, 0, 0, -1},   {"G", 5, 0, 0, 5},
        {"H", 5, 0, 0, INT_MIN}, {"I", 5, 0, 0, 5},    {"J", 5, 0, 0, 5},
        {"K", 5, 0, 0, 5},
    };
    // Clamping applies only when the maximum is above the minimum, so 0/0 and 10/10 keep 20 while
    // 10/1 turns it into 10, -7 becomes 0 under 10/0, and even the default 50 is clamped to 10.
    // "$" marks hex and $FFFFFFFF wraps to -1; a decimal above INT_MAX, hex wider than 32 bits, an
    // empty value or trailing letters give the default, while surrounding spaces are allowed.
    for (const Case& c : cases)
        EXPECT_EQ(store->ReadInteger(c.key, c.defaultValue, c.maximum, c.minimum), c.expected)
            << c.key << " " << c.maximum << "/" << c.minimum;
}

TEST_F(SettingsStore, ReadRealTakesPointOrCommaButNotBoth) {
    const auto store = StoreWith("[S]\nP=1.5\nC=1,5\nB=1.5,2\nT=1..5\nX=abc\nBig=250\nE=1.5E2\n"
                                 "Empty=\nN=-0,25\n");
    // Neither the reading nor the writing may follow the process locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.utf8");
    struct Case {
        const char* key;
        double maximum, minimum, defaultValue, expected;
    } cases[] = {
        {"P", 0, 0, -1, 1.5},          {"C", 0, 0, -1, 1.5},     {"B", 0, 0, -1, -1},
        {"T", 0, 0, -1, -1},           {"X", 0, 0, -1, -1},      {"Missing", 0, 0, -1, -1},
        {"Big", 100, 0, -1, 100},      {"Big", 0, 100, -1, 250}, {"E", 0, 0, -1, 150},
        {"Missing", 100, 0, 500, 500}, {"Empty", 0, 0, -1, -1},  {"N", 0, -1, 7, -0.25},
    };
    // Either a point or a comma serves as the decimal separator, but both together or two points
    // give the default. Clamping works as for integers, so 250 becomes 100 under 100/0 and stays
    // 250 under 0/100; an exponent is read, and the default 500 comes back unclamped despite a
    // maximum of 100.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(store->ReadReal(c.key, c.maximum, c.minimum, c.defaultValue), c.expected)
            << c.key;
    // Two decimals give "0.50" with a point, although the locale set above uses a comma.
    store->WriteReal("W", 2, 0.5);
    EXPECT_EQ(store->ReadText("W"), "0.50");
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(SettingsStore, SmallReadersFollowTheirRules) {
    const auto store = StoreWith("[S]\nOne=x\nTwo=xy\nFive=5\nNeg=-3\nWord=yes\nT=abcdef\n");
    // Only a value of exactly one character is taken; anything else gives the default.
    EXPECT_EQ(store->ReadChar("One", '?'), 'x');
    EXPECT_EQ(store->ReadChar("Two", '?'), '?');
    EXPECT_EQ(store->ReadChar("Missing", '?'), '?');
    EXPECT_TRUE(store->ReadBool("Five", false)); // clamped into 0..1
    // -3 clamps to 0.
    EXPECT_FALSE(store->ReadBool("Neg", true));
    // A word that is no number gives the default, here true.
    EXPECT_TRUE(store->ReadBool("Word", true));
    EXPECT_FALSE(store->ReadBool("Missing", false));

    // The buffer holds four chars, so at most three characters fit before the terminating zero;
    // the result is the count copied.
    std::array<char, 4> buffer{'#', '#', '#', '#'};
    EXPECT_EQ(store->ReadTextInto("T", "", 10, buffer), 3u); // cut to the buffer
    EXPECT_STREQ(buffer.data(), "abc");
    EXPECT_EQ(store->ReadTextInto("T", "", 2, buffer), 2u); // cut to the maximum
    EXPECT_STREQ(buffer.data(), "ab");
    // The default text is cut the same way.
    EXPECT_EQ(store->ReadTextInto("Missing", "dflt", 10, buffer), 3u);
    EXPECT_STREQ(buffer.data(), "dfl");
}

TEST_F(SettingsStore, ListReadersKeepUnreadableItemsAndCountWhatTheyFound) {
    const auto store = StoreWith("[S]\nL=1,,x\nM=4,5,6,7\nH=$10, 7 ,$FFFFFFFF,$123456789\n"
                                 "U=-1,4294967295,$FF\nB=256,$FF,2,-1\nR=1.5,,x,-2,1,5\nE=\n");
    // Every slot starts at 9, so untouched ones show.
    std::array<std::int32_t, 4> v{9, 9, 9, 9};
    // An empty or unreadable item leaves its slot alone but is still counted, so "1,,x" gives 3.
    EXPECT_EQ(store->ReadIntegerList("L", 3, v), 3);
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{1, 9, 9, 9}));
    // Only the three requested items are read; the fourth slot keeps 9.
    EXPECT_EQ(store->ReadIntegerList("M", 3, v), 3);
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{4, 5, 6, 9}));
    // Items may be hex or padded with spaces; $FFFFFFFF wraps to -1, and the over-wide $123456789
    // is unreadable, so its slot keeps 9.
    EXPECT_EQ(store->ReadIntegerList("H", 4, v), 4);
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{16, 7, -1, 9}));
    EXPECT_EQ(store->ReadIntegerList("M", 99, v), 4); // never beyond the array
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{4, 5, 6, 7}));
    // A missing or empty value reads nothing, returns 0 and leaves the array as it was.
    EXPECT_EQ(store->ReadIntegerList("Missing", 4, v), 0);
    EXPECT_EQ(store->ReadIntegerList("E", 4, v), 0);
    EXPECT_EQ(v, (std::array<std::int32_t, 4>{4, 5, 6, 7}));

    std::array<std::uint32_t, 3> u{9, 9, 9};
    // For cardinals -1 is unreadable, 4294967295 fits and $FF is 255.
    EXPECT_EQ(store->ReadCardinalList("U", 3, u), 3);
    EXPECT_EQ(u, (std::array<std::uint32_t, 3>{9, 4294967295u, 255}));

    std::array<std::uint8_t, 4> b{9, 9, 9, 9};
    // For bytes 256 and -1 are out of range, so their slots keep 9, yet they still count.
    EXPECT_EQ(store->ReadByteList("B", 4, b), 4);
    EXPECT_EQ(b, (std::array<std::uint8_t, 4>{9, 255, 2, 9}));

    std::array<double, 6> r{9, 9, 9, 9, 9, 9};
    // Inside a list the comma separates items, so "1,5" reads as 1 and 5, not 1.5.
    EXPECT_EQ(store->ReadRealList("R", 6, r), 6);
    EXPECT_EQ(r, (std::array<double, 6>{1.5, 9, 9, -2, 1, 5}));
}

TEST_F(SettingsStore, WritersProduceTheStoredForms) {
    t_reginifile store(StoreKind::IniFile, "S", mainFile);
    const std::int32_t ints[] = {0, 65535, -1};
    const std::uint32_t cards[] = {0, 4294967295u};
    const std::uint8_t flags[] = {1, 0, 7};
    const bool bools[] = {false, true};
    const double reals[] = {1.5, -2, 0.125};
    struct Case {
        const char* key;
        std::function<void()> write;
        const char* stored;
    } cases[] = {
        {"C", [&] { store.WriteHex("C", 255); }, "$000000FF"},
        {"Z", [&] { store.WriteHex("Z", 0); }, "$0"},
        {"HL", [&] { store.WriteIntegerList("HL", 2, true, ints); }, "$0,$0000FFFF"},
        {"NL", [&] { store.WriteIntegerList("NL", 3, true, ints); }, "$0,$0000FFFF,$FFFFFFFF"},
        {"DL", [&] { store.WriteIntegerList("DL", 3, false, ints); }, "0,65535,-1"},
        {"CL", [&] { store.WriteCardinalList("CL", 2, cards); }, "0,4294967295"},
        {"BL", [&] { store.WriteBoolList("BL", 3, flags); }, "1,0,1"},
        {"BB", [&] { store.WriteBoolList("BB", 2, bools); }, "0,1"},
        {"RL", [&] { store.WriteRealList("RL", 3, reals, 2); }, "1.50,-2.00,0.13"},
        {"RA", [&] { store.WriteRealList("RA", 3, reals, -1); }, "1.5,-2,0.125"},
        {"Short", [&] { store.WriteIntegerList("Short", 9, false, ints); }, "0,65535,-1"},
        {"R", [&] { store.WriteReal("R", -1, 2.5); }, "2.5"},
        {"R3", [&] { store.WriteReal("R3", 3, 2.5); }, "2.500"},
        {"I", [&] { store.WriteInteger("I", -42); }, "-42"},
        {"B", [&] { store.WriteBool("B", true); }, "1"},
        {"Ch", [&] { store.WriteChar("Ch", 'x'); }, "x"},
        {"TB", [&] { store.WriteTextBuffer("TB", std::span<const char>("ab\0cd", 5)); }, "ab"},
    };
    const IniFile raw(mainFile);
    // WriteHex pads to eight digits except for zero, which stays "$0", and hex lists do the same
    // per item, with -1 as $FFFFFFFF. Any non-zero byte writes as 1, a count of decimals rounds
    // (0.125 to 0.13) while -1 writes the shortest form, a count past the array's end writes only
    // the array, and WriteTextBuffer stops at the first zero byte.
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(raw.Read("S", c.key), c.stored) << c.key;
    }
}

TEST_F(SettingsStore, IntegersAndBooleansGoToTheSectionOthersToTheSubsection) {
    t_reginifile store(StoreKind::IniFile, "Main", mainFile);
    // With a subsection set, the section is Main\Protokoll.
    store.SetPath(t_reginifile::PathLevel::Subsection, "Protokoll");
    EXPECT_EQ(store.IniSection(), "Main\\Protokoll");
    const std::int32_t list[] = {1, 2};
    const double reals[] = {1.5};
    store.WriteText("T", "a");
    store.WriteInteger("I", 1);
    store.WriteBool("Bo", true);
    store.WriteHex("H", 1);
    store.WriteReal("R", 1, 1.5);
    store.WriteChar("C", 'c');
    store.WriteIntegerList("L", 2, false, list);
    store.WriteRealList("RL", 1, reals, -1);
    // Flush writes the pending values; text, hex, real, char and list values land under the
    // subsection, while integers and booleans go to [Main].
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadBytes(mainFile), "[Main\\Protokoll]\r\nT=a\r\nH=$00000001\r\nR=1.5\r\nC=c\r\n"
                                   "L=1,2\r\nRL=1.5\r\n\r\n[Main]\r\nI=1\r\nBo=1\r\n");
    // Reading follows the same rule, so each reads back.
    EXPECT_EQ(store.ReadText("T"), "a");
    EXPECT_EQ(store.ReadInteger("I", 0), 1);
    EXPECT_TRUE(store.ReadBool("Bo", false));

    store.SetPath(t_reginifile::PathLevel::Subsection, ""); // no subsection: everything in [Main]
    EXPECT_EQ(store.IniSection(), "Main");
    EXPECT_EQ(store.ReadText("T", "none"), "none");
    store.SetPath(t_reginifile::PathLevel::Section, "Other");
    EXPECT_EQ(store.ReadInteger("I", 7), 7);
}

TEST_F(SettingsStore, EveryValueTypeReadsBackFromTheFile) {
    const std::int32_t ints[] = {INT_MIN, -1, 0, INT_MAX};
    const std::uint32_t cards[] = {0, 1, 4294967295u};
    const std::uint8_t flags[] = {1, 0, 1};
    const double reals[] = {-1.25, 0, 1e-6, 123456.789};
    // Empty and padded texts, quotes, separator characters, bytes above 127 and a 1024-character
    // text must all survive the file form unchanged.
    const std::string texts[] = {"plain",
                                 "",
                                 "  padded  ",
                                 "'quoted'",
                                 "a;b=c,d",
                                 "\xC4\xD6\xDC\xDF",
                                 std::string(1024, 'L')};
    {
        // The store goes out of scope before the copy, so its writes must be on disk by then.
        t_reginifile store(StoreKind::IniFile, "Main", mainFile);
        store.SetPath(t_reginifile::PathLevel::Subsection, "Sub");
        for (size_t i = 0; i < std::size(texts); ++i)
            store.WriteText("T" + std::to_string(i), texts[i]);
        store.WriteInteger("IMin", INT_MIN);
        store.WriteInteger("IMax", INT_MAX);
        store.WriteBool("B", false);
        store.WriteHex("H", 0xDEADBEEF);
        store.WriteReal("R", -1, -0.1);
        store.WriteChar("Blank", ' ');
        store.WriteChar("Quote", '\'');
        store.WriteIntegerList("IL", 4, false, ints);
        store.WriteIntegerList("HL", 4, true, ints);
        store.WriteCardinalList("CL", 3, cards);
        store.WriteBoolList("BL", 3, flags);
        store.WriteRealList("RL", 4, reals, -1);
    }
    // A copy under another name is parsed from the bytes on disk.
    const std::string copy = folder.File("copy.INI");
    fs::copy_file(mainFile, copy);
    t_reginifile store(StoreKind::IniFile, "Main", copy);
    store.SetPath(t_reginifile::PathLevel::Subsection, "Sub");
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store.ReadText("T" + std::to_string(i), "missing"), texts[i]) << i;
    EXPECT_EQ(store.ReadInteger("IMin", 0), INT_MIN);
    EXPECT_EQ(store.ReadInteger("IMax", 0), INT_MAX);
    EXPECT_FALSE(store.ReadBool("B", true));
    std::int32_t hex[1] = {0};
    EXPECT_EQ(store.ReadIntegerList("H", 1, hex), 1);
    // A hex value above INT_MAX comes back as a negative int32 with the same bits.
    EXPECT_EQ(static_cast<std::uint32_t>(hex[0]), 0xDEADBEEFu);
    EXPECT_DOUBLE_EQ(store.ReadReal("R", 0, 0, 9), -0.1);
    EXPECT_EQ(store.ReadChar("Blank", '?'), ' ');
    EXPECT_EQ(store.ReadChar("Quote", '?'), '\'');
    // Decimal and hex lists both restore INT_MIN and INT_MAX exactly.
    for (const char* key : {"IL", "HL"}) {
        std::int32_t back[4] = {};
        EXPECT_EQ(store.ReadIntegerList(key, 4, back), 4);
        EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(ints))) << key;
    }
    std::uint32_t cardsBack[3] = {};
    EXPECT_EQ(store.ReadCardinalList("CL", 3, cardsBack), 3);
    EXPECT_TRUE(std::equal(std::begin(cardsBack), std::end(cardsBack), std::begin(cards)));
    std::uint8_t flagsBack[3] = {};
    EXPECT_EQ(store.ReadByteList("BL", 3, flagsBack), 3);
    EXPECT_TRUE(std::equal(std::begin(flagsBack), std::end(flagsBack), std::begin(flags)));
    // Reals written with -1 decimals compare exactly, including 1e-6 and 123456.789.
    double realsBack[4] = {};
    EXPECT_EQ(store.ReadRealList("RL", 4, realsBack), 4);
    EXPECT_TRUE(std::equal(std::begin(realsBack), std::end(realsBack), std::begin(reals)));
}

TEST_F(SettingsStore, LongValuesAreCutAt1024ButListsAreReadWhole) {
    t_reginifile store(StoreKind::IniFile, "S", mainFile);
    store.WriteText("T", std::string(1500, 'x'));
    // A single text value reads back as its first 1024 characters.
    EXPECT_EQ(store.ReadText("T"), std::string(1024, 'x'));
    // 300 items of "123456" (2099 characters): a cut would turn the item at the cut into 12.
    std::vector<std::int32_t> values(300, 123456);
    store.WriteIntegerList("L", 300, false, values);
    std::vector<std::int32_t> back(300, 0);
    EXPECT_EQ(store.ReadIntegerList("L", 300, back), 300);
    EXPECT_EQ(back, values);
}

TEST_F(SettingsStore, EraseSectionRemovesTheSectionAndDeleteValueOneKey) {
    WriteBytes(mainFile, "[Main]\nI=1\n[Main\\Sub]\nT=a\nU=b\n[Other]\nI=2\n");
    {
        t_reginifile store(StoreKind::IniFile, "Main", mainFile);
        store.SetPath(t_reginifile::PathLevel::Subsection, "Sub");
        // T is text, so DeleteValue removes it from the subsection.
        store.DeleteValue("T");
        store.EraseSection(); // the section without its subsection
    }
    // Leaving the scope writes the file back with CRLF line ends.
    EXPECT_EQ(ReadBytes(mainFile), "[Main\\Sub]\r\nU=b\r\n[Other]\r\nI=2\r\n");
}

TEST_F(SettingsStore, AnEmptyBaseMeansTheMainSettingsFile) {
    {
        // The Default kind with no base takes the kind and the file that SetUp passed to
        // SetStoreDefaults.
        t_reginifile store(StoreKind::Default, "Main");
        EXPECT_EQ(store.Base(), mainFile);
        store.WriteInteger("I", 3);
    }
    EXPECT_EQ(ReadBytes(mainFile), "[Main]\r\nI=3\r\n");
    EXPECT_EQ(MainSettingsFile(), mainFile);
    EXPECT_EQ(HistorySettingsFile(), folder.File("VAZEZUV.INI"));
    EXPECT_EQ(ApplicationName(), "kiv");
    // HistorySection joins "History" and the name with a backslash.
    EXPECT_EQ(HistorySection("Files"), "History\\Files");
}

// Once reset, the files follow the program location again instead of staying where a finished
// configuration put them.
TEST_F(SettingsStore, ResetDefaultsFollowTheProgramLocationAgain) {
    const std::string home = folder.File("home");
    fs::create_directories(home);
    // ProgramFile and ProgramFolder derive from the folder and name given here.
    SetProgramLocation(home, "kiv");
    // The reset drops SetUp's values: the kind becomes IniFile, both files follow the program
    // location, and the application name is empty.
    ResetStoreDefaults();
    EXPECT_EQ(DefaultStoreKind(), StoreKind::IniFile);
    EXPECT_EQ(MainSettingsFile(), ProgramFile("INI"));
    EXPECT_EQ(HistorySettingsFile(), ProgramFolder() + "VAZEZUV.INI");
    EXPECT_NE(MainSettingsFile(), mainFile);
    EXPECT_EQ(ApplicationName(), "");
    // A default store now writes to the INI file beside the program.
    t_reginifile(StoreKind::Default, "Main").WriteInteger("I", 4);
    EXPECT_EQ(ReadBytes(ProgramFile("INI")), "[Main]\r\nI=4\r\n");
}

TEST_F(SettingsStore, SetPathOfTheBaseSwitchesFiles) {
    const std::string other = folder.File("other.ini");
    t_reginifile store(StoreKind::IniFile, "S", mainFile);
    store.WriteText("k", "first");
    // Later writes go to the new file, while the earlier write stays in the first one.
    store.SetPath(t_reginifile::PathLevel::Base, other);
    store.WriteText("k", "second");
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadBytes(mainFile), "[S]\r\nk=first\r\n");
    EXPECT_EQ(ReadBytes(other), "[S]\r\nk=second\r\n");
}

TEST(JoinPath, JoinsTrimmedPartsWithOneBackslash) {
    struct Case {
        std::string joined, expected;
    } cases[] = {
        {JoinPath("Main", "Protokoll"), "Main\\Protokoll"},
        {JoinPath("Main", ""), "Main\\"},
        {JoinPath(" Main ", " Druck "), "Main\\Druck"},
        {JoinPath("Main\\", "\\Druck"), "Main\\Druck"},
        {JoinPath("", "Druck"), "Druck"},
        {JoinPath("\\Software\\NUV\\kiv", "Main", "", "x"), "\\Software\\NUV\\kiv\\Main\\x"},
        {JoinPath("History", std::string("Files")), "History\\Files"},
    };
    // Spaces around parts and backslashes at the joints are trimmed. An empty first part adds no
    // backslash, an empty second of two leaves a trailing one, an empty middle part is skipped,
    // and a leading backslash on the first part is kept.
    for (const Case& c : cases)
        EXPECT_EQ(c.joined, c.expected);
}

TEST_F(SettingsStore, SingleValuesByPath) {
    std::string value = "v";
    // The last path part is the key and the rest the section, here Main\Protokoll in the default
    // store.
    SettingByPath(SettingMode::Write, "Main\\Protokoll\\Key", value);
    value = "dflt";
    SettingByPath(SettingMode::Read, "Main\\Protokoll\\Key", value);
    EXPECT_EQ(value, "v");
    value = "dflt";
    SettingByPath(SettingMode::Read, "Main\\Protokoll\\Missing", value);
    EXPECT_EQ(value, "dflt");
    SettingByPath(7, "Main\\Protokoll\\Key", value); // neither read nor write

    std::string key;
    // OpenForPath splits the path the same way and returns the key through its out argument.
    const auto store = OpenForPath(StoreKind::Default, "Main\\Protokoll\\Key", key);
    EXPECT_EQ(key, "Key");
    EXPECT_EQ(store->Section(), "Main\\Protokoll");
    EXPECT_EQ(store->ReadText(key), "v");
    ASSERT_TRUE(store->Flush());
    // Key still holds v, so the call with mode 7 wrote nothing.
    EXPECT_EQ(ReadBytes(mainFile), "[Main\\Protokoll]\r\nKey=v\r\n");
}

TEST_F(SettingsStore, DirectIniIntegerLists) {
    const std::string file = folder.File("pos.ini");
    const int place[] = {10, -20, 300, 400};
    // The last argument selects hex, as for WriteIntegerList, so -20 becomes $FFFFFFEC.
    WriteIniIntegerList(file, "Windowposition", "Window1", place, 4, false);
    WriteIniIntegerList(file, "Windowposition", "Window2", place, 2, true);
    EXPECT_EQ(ReadBytes(file),
              "[Windowposition]\r\nWindow1=10,-20,300,400\r\nWindow2=$0000000A,$FFFFFFEC\r\n");
    int back[4] = {1, 2, 3, 4};
    // Section and key match regardless of case; only two items exist, so the count is 2 and the
    // last slots keep 3 and 4.
    EXPECT_EQ(ReadIniIntegerList(file, "windowposition", "window2", back, 4), 2);
    EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{10, -20, 3, 4}));
    EXPECT_EQ(ReadIniIntegerList(file, "Windowposition", "Window1", back, 4), 4);
    EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{10, -20, 300, 400}));
}

TEST_F(SettingsStore, RegistryKindsKeepTypedValuesUnderTheFullKeyPath) {
    const std::string registry = RegistryStoreFile();
    ASSERT_FALSE(fs::exists(fs::path(registry).parent_path())); // made by the first write
    {
        // The key path is the base, then the section Main, then any subsection.
        t_reginifile store(StoreKind::CurrentUser, "Main", "\\Software\\NUV\\kiv");
        EXPECT_TRUE(store.IsRegistry());
        store.SetPath(t_reginifile::PathLevel::Subsection, "Druck");
        EXPECT_EQ(store.KeyPath(), "\\Software\\NUV\\kiv\\Main\\Druck");
        store.WriteText("T", "  text ");
        store.WriteInteger("I", -5); // integers too stay under the full path
        store.WriteReal("R", 2, 1.5);
        const std::int32_t list[] = {1, 2};
        store.WriteIntegerList("L", 2, false, list);
        store.WriteText("dword", "dword:00000001"); // a string that looks like an integer
    }
    // Text keeps its spaces behind "sz:", and an integer becomes "dword:" with eight hex digits.
    const IniFile raw(registry);
    const std::string section = "HKEY_CURRENT_USER\\Software\\NUV\\kiv\\Main\\Druck";
    EXPECT_EQ(raw.Read(section, "T"), "sz:  text ");
    EXPECT_EQ(raw.Read(section, "I"), "dword:FFFFFFFB");

    t_reginifile store(StoreKind::CurrentUser, "Main", "\\Software\\NUV\\kiv");
    store.SetPath(t_reginifile::PathLevel::Subsection, "Druck");
    EXPECT_EQ(store.ReadText("T"), "  text ");
    EXPECT_EQ(store.ReadInteger("I", 0), -5);
    EXPECT_EQ(store.ReadInteger("T", 7), 7);        // a string is no integer
    EXPECT_EQ(store.ReadText("I", "none"), "none"); // an integer is no string
    EXPECT_EQ(store.ReadInteger("dword", 7), 7);
    EXPECT_EQ(store.ReadText("dword"), "dword:00000001");
    EXPECT_DOUBLE_EQ(store.ReadReal("R", 0, 0, 0), 1.5);
    std::int32_t back[2] = {};
    EXPECT_EQ(store.ReadIntegerList("L", 2, back), 2);
    EXPECT_EQ(back[1], 2);
    store.DeleteValue("T");
    EXPECT_EQ(store.ReadText("T", "gone"), "gone");

    // Another root is another tree; the INI file was never touched.
    EXPECT_EQ(
        t_reginifile(StoreKind::ClassesRoot, "Main", "\\Software\\NUV\\kiv").ReadInteger("I", 0),
        0);
    EXPECT_FALSE(fs::exists(mainFile));

    // Erasing deletes the key path and the keys below it, nothing beside it.
    t_reginifile(StoreKind::CurrentUser, "Main\\Beside", "\\Software\\NUV\\kiv")
        .WriteInteger("X", 1);
    // Erasing through kind 2 clears Main\Druck, so kind 2 reaches the CurrentUser tree and
    // EraseSection takes the keys below its path too.
    t_reginifile top(2, "Main", "\\Software\\NUV\\kiv");
    top.WriteInteger("Top", 1);
    top.EraseSection();
    EXPECT_EQ(store.ReadInteger("I", 0), 0);
    EXPECT_EQ(top.ReadInteger("Top", 0), 0);
    EXPECT_EQ(
        t_reginifile(StoreKind::CurrentUser, "Mainly", "\\Software\\NUV\\kiv").ReadInteger("X", 0),
        0);
}

TEST_F(SettingsStore, StoreKindsSelectTheStoreAndRoot) {
    struct Case {
        int defaultKind, kind;
        bool registry;
        const char* root; // section prefix in the registry store
    } cases[] = {
        {10, 10, false, ""},
        {10, 0, false, ""},
        {10, 8, false, ""},
        {10, -1, false, ""},
        {10, 1, true, "HKEY_LOCAL_MACHINE"},
        {0, 0, true, "HKEY_LOCAL_MACHINE"},
        {2, 0, true, "HKEY_CURRENT_USER"},
        {10, 4, true, "HKEY_USERS"},
        {10, 7, true, "HKEY_DYN_DATA"},
    };
    // With default 10, kinds 10, 0, 8 and -1 use the INI file, and 1, 4 and 7 choose registry
    // roots. Kind 0 follows the default kind, so defaults 0 and 2 give the local machine and
    // current user roots.
    for (const Case& c : cases) {
        SetStoreDefaults(c.defaultKind, "kiv", mainFile, "");
        t_reginifile store(c.kind, "S", "\\Base");
        EXPECT_EQ(store.IsRegistry(), c.registry) << c.defaultKind << "/" << c.kind;
        if (!c.registry) continue;
        store.WriteInteger("k", 1);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(IniFile(RegistryStoreFile()).Read(std::string(c.root) + "\\Base\\S", "k"),
                  "dword:00000001")
            << c.defaultKind << "/" << c.kind;
        // Each registry case erases its section after checking it.
        store.EraseSection();
    }
}

} // namespace
