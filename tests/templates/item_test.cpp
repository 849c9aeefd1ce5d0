#include "support/testfolder.h"
#include "templates/item.h"
#include "templates/itemhandling.h"
#include "templates/itemlist.h"

#include "base/log.h"
#include "settings/reginifile.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<t_item> named(const std::string& name, std::uint16_t id = 0) {
    auto item = std::make_unique<t_item>();
    item->name = name;
    item->id = id;
    return item;
}

class SubItem : public t_item {
public:
    std::unique_ptr<t_item> NewOfSameClass() const override { return std::make_unique<SubItem>(); }
};

TEST(Item, TextLinesRoundTrip) {
    t_item a;
    a.name = "O'Brien";
    a.comment = "it's 'quoted'";
    a.id = 7;
    a.SetValueCount(3, true);
    a.SetValue(0, 6);
    a.SetValue(1, 0.5);
    EXPECT_EQ(a.GetLine(0), "_'O''Brien';'it''s ''quoted'''_");
    EXPECT_EQ(a.GetLine(1), "7;6;0.5;0");
    EXPECT_EQ(a.GetLine(2), "");

    t_item b;
    b.SetValueCount(3, true);
    b.SetLine(0, a.GetLine(0));
    b.SetLine(1, a.GetLine(1));
    EXPECT_EQ(b.name, "O'Brien");
    EXPECT_EQ(b.comment, "it's 'quoted'");
    EXPECT_EQ(b.id, 7);
    EXPECT_EQ(b.GetValue(1), 0.5);
}

TEST(Item, ValueLineRules) {
    const struct {
        const char* line;
        std::vector<double> values;
        int id;
    } cases[] = {
        {"3;1;2;3;4;5", {1, 2, 3}, 3}, // surplus pieces ignored
        {"3;1", {1, 0, 0}, 3},         // missing pieces stay 0
        {"3;1;x;3", {1, 0, 0}, 3},     // a piece that does not parse ends the line
        {"x;1;2", {0, 0, 0}, 0},       {"", {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        t_item item;
        item.SetValueCount(3, false);
        item.SetValue(2, 99); // cleared by the value line
        item.SetLine(1, c.line);
        EXPECT_EQ(item.id, c.id) << c.line;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(item.GetValue(i), c.values[static_cast<size_t>(i)]) << c.line;
    }
}

TEST(Item, GetIntRoundsHalvesToEven) {
    t_item item;
    const struct {
        double value;
        int rounded;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {3.5001, 4}};
    for (const auto& c : cases) {
        item.SetValue(0, c.value);
        EXPECT_EQ(item.GetInt(0), c.rounded) << c.value;
    }
    EXPECT_EQ(item.GetValue(10), 0.0);
    EXPECT_EQ(item.GetValue(-1), 0.0);
}

TEST(ItemList, InsertionCodesAndSortingKeepTheCurrentRecord) {
    t_itemlist list("", t_itemlist::SortMode::ByName, std::make_unique<t_item>(), "S");
    EXPECT_EQ(list.InsertItem(named("b"), -1), 0);
    EXPECT_EQ(list.InsertItem(named("  "), -1), -2);
    EXPECT_EQ(list.InsertItem(named(" b "), -1), -3);
    EXPECT_EQ(list.InsertItem(std::make_unique<SubItem>(), -1), -1);
    list.Select(0);
    EXPECT_EQ(list.InsertItem(named("a"), -1), 0); // sorted before "b"
    EXPECT_EQ(list.Current()->name, "b");          // still the same record
    EXPECT_EQ(list.InsertItem(named("ABC", 2), -1), 1);
    EXPECT_EQ(list.InsertItem(named("abc", 1), -1), 1); // case-insensitive, then by id
    list.RefreshNames();
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"a", "abc", "ABC", "b"}));
    EXPECT_EQ(list.IndexOfName("ABC"), 2);
    EXPECT_EQ(list.IndexOfName(""), -1);

    list.Select(99); // outside: stays
    EXPECT_EQ(list.Current()->name, "b");
    list.Delete(3);
    EXPECT_EQ(list.CurrentIndex(), 2);
}

TEST(ItemList, SaveAndLoadTheSection) {
    TestFolder folder;
    const std::string file = folder.File("list.ini");
    {
        t_itemlist list(file, t_itemlist::SortMode::ByName, std::make_unique<t_item>(), "Things");
        list.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        EXPECT_NE(ReadBytes(file).find("Count=0\r\nSelect=-1"), std::string::npos)
            << ReadBytes(file);
        list.InsertItem(named("O'Brien"), -1);
        list.InsertItem(named("Zeta"), -1);
        list.Select(1);
        list.Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    }
    t_itemlist loaded(file, t_itemlist::SortMode::ByName, std::make_unique<t_item>(), "Things");
    loaded.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.ItemAt(0)->name, "O'Brien");
    EXPECT_EQ(loaded.Current()->name, "Zeta");

    t_itemlist missing(folder.File("none.ini"), t_itemlist::SortMode::ByName,
                       std::make_unique<t_item>(), "Things");
    missing.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(missing.Current(), nullptr);
}

// A damaged "Count" must not make the program create records until the memory runs out: the
// list ends after the records that are there (gaps of a hand-edited file are bridged), and
// never holds more than a sane maximum. A log line says where reading stopped.
TEST(ItemList, ADamagedCountReadsOnlyTheRecordsThatAreThere) {
    const auto records = [](std::initializer_list<int> numbers) {
        std::string text;
        for (int i : numbers)
            text += "Item" + std::to_string(i) + "_1=_'R" + std::to_string(i) + "';''_\r\nItem" +
                    std::to_string(i) + "_2=0;1\r\n";
        return text;
    };
    std::string many;
    for (int i = 0; i < 10005; ++i)
        many += "Item" + std::to_string(i) + "_1=_'R" + std::to_string(i) + "';''_\r\n";
    const struct Case {
        const char* what;
        std::string count;
        std::string records;
        int loaded;
        bool logged;
    } cases[] = {
        {"as written", "3", records({0, 1, 2}), 3, false},
        {"two thousand million", "2000000000", records({0, 1, 2}), 3, true},
        {"the largest number", "2147483647", records({0}), 1, true},
        {"a gap", "4", records({0, 2, 3}), 3, false},
        {"a gap at the end", "9", records({0, 1}), 2, false},
        {"more than the maximum", "20000", many, 10000, true},
        {"negative", "-5", records({0}), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        const std::string file = folder.File("list.ini");
        WriteBytes(file, "[Things]\r\nCount=" + c.count + "\r\n" + c.records);
        std::vector<std::string> log;
        SetLogSink([&log](const std::string& line) { log.push_back(line); });
        t_itemlist list(file, t_itemlist::SortMode::Unsorted, std::make_unique<t_item>(), "Things");
        list.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        SetLogSink(nullptr);
        EXPECT_EQ(list.Count(), c.loaded);
        EXPECT_EQ(!log.empty(), c.logged);
        if (c.logged && !log.empty()) {
            EXPECT_NE(log[0].find("[Things]"), std::string::npos) << log[0];
        }
    }
}

} // namespace

namespace {

TEST(ItemHandling, EditorFlowAndNameFlags) {
    t_itemlist list("", t_itemlist::SortMode::ByName, std::make_unique<t_item>(), "S");
    t_item_handling handling(list);
    std::string dialogName = "first";
    double dialogValue = 1;
    std::vector<std::string> shown;
    handling.OnGetData = [&](t_item& r) {
        if (dialogName.empty()) return false;
        r.name = dialogName;
        r.SetValue(0, dialogValue);
        return true;
    };
    handling.OnShow = [&](t_item& r) {
        shown.push_back(r.name);
        return true;
    };
    handling.OnCompare = [&](const t_item& r) { return r.GetValue(0) == dialogValue; };

    auto flags = handling.CheckName(" first ");
    EXPECT_FALSE(flags.unchanged);
    EXPECT_TRUE(flags.nothingToApply); // empty list
    EXPECT_TRUE(flags.canAdd);
    EXPECT_EQ(handling.AddFromEdit(), 0);
    EXPECT_EQ(handling.AddFromEdit(), -2); // the same name again
    dialogName = "";
    EXPECT_EQ(handling.AddFromEdit(), -1);

    dialogName = "first";
    flags = handling.CheckName("first");
    EXPECT_TRUE(flags.unchanged);
    EXPECT_FALSE(flags.canApply);
    EXPECT_FALSE(flags.canAdd);
    dialogValue = 2; // the dialog now differs from the record
    flags = handling.CheckName("first");
    EXPECT_FALSE(flags.unchanged);
    EXPECT_TRUE(flags.canApply);
    EXPECT_TRUE(handling.ApplyToCurrent());
    EXPECT_EQ(list.Current()->GetValue(0), 2.0);
    flags = handling.CheckName("other");
    EXPECT_FALSE(flags.canApply);
    EXPECT_TRUE(flags.canAdd);

    dialogName = "second";
    EXPECT_EQ(handling.AddFromEdit(), 1);
    EXPECT_EQ(list.Current()->name, "second");
    handling.DeleteCurrent();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Current()->name, "first");
    EXPECT_EQ(shown.back(), "first");
}

} // namespace
