#include "settings/doubleparam.h"
#include "settings/dualstring.h"
#include "settings/objectlist.h"

#include "settings/reginifile.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shape {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const { return std::make_unique<Shape>(*this); }
    virtual std::string Kind() const { return "shape"; }
    int id = 0;
};
struct Circle : Shape {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<Circle>(*this); }
    std::string Kind() const override { return "circle"; }
};

// Records what the list hands to FreeItem.
struct RecordingList : t_objectlist<Shape> {
    void FreeItem(std::unique_ptr<Shape> object) override {
        freed.push_back(object->id);
        t_objectlist::FreeItem(std::move(object));
    }
    std::vector<int> freed;
};

std::unique_ptr<Shape> MakeShape(int id, bool circle = false) {
    std::unique_ptr<Shape> s = circle ? std::make_unique<Circle>() : std::make_unique<Shape>();
    s->id = id;
    return s;
}

TEST(ObjectList, IndexesFollowAddSelectAndDelete) {
    RecordingList list;
    EXPECT_EQ(list.Add(nullptr), -1);
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(list.Add(MakeShape(id)), id - 1);
    EXPECT_EQ(list.CurrentIndex(), 3);
    EXPECT_EQ(list.ItemAt(4), nullptr);
    EXPECT_EQ(list.ItemAt(-1), nullptr);

    list.Select(1);
    EXPECT_EQ(list.CurrentIndex(), 1);
    list.Select(9);
    EXPECT_EQ(list.CurrentIndex(), 1) << "an invalid index keeps a valid current index";
    list.SetSecondIndex(3);

    list.Delete(0);
    EXPECT_EQ(list.Current()->id, 2) << "the current index stays on its object";
    EXPECT_EQ(list.ItemAt(list.SecondIndex())->id, 4);
    list.Delete(2);
    EXPECT_EQ(list.SecondIndex(), -1) << "its object is gone";
    list.Select(1);
    list.Delete(1);
    EXPECT_EQ(list.CurrentIndex(), 0) << "deleting the current last object moves back";
    list.Clear();
    EXPECT_EQ(list.freed, (std::vector<int>{1, 4, 3, 2}));
    EXPECT_EQ(list.CurrentIndex(), -1);
    list.Select(0);
    EXPECT_EQ(list.CurrentIndex(), -1);
}

TEST(ObjectList, CopiesCloneTheDerivedObjectsAndIndexes) {
    t_objectlist<Shape> list;
    list.Add(MakeShape(1));
    list.Add(MakeShape(2, true));
    list.Select(0);
    list.SetSecondIndex(1);

    t_objectlist<Shape> copy;
    copy.Add(MakeShape(9));
    list.CopyTo(copy);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.ItemAt(1)->Kind(), "circle");
    EXPECT_NE(copy.ItemAt(1), list.ItemAt(1));
    EXPECT_EQ(copy.CurrentIndex(), 0);
    EXPECT_EQ(copy.SecondIndex(), 1);

    EXPECT_EQ(list.ItemCopy(1)->Kind(), "circle");
    EXPECT_EQ(list.ItemCopy(2), nullptr);
    EXPECT_EQ(list.CloneEmpty()->Count(), 0);
}

TEST(ObjectList, CharArrayListKeepsItsTextsAsOneValue) {
    TestFolder folder;
    const std::string file = folder.File("c.ini");
    t_chararraylist list;
    list.Split("a,b,,c", ',');
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.SaveCommaList(StoreKind::IniFile, file, "S\\Sub", "K"), 4);
    t_chararraylist back;
    EXPECT_EQ(back.LoadCommaList(StoreKind::IniFile, file, "S\\Sub", "K"), 4);
    EXPECT_EQ(back.Join('|'), "a|b||c");
    EXPECT_EQ(back.Text(9), "");
    EXPECT_EQ(dynamic_cast<t_chararraylist*>(back.CloneEmpty().get()) != nullptr, true);
}

TEST(DualString, AssignTextTrimsCutsAndCommitsByMode) {
    using Mode = t_dualstring::TextMode;
    struct Case {
        int maximum;
        bool trim;
        int mode;
        const char* text;
        const char* committed;
        const char* edited;
    } cases[] = {
        {5, true, Mode::Committed, "  abcdefg ", "abcde", "abcde"},
        {0, true, Mode::Committed, " a b ", "a b", "a b"},
        {-1, false, Mode::Committed, " a ", " a ", " a "},
        {3, true, Mode::Edit, "xyz1", "old", "xyz"},
    };
    for (const Case& c : cases) {
        t_dualstring s(c.maximum, c.trim);
        s.AssignText(Mode::Committed, "old");
        s.AssignText(c.mode, c.text);
        EXPECT_EQ(s.Text(Mode::Committed), c.committed) << c.text;
        EXPECT_EQ(s.Text(Mode::Edit), c.edited) << c.text;
    }
    t_dualstring s(10);
    s.AssignText(Mode::Edit, "new");
    s.Commit();
    EXPECT_EQ(s.Text(), "new");
}

TEST(AliasString, ReplacesTheFolderBothWays) {
    const t_aliasstring alias("/opt/kiv", "[PROGRAMM]", false);
    EXPECT_EQ(alias.ToStored("/opt/kiv/Daten"), "[PROGRAMM]/Daten");
    EXPECT_EQ(alias.ToStored("/other/opt/kiv"), "/other[PROGRAMM]");
    EXPECT_EQ(alias.FromStored("[PROGRAMM]/Daten"), "/opt/kiv/Daten");
    EXPECT_EQ(alias.FromStored("/data"), "/data");

    const t_aliasstring upper("C:\\KIV", "[PROGRAMM]", true);
    EXPECT_EQ(upper.ToStored("c:\\kiv\\daten\xe4"), "[PROGRAMM]\\DATEN\xc4");

    // An empty folder must not match everywhere (nor loop for ever).
    const t_aliasstring empty("", "[PROGRAMM]", false);
    EXPECT_EQ(empty.ToStored("/a"), "/a");
    EXPECT_EQ(empty.FromStored("[PROGRAMM]/a"), "[PROGRAMM]/a");
    EXPECT_EQ(t_aliasstring("/x", "", false).ToStored("/x/a"), "/x/a");
}

TEST(DoubleParam, CreationAndSetKeepTheValueInRange) {
    EXPECT_EQ(t_doubleparam(1, 1200, 10).Value(), 10);
    EXPECT_EQ(t_doubleparam(1, 1200, 2000).Value(), 1) << "out of range starts at the minimum";

    struct Case {
        int kind;
        double x;
        bool taken;
        double value, minimum, maximum;
    } cases[] = {
        {0, 5, true, 5, 1, 10}, {0, 11, false, 4, 1, 10}, {0, 0.5, false, 4, 1, 10},
        {1, 6, true, 6, 6, 10}, {1, 2, true, 4, 2, 10},   {1, 11, false, 4, 1, 10},
        {2, 3, true, 3, 1, 3},  {2, 0, false, 4, 1, 10},  {3, 5, false, 4, 1, 10},
    };
    for (const Case& c : cases) {
        t_doubleparam p(1, 10, 4);
        EXPECT_EQ(p.Set(c.kind, c.x), c.taken) << c.kind << " " << c.x;
        EXPECT_EQ(p.Value(), c.value) << c.kind << " " << c.x;
        EXPECT_EQ(p.Minimum(), c.minimum);
        EXPECT_EQ(p.Maximum(), c.maximum);
    }
}

TEST(DoubleParam, LoadClampsAndKeepsTheValueForMissingText) {
    TestFolder folder;
    const std::string file = folder.File("d.ini");
    WriteBytes(file, "[S]\nHigh=5000\nOk=7,5\nBad=x\nPoint=9\n");
    const t_reginifile store(StoreKind::IniFile, "S", file);
    struct Case {
        const char* key;
        double expected;
    } cases[] = {{"High", 1200}, {"Ok", 7.5}, {"Bad", 10}, {"Missing", 10}};
    for (const Case& c : cases) {
        t_doubleparam p(1, 1200, 10);
        p.Load(store, c.key);
        EXPECT_EQ(p.Value(), c.expected) << c.key;
    }
    t_doubleparam point(3, 3, 3);
    point.Load(store, "Point");
    EXPECT_EQ(point.Value(), 3);
}

} // namespace
