#include "settings/extstringlist.h"
#include "settings/stringlist.h"

#include "settings/inifile.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AddAll(t_stringlist& list, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        list.Add(t);
    return list.Texts();
}

// Counts its living instances, so that tests see which objects a list destroyed.
struct Counted : t_listobject {
    explicit Counted(int& alive) : alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }
    std::unique_ptr<t_listobject> Clone() const override {
        return std::make_unique<Counted>(alive_);
    }
    int& alive_;
};

TEST(StringList, OptionRulesDecideWhatIsAdded) {
    struct Case {
        std::uint32_t options;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    } cases[] = {
        {kListUnique | kListTrim, {"a", "  a ", "", "   ", " b"}, {"a", "b"}},
        {kListUnique, {"a", " a", "a", "", ""}, {"a", " a", "", ""}},
        {kListTrim, {" a ", "a", "\t"}, {"a", "a"}},
        {0, {"a", "a"}, {"a", "a"}},
    };
    for (const Case& c : cases) {
        t_stringlist list(c.options);
        EXPECT_EQ(AddAll(list, c.added), c.expected) << c.options;
    }
    t_stringlist list(kListUnique | kListTrim);
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.Add("  a "), 0) << "a duplicate answers with the text already there";
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(list.Add("  "), -1);
    EXPECT_EQ(list.IndexOf(" b "), 1);
    EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(StringList, SortModesPlaceNewTextsAndMakeThemCurrent) {
    struct Case {
        int mode;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    } cases[] = {
        {kListUnsorted, {"b", "a", "C"}, {"b", "a", "C"}},
        {kListByText, {"b", "a", "C"}, {"C", "a", "b"}},
        {kListByTextDescending, {"b", "a", "C"}, {"b", "a", "C"}},
        {kListByTextIgnoringCase, {"b", "a", "C"}, {"a", "b", "C"}},
        {kListByTextIgnoringCaseDescending, {"b", "a", "C"}, {"C", "b", "a"}},
        {kListByNumber, {"10", "9", "2.5", "-1"}, {"-1", "2.5", "9", "10"}},
        {kListByNumberDescending, {"10", "9", "2.5", "-1"}, {"10", "9", "2.5", "-1"}},
        {kListByNumberWithUnit, {"10 mm", "9 mm", "9.5mm"}, {"9 mm", "9.5mm", "10 mm"}},
        {kListByNumberWithUnitDescending, {"9 mm", "10 mm"}, {"10 mm", "9 mm"}},
        // Texts that do not compare (no number, other unit) count as equal.
        {kListByNumber, {"10", "x", "9"}, {"9", "10", "x"}},
        {kListByNumber, {"x", "10", "y"}, {"x", "10", "y"}},
        {kListByNumberWithUnit, {"10 mm", "9 in"}, {"10 mm", "9 in"}},
    };
    for (const Case& c : cases) {
        t_stringlist list(0, c.mode);
        EXPECT_EQ(AddAll(list, c.added), c.expected) << "mode " << c.mode;
    }
    t_stringlist sorted(0, kListByText);
    AddAll(sorted, {"b", "d"});
    EXPECT_EQ(sorted.Add("c"), 1);
    EXPECT_EQ(sorted.CurrentIndex(), 1);

    EXPECT_LT(CompareListTexts(kListByNumberWithUnit, "9 mm", "10 mm"), 0);
    EXPECT_EQ(CompareListTexts(kListByNumberWithUnit, "9 mm", "10 in"), 0);
    EXPECT_EQ(CompareListTexts(kListByNumberWithUnit, "mm", "10 mm"), 0);
    EXPECT_GT(CompareListTexts(kListByTextIgnoringCase, "abd", "ABC"), 0);
    EXPECT_EQ(CompareListTexts(99, "a", "b"), 0);
}

TEST(StringList, SortKeepsTheCurrentTextAndSurvivesComparisonsThatAreNoOrder) {
    t_stringlist list;
    AddAll(list, {"d", "b", "e", "a", "c"});
    list.SetCurrentIndex(1); // "b"
    list.SetSortMode(kListByText);
    list.Sort();
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(list.Get(list.CurrentIndex()), "b");

    // Numbers mixed with words and units: "equal" is not transitive here, which must not
    // make the sort run past the list or lose texts.
    for (int mode : {kListByNumber, kListByNumberDescending, kListByNumberWithUnit,
                     kListByNumberWithUnitDescending}) {
        t_stringlist mixed;
        std::vector<std::string> texts;
        for (int i = 0; i < 200; ++i) {
            const int n = (i * 7919) % 211;
            texts.push_back(i % 3 == 0 ? "w" + std::to_string(n)
                                       : std::to_string(n) + (i % 5 == 0 ? " in" : " mm"));
        }
        AddAll(mixed, texts);
        mixed.SetSortMode(mode);
        mixed.Sort();
        std::vector<std::string> after = mixed.Texts(), before = texts;
        std::sort(after.begin(), after.end());
        std::sort(before.begin(), before.end());
        EXPECT_EQ(after, before) << "mode " << mode;
    }
}

TEST(StringList, IndexedAccessOutsideTheListIsIgnored) {
    t_stringlist list;
    EXPECT_EQ(list.Insert(5, "a"), 0);
    EXPECT_EQ(list.Insert(0, "b"), 0);
    EXPECT_EQ(list.Insert(-1, "c"), 2);
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"b", "a", "c"}));
    list.Put(3, "x");
    list.Put(-1, "x");
    list.Delete(7);
    EXPECT_EQ(list.Get(3), "");
    EXPECT_EQ(list.Get(-1), "");
    EXPECT_EQ(list.Object(3), nullptr);
    EXPECT_EQ(list.Texts(), (std::vector<std::string>{"b", "a", "c"}));

    list.SetCurrentIndex(2);
    list.Delete(0);
    EXPECT_EQ(list.Get(list.CurrentIndex()), "c") << "the current index follows its text";
    list.Delete(1);
    EXPECT_EQ(list.CurrentIndex(), 0) << "deleting the current last text moves back";
    list.Delete(0);
    EXPECT_EQ(list.CurrentIndex(), -1);
}

TEST(StringList, OwnedObjectsAreDestroyedAndReferencesAreNot) {
    int alive = 0;
    Counted kept(alive);
    {
        t_stringlist list;
        list.AddObject("owned", std::make_unique<Counted>(alive));
        list.AddObject("reference", &kept);
        list.AddObject("second", std::make_unique<Counted>(alive));
        EXPECT_EQ(alive, 3);

        t_stringlist copy;
        copy.Assign(list);
        EXPECT_EQ(alive, 5) << "owned objects are cloned, references shared";
        EXPECT_EQ(copy.Object(1), &kept);

        list.Delete(0);
        EXPECT_EQ(alive, 4);
        list.Clear();
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(list.Count(), 0);

        t_stringlist trimmed(kListTrim);
        EXPECT_EQ(trimmed.AddObject("  ", std::make_unique<Counted>(alive)), -1);
        EXPECT_EQ(alive, 3) << "a refused object is not leaked";
    }
    EXPECT_EQ(alive, 1);
}

TEST(StringList, ValuesAsNumbers) {
    t_stringlist list;
    AddAll(list, {"12", " -3 ", "1.5", "x", ""});
    struct Case {
        int index;
        int integer;
        double real;
    } cases[] = {{0, 12, 12}, {1, -3, -3}, {2, 7, 1.5}, {3, 7, 7}, {4, 7, 7}, {9, 7, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(list.ValueAsInteger(c.index, 7), c.integer) << c.index;
        EXPECT_DOUBLE_EQ(list.ValueAsReal(c.index, 7), c.real) << c.index;
    }
    list.SetValueAsReal(3, 0.25);
    list.SetValueAsReal(9, 1);
    EXPECT_EQ(list.Get(3), "0.25");
    EXPECT_EQ(list.Count(), 5);
}

TEST(StringList, SplitRunsThroughTheRulesAndJoinReverses) {
    t_stringlist list(kListUnique | kListTrim, kListByText);
    list.Split(" c,a,,b ,a", ',');
    EXPECT_EQ(list.Join(';'), "a;b;c");
    list.Split("", ',');
    EXPECT_EQ(list.Count(), 0);
}

class StoredLists : public ::testing::Test {
protected:
    TestFolder folder;
    std::string file = folder.File("lists.ini");

    std::string Content() {
        IniFile(file).Flush();
        return ReadBytes(file);
    }
};

TEST_F(StoredLists, NumberedKeysFollowTheTemplateAndOptions) {
    t_stringlist list(kListStoreCount | kListStoreSelect);
    AddAll(list, {"one", "two"});
    list.SetCurrentIndex(1);
    EXPECT_EQ(list.SaveNumbered(StoreKind::IniFile, file, false, "Main\\Protokoll",
                                "Protokollvorgabe-Daten?"),
              2);
    EXPECT_EQ(Content(), "[Main\\Protokoll]\r\nProtokollvorgabe-Daten-Count=2\r\n"
                         "Protokollvorgabe-Daten1=one\r\nProtokollvorgabe-Daten2=two\r\n"
                         "Protokollvorgabe-Daten-Select=1\r\n");

    t_stringlist back(kListStoreCount | kListStoreSelect);
    EXPECT_EQ(
        back.LoadNumbered(StoreKind::IniFile, file, "Main\\Protokoll", "Protokollvorgabe-Daten?"),
        2);
    EXPECT_EQ(back.Texts(), list.Texts());
    EXPECT_EQ(back.CurrentIndex(), 1);

    t_stringlist withBack(kListStoreCount | kListStoreSelect | kListStoreNoItems);
    AddAll(withBack, {"x"});
    withBack.SaveNumbered(StoreKind::IniFile, file, true, "S", "K?v");
    const t_reginifile store(StoreKind::IniFile, "S", file);
    EXPECT_EQ(store.ReadText("K-Count-v"), "1");
    EXPECT_EQ(store.ReadText("K-Select-v"), "0");
    EXPECT_EQ(store.ReadText("K1v", "none"), "none");

    for (const char* bad : {"Key", "K??"}) {
        EXPECT_EQ(list.SaveNumbered(StoreKind::IniFile, file, false, "Bad", bad), 0);
        EXPECT_EQ(back.LoadNumbered(StoreKind::IniFile, file, "Main\\Protokoll", bad), 0);
        EXPECT_EQ(back.Count(), 2) << "a bad template leaves the list alone";
    }
    EXPECT_EQ(Content().find("[Bad]"), std::string::npos);
}

TEST_F(StoredLists, LoadingNumberedKeysStopsAtAGapUnlessTheCountIsStored) {
    WriteBytes(file, "[S]\nE1=a\nE2=b\nE4=d\nE-Count=4\nE-Select=9\n");
    t_stringlist plain;
    EXPECT_EQ(plain.LoadNumbered(StoreKind::IniFile, file, "S", "E?"), 2);
    EXPECT_EQ(plain.Texts(), (std::vector<std::string>{"a", "b"}));

    t_stringlist counted(kListStoreCount | kListStoreSelect);
    EXPECT_EQ(counted.LoadNumbered(StoreKind::IniFile, file, "S", "E?"), 4);
    EXPECT_EQ(counted.Texts(), (std::vector<std::string>{"a", "b", "", "d"}));
    EXPECT_EQ(counted.CurrentIndex(), 3) << "a stored index beyond the list is pulled back";

    WriteBytes(file, "[S]\nE-Count=2000000000\nE1=a\n");
    t_stringlist damaged(kListStoreCount | kListTrim);
    EXPECT_EQ(damaged.LoadNumbered(StoreKind::IniFile, file, "S", "E?"), 1)
        << "a damaged count ends in time";
}

TEST_F(StoredLists, CommaListsKeepWholeTextsWithinTheValueLimit) {
    t_stringlist list;
    AddAll(list, {"a", "b c", "d"});
    EXPECT_EQ(list.SaveCommaList(StoreKind::IniFile, file, "S", "L"), 3);
    t_stringlist back;
    EXPECT_EQ(back.LoadCommaList(StoreKind::IniFile, file, "S", "L"), 3);
    EXPECT_EQ(back.Texts(), list.Texts());

    t_stringlist longList;
    const std::string item(300, 'x');
    AddAll(longList, {item, item, item, item}); // 4 × 300 + 3 commas > 1024
    EXPECT_EQ(longList.SaveCommaList(StoreKind::IniFile, file, "S", "L"), 3);
    EXPECT_EQ(back.LoadCommaList(StoreKind::IniFile, file, "S", "L"), 3);
    EXPECT_EQ(back.Get(2), item) << "no text is cut in the middle";
}

TEST(HistoryList, OverflowRulesAndNewestPlace) {
    t_extstringlist history(0, t_extstringlist::kRemoveOldest, 3, "", "", "");
    for (const char* t : {"a", "b", "c", "d"})
        history.Add(t);
    EXPECT_EQ(history.Texts(), (std::vector<std::string>{"b", "c", "d"}));
    history.Add(" b ");
    EXPECT_EQ(history.Count(), 3);
    EXPECT_EQ(history.Get(history.NewestIndex()), "b");
    EXPECT_EQ(history.CurrentIndex(), 0);
    history.Add("e");
    EXPECT_EQ(history.Texts(), (std::vector<std::string>{"b", "d", "e"})) << "c was oldest";

    struct Case {
        int rule;
        std::vector<std::string> expected;
    } cases[] = {{t_extstringlist::kRemoveFirst, {"b", "c", "d"}},
                 {t_extstringlist::kRemoveLast, {"a", "b", "d"}}};
    for (const Case& c : cases) {
        t_extstringlist list(0, c.rule, 3, "", "", "");
        for (const char* t : {"a", "b", "c", "d"})
            list.Add(t);
        EXPECT_EQ(list.Texts(), c.expected) << "rule " << c.rule;
    }

    t_extstringlist bounded(0, 0, 3, "", "", "");
    for (const char* t : {"a", "b"})
        bounded.Add(t);
    bounded.SetMaximum(1);
    EXPECT_EQ(bounded.MaximumCount(), 3) << "never below the texts there";
    bounded.SetMaximum(2);
    EXPECT_EQ(bounded.MaximumCount(), 2);
    bounded.SetMaximum(0);
    EXPECT_EQ(bounded.MaximumCount(), 0);
    EXPECT_EQ(bounded.Add(""), -1);
}

TEST_F(StoredLists, HistoryListsKeepThemselvesInBothStoreModes) {
    {
        t_extstringlist numbered(1, 0, 5, "first", file, "History\\N");
        numbered.Add("second");
        numbered.SetCurrentIndex(0);
    } // store mode 1 saves on destruction
    {
        t_extstringlist table(0, 0, 5, "", file, "History\\T");
        table.Add("x");
        table.Add("y");
        table.Save();
        table.SetCurrentIndex(0);
    } // store mode 0 saves only the current index on destruction
    const t_reginifile n(10, "History\\N", file);
    EXPECT_EQ(n.ReadText("E1"), "first");
    EXPECT_EQ(n.ReadText("E2"), "second");
    EXPECT_EQ(n.ReadText("E-Select"), "0");
    const t_reginifile t(10, "History\\T", file);
    EXPECT_EQ(t.ReadText("MaxCount"), "5");
    EXPECT_EQ(t.ReadText("Item1"), "y");
    EXPECT_EQ(t.ReadText("Select"), "0");

    t_extstringlist numbered(1, 0, 5, "third", file, "History\\N");
    EXPECT_EQ(numbered.Texts(), (std::vector<std::string>{"first", "second", "third"}));
    t_extstringlist table(0, 0, 1, "", file, "History\\T");
    EXPECT_EQ(table.Texts(), std::vector<std::string>{"x"}) << "the creator's maximum binds";
    EXPECT_EQ(table.CurrentIndex(), 0);
}

} // namespace
