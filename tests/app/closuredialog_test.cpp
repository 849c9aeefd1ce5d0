// Measurement → Closure of several set-ups: the dialog over the set-ups' files, and storing the
// polygon's values from it (tests/fixtures/closure-8: eight set-ups of the polygon P8).
#include "app/measurement/closuredialog.h"
#include "base/messageboxes.h"
#include "platform/fake/fakeservices.h"
#include "settings/reginifile.h"
#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> setups(std::initializer_list<int> numbers) {
    std::vector<std::string> paths;
    for (int n : numbers)
        paths.push_back(KIV_FIXTURES "/closure-8/setup" + std::to_string(n) + ".ASC");
    return paths;
}

class ClosureWindow : public ::testing::Test {
protected:
    ClosureWindow() {
        platform::install(&fake);
        auto polygon = std::make_unique<t_kivpolygon>();
        polygon->SetValue(t_kivpolygon::ValueIndex::Surfaces, 8);
        polygon->name = "P8";
        for (int s = 0; s < 8; ++s)
            polygon->SetError(s, 1.0, 2.0);
        polygons.InsertItem(std::move(polygon), -1);
    }
    ~ClosureWindow() override { platform::install(nullptr); }

    platform::fake::FakeServices fake;
    TestFolder folder;
    t_kivpolygonliste polygons{folder.File("kiv.POL")};
};

TEST_F(ClosureWindow, ShowsTheValuesAndStoresThePolygonInServiceMode) {
    auto dialog =
        T_kiv_closuredialog::Make(nullptr, polygons, true, setups({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Values()->rowCount(), 8);
    EXPECT_EQ(dialog->Values()->item(1, 1)->text(), QStringLiteral("45.000"));
    ASSERT_TRUE(dialog->StoreButton()->isEnabled());

    fake.queueAnswer(mrNo); // not sure after all: nothing changes
    dialog->StoreButton()->click();
    const auto* polygon = dynamic_cast<const t_kivpolygon*>(polygons.FindByName("P8"));
    EXPECT_EQ(polygon->XError(0), 1.0);

    fake.queueAnswer(mrYes);
    fake.queueAnswer(mrOk);
    dialog->StoreButton()->click();
    const std::vector<double>& faces = dialog->Solution().faces;
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(polygon->XError(s), faces[static_cast<size_t>(s)]);
        EXPECT_EQ(polygon->YError(s), 2.0);
    }
    ASSERT_FALSE(fake.shownBoxes().empty());
    EXPECT_EQ(fake.shownBoxes().back().number, ClosureMessage::Stored);
    EXPECT_NE(fake.shownBoxes().back().text.find(" 1.000 1.000"), std::string::npos)
        << fake.shownBoxes().back().text;
    EXPECT_FALSE(dialog->StoreButton()->isEnabled());
    t_kivpolygonliste reread(folder.File("kiv.POL"));
    reread.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    const auto* stored = dynamic_cast<const t_kivpolygon*>(reread.FindByName("P8"));
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->XError(6), faces[6], 1e-9);
}

// Storing needs service mode and a closure that separated everything; files that make no
// closure open no dialog and say why.
TEST_F(ClosureWindow, OffersStoringOnlyWhereItIsSound) {
    auto standard =
        T_kiv_closuredialog::Make(nullptr, polygons, false, setups({1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(standard);
    EXPECT_FALSE(standard->StoreButton()->isEnabled());
    auto lost = T_kiv_closuredialog::Make(nullptr, polygons, true, setups({1, 3, 5, 7}));
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->Solution().unseparable, std::vector<int>{4});
    EXPECT_FALSE(lost->StoreButton()->isEnabled());

    fake.queueAnswer(mrOk);
    EXPECT_FALSE(T_kiv_closuredialog::Make(nullptr, polygons, true, setups({1, 1})));
    ASSERT_FALSE(fake.shownBoxes().empty());
    EXPECT_EQ(fake.shownBoxes().back().number, ClosureMessage::SurfaceTwice);
}

} // namespace
