#include "base/messagetext.h"
#include "platform/fake/fakeservices.h"
#include "records/protocolentrylist.h"
#include "records/protokollzusatz.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A small list with one entry of each kind the engine formats: a text, a negative number, a
// number without value, a table of three texts, and two tables without rows.
class TemplateFixture : public ::testing::Test {
protected:
    TemplateFixture() {
        list.AddTextEntry("@X@", "S", 0, 0, &text);
        list.AddTextEntry("@N@", "D", 0, 0, &number);
        list.AddTextEntry("@M@", "D", 0, 0, {});
        list.AddTextEntry("@T@", "E", 0, 0, &rows);
        list.AddTextEntry("@EMPTY@", "E", 0, 0, {});
        list.AddTextEntry("@NONE@", "E", 0, 0, &noRows);
    }

    std::vector<std::string> Produce(std::vector<std::string> lines, char separator = ',') {
        errors = list.repl_template(lines, nullptr, 0, separator);
        return lines;
    }

    std::string text = "abc";
    double number = -1.25;
    std::vector<std::string> rows{"one", "two", "three"};
    std::vector<std::string> noRows;
    t_protocoleditorentrylist list;
    std::vector<FormulaError> errors;
};

TEST_F(TemplateFixture, LinesBecomeRecordLines) {
    struct Case {
        const char* line;
        const char* record; // what the line becomes
        int error;          // the formula error reported for it, 0 none
    };
    const Case cases[] = {
        // Field lengths: texts are padded, never cut; numbers formatted and given the separator.
        {"@X@|@X,5@|@X,-5@|@X,2@", "abc|  abc|abc  |abc", 0},
        {"@N,8,3@|@N,-8,1@|@N@", "  -1,250|-1,3    |-1,25", 0},
        // Inside a formula the point stays and a negative value is bracketed; the result takes
        // the separator.
        {"[@(@N@*2,8,3)]", "[  -2,500]", 0},
        {"[@(2*3)] [@(10/4,0,2)]", "[6] [2,50]", 0},
        // A negative length left-aligns a formula as it does a number, in the width its
        // blanks take when it fails.
        {"[@(1+1,-6)][@(10/4,-6,1)][@N,-6,1@][@(1/0,-6)] @X@",
         "[2     ][2,5   ][-1,3  ][      ] abc", -4},
        // A number without value: blanks of its length, and a formula over it becomes blanks.
        {"[@M,4@] [@M@] [@(@M@+1,3)]", "[    ] [] [   ]", 0},
        // The wildcard's own commas are taken as the formula's format: "3@*2" is no decimals.
        {"@(@N,8,3@*2)", "@(  -1.250*2)", -4},
        // Syntax errors: blanks of the length where the line has wildcards, else the template.
        {"@(1+,5) @X@", "      abc", -4},
        {"@(1+,5)", "@(1+,5)", -4},
        {"@(1/0,6,2) @X@", "       abc", -4},
        // Empty, unbalanced, and non-numeric formulas stay as written.
        {"@() @X@", "@() abc", -1},
        {"@(3*(2+1) @X@", "@(3*(2+1) abc", -2},
        {"@(@X@+1)", "@(abc+1)", -3},
        // A failing formula ends the pass: the one before it is replaced, the one after not.
        {"@(1+1) @(2+,3) @(3+3) @X@", "2     @(3+3) abc", -4},
        // Unknown wildcards, a lone "@" and a comment line stay as written.
        {"@NOSUCH@ @X@ a@b", "@NOSUCH@ abc a@b", 0},
        {"  @@ note @X@ @(1+)", "  @@ note @X@ @(1+)", 0},
        {"@\\page", "@\\page", 0},
        // Names are case-sensitive, and a text entry takes one number only.
        {"@x@ @X,1,2@", "@x@ @X,1,2@", 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> record = Produce({c.line});
        ASSERT_EQ(record.size(), 1u) << c.line;
        EXPECT_EQ(record[0], c.record) << c.line;
        if (c.error == 0) {
            EXPECT_TRUE(errors.empty()) << c.line;
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.line;
            EXPECT_EQ(errors[0].code, c.error) << c.line;
        }
    }
}

TEST_F(TemplateFixture, DecimalPointKeepsNumbersAsTheyAre) {
    EXPECT_EQ(Produce({"@N,8,3@ @(@N@*2,8,3)"}, '.')[0], "  -1.250   -2.500");
}

TEST_F(TemplateFixture, TableLinesRepeatPerRowUpToTheLimit) {
    EXPECT_EQ(
        Joined(Produce({"a", "[@T@|@T,-6@|@T,3@] @(2*3,4,1)", "@EMPTY@ gone", "@NONE@ gone", "b"})),
        "a\n[one|one   |one]  6,0\n[two|two   |two]  6,0\n[three|three |thr]  6,0\nb\n");

    // The directive limits this run only; 500 is out of range and ignored.
    EXPECT_EQ(Joined(Produce({"@\\ maxtablelines = 2", "@T@", "@\\MAXTABLELINES=500", "@T@"})),
              "@\\ maxtablelines = 2\none\ntwo\n@\\MAXTABLELINES=500\none\ntwo\n");
    EXPECT_EQ(list.maxTableLines, 0);
    EXPECT_EQ(Produce({"@T@"}).size(), 3u);

    list.maxTableLines = 1;
    EXPECT_EQ(Joined(Produce({"@T@"})), "one\n");
}

TEST_F(TemplateFixture, FormulaErrorsNameTheLineAndTheCause) {
    constexpr int kFormulaError = FormulaError::kText;
    Produce({"ok", "@(1+,5) @X@", "@()", "@(2", "@(@X@)"});
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].Message(), FormatText(kFormulaError, 2) + "Syntax error.");
    EXPECT_EQ(errors[1].Message(), FormatText(kFormulaError, 3) + "Formula is empty.");
    EXPECT_EQ(errors[2].Message(), FormatText(kFormulaError, 4) + "Formula is not enclosed.");
    EXPECT_EQ(errors[3].Message(),
              FormatText(kFormulaError, 5) + "Formula contains wildcards without numeric results.");
    EXPECT_NE(FormatText(kFormulaError, 5).find("row 5."), std::string::npos);
}

TEST_F(TemplateFixture, FormulaErrorBoxesOnlyWhenAsked) {
    constexpr int kFormulaError = FormulaError::kText;
    platform::fake::FakeServices fake;
    platform::install(&fake);
    std::vector<std::string> lines{"@(1+,5) @(2+) @X@", "@(1+1)", "@() @(1+)"};
    list.repl_template(lines, nullptr, t_protocoleditorentrylist::ShowFormulaErrors, ',');
    lines = {"@(1+,5)"};
    list.repl_template(lines, nullptr, 0, ',');
    platform::install(nullptr);

    // One box per failing line, the first failure of the line named, and none without the
    // option.
    const std::vector<platform::MessageBoxRequest>& boxes = fake.shownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].number, kFormulaError);
    EXPECT_EQ(boxes[0].text, FormatText(kFormulaError, 1) + "Syntax error.");
    EXPECT_EQ(boxes[1].text, FormatText(kFormulaError, 3) + "Formula is empty.");
}

TEST_F(TemplateFixture, HugeFieldsAreRefusedAndAnyLineEnds) {
    // A field of a million blanks is a typing error: the wildcard stays as written.
    EXPECT_EQ(Produce({"@X,1000000@ @(1,40000)"})[0], "@X,1000000@ @(1,40000)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, -4);

    const std::string deep = "@(" + std::string(5000, '(') + "1" + std::string(5000, ')') + ",3)";
    EXPECT_EQ(Produce({deep + " @X@"})[0], "    abc"); // too long for the evaluator: blanks
    const std::string many = Produce({"x" + std::string(20000, '@') + "X@"})[0];
    EXPECT_EQ(many.size(), 20003u);
    EXPECT_EQ(many.substr(many.size() - 5), "@@abc");
}

TEST(ProtocolEntry, NamesAndIndexes) {
    struct Case {
        const char* text;
        int mode;
        bool strict;
        bool valid;
        const char* name;
        int indexMode, i, j;
    };
    const Case cases[] = {
        {"@P[0]@", 0, false, true, "@P[0]@", 1, 0, 0},
        {"A[1,2]", -1, false, true, "@A[1,2]@", 2, 1, 2},
        {"@DATE-START@", 0, true, true, "@DATE-START@", 0, 0, 0},
        {"  NAME  ", -1, true, true, "@NAME@", 0, 0, 0},
        {"ABCDEFGHIJKLMNOP", -1, true, true, "@ABCDEFGHIJKL@", 0, 0, 0}, // cut to 12
        {"@", -1, false, true, "@@@", 0, 0, 0},                          // the anonymous entry
        {"P[0]", -1, true, false, "", 0, 0, 0},                          // strict: no brackets
        {"a b", -1, false, false, "", 0, 0, 0},
        {"X,1", -1, false, false, "", 0, 0, 0}, // a comma outside brackets
        {"P]0[", -1, false, false, "", 0, 0, 0},
        {"@@", 1, false, false, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        t_protocolentry entry("S");
        entry.SetName("", 0, false);
        EXPECT_EQ(entry.SetName(c.text, c.mode, c.strict), c.valid) << c.text;
        EXPECT_EQ(entry.Name(), c.name) << c.text;
        EXPECT_EQ(entry.indexMode, c.indexMode) << c.text;
        if (c.valid) {
            EXPECT_EQ(entry.indexI, c.i) << c.text;
            EXPECT_EQ(entry.indexJ, c.j) << c.text;
        }
    }
    const t_protocolentry p("@P[0]@", 0, {}, -1, 0, "D");
    EXPECT_EQ(p.BareName(), "P");
    EXPECT_EQ(p.InnerName(), "P[0]");
    EXPECT_EQ(p.WildcardText(2, 0, 8, 3), "@P[2],8,3@");
    EXPECT_EQ(p.WildcardText(2, 0, 0, -1), "@P[2]@");
    EXPECT_EQ(p.WildcardText(2, 0, 0, 2), "@P[2],0,2@");
    const t_protocolentry s("@NAME@", 0, {}, -1, 0, "s");
    EXPECT_EQ(s.WildcardText(0, 0, -5, 3), "@NAME,-5@");
    EXPECT_FALSE(s.ValueText()); // a lower-case entry without a source has no value
}

TEST(ProtocolEntryList, EntriesByNumberAndCopies) {
    t_protocolentrylist list;
    EXPECT_NE(list.AddTextEntry("@A@", "S", 1, 300, {}), nullptr);
    EXPECT_EQ(list.AddEntry(std::make_unique<t_protocolentry>("bad name", 0,
                                                              t_protocolentry::Data{}, -1, 0, "S")),
              nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), "A");
    EXPECT_EQ(list.Description(1), "Customer");
    EXPECT_EQ(list.Description(2), "");
    EXPECT_EQ(list.CopyEntryAt(0)->Name(), "@A@");
    EXPECT_EQ(list.CopyEntryAt(5)->Name(), "@@@");

    // An owned entry keeps its own value; the owner may replace any value, and in a formula a
    // "-" is no value.
    auto owned = std::make_unique<t_protocolentry>("@O@", 4, t_protocolentry::Data{}, -1, 0, "S");
    owned->SetOwnedText("abcdef");
    const t_protocolentry* o = list.AddEntry(std::move(owned));
    EXPECT_EQ(list.EntryValue(*o, false), "abc");
    list.OnValue = [](const t_protocolentry&, std::optional<std::string>& value) { value = "-"; };
    EXPECT_EQ(list.EntryValue(*o, false), "-");
    EXPECT_FALSE(list.EntryValue(*o, true));
}

TEST(ProtocolTypEntryList, NamesAsOneSetting) {
    TestFolder folder;
    const std::string file = folder.File("list.ini");
    {
        t_reginifile store(StoreKind::IniFile, "Liste", file);
        store.WriteText("Namen", "A1,b c,P[1],D");
    }
    t_protocoltypentrylist list('D', 8, 3);
    t_reginifile store(StoreKind::IniFile, "Liste", file);
    EXPECT_EQ(list.read_paramstring(store, "Namen"), 3);
    EXPECT_EQ(list.EntryAt(1)->Name(), "@A1@");
    EXPECT_EQ(list.EntryAt(2)->Name(), "@@@"); // not a valid name
    EXPECT_EQ(list.EntryAt(3)->indexMode, 1);
    EXPECT_EQ(list.EntryAt(3)->Type(), 'D');
    EXPECT_EQ(list.EntryAt(3)->length, 8);
    EXPECT_EQ(list.write_paramstring(store, "Zurueck"), 3);
    EXPECT_EQ(store.ReadText("Zurueck"), "A1,@,P[1]");
}

TEST(Protokollzusatz, TitlesAndData) {
    TestFolder folder;
    const std::string file = folder.File("kiv.DAT");

    // No file: the default titles are written, six of them in use.
    t_protokollzusatz defaults;
    defaults.ReadTitles(file);
    EXPECT_EQ(defaults.titleCount, 6);
    EXPECT_EQ(defaults.titles[5], "Operator");
    EXPECT_EQ(t_reginifile(StoreKind::IniFile, "Protokoll-Titel", file)
                  .ReadText("Protokoll-Zusatztitel2"),
              "Product type");

    {
        t_reginifile store(StoreKind::IniFile, "Protokoll-Titel", file);
        store.WriteText("Protokoll-Zusatztitel1", " Customer ");
        store.WriteText("Protokoll-Zusatztitel2", "");
        store.WriteText("Protokoll-Zusatztitel3", "Operator");
    }
    t_protokollzusatz data;
    data.ReadTitles(file);
    EXPECT_EQ(data.titleCount, 1);
    EXPECT_EQ(data.titles[0], "Customer");
    EXPECT_EQ(data.titles[2], "");

    // A data index beyond the titles in use falls back to the name; 12 (the comment) stays.
    for (const auto& [stored, expected] : {std::pair{1, 1}, {2, 11}, {12, 12}, {40, 12}, {0, 1}}) {
        t_protokollzusatz written;
        written.titleCount = 6;
        written.dataIndex = stored;
        written.data[0] = "ACME";
        written.standardData[1] = "comment";
        ASSERT_TRUE(written.WriteData(file));
        data.ReadData(file);
        EXPECT_EQ(data.dataIndex, expected) << stored;
    }
    EXPECT_EQ(data.data[0], "ACME");
    EXPECT_EQ(data.standardData[1], "comment");
    const AdditionalRecordData forNew = data.ForNewMeasurement();
    EXPECT_EQ(forNew.comment, "comment");
    EXPECT_EQ(forNew.data[0], "ACME");
}

} // namespace
