#include "app/templates/numericcell.h"
#include "app/templates/vldialog.h"
#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/programfile.h"
#include "controls/numericedit.h"
#include "data/nuvfilecontrol.h"
#include "platform/fake/fakeservices.h"
#include "settings/reginifile.h"
#include "support/runprogram.h"
#include "support/testfolder.h"
#include "templates/kivpolygon.h"
#include "templates/kivpolygonliste.h"
#include "templates/kivvorlage.h"
#include "templates/kivvorlagenliste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Dialog = T_kiv_vldialog;
using TV = t_kivvorlage::ValueIndex;
using TP = t_kivvorlage::PointKind;

class TemplateEditor : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramLocation(folder.Path(), "kiv");
        // The column widths and the record-template history go to this test's folder.
        SetStoreDefaults(StoreKind::IniFile, "kiv", ProgramFile("INI"), folder.File("VAZEZUV.INI"));
        platform::install(&fake);
        polygons = std::make_unique<t_kivpolygonliste>(ProgramFile("POL"));
        templates = std::make_unique<t_kivvorlagenliste>(ProgramFile("MVL"));
        SetFileChooser([this](const FileDialogRequest& request, std::string& name) {
            requests.push_back(request);
            if (chosen.empty()) return false;
            name = chosen;
            return true;
        });
    }
    void TearDown() override {
        SetFileChooser({});
        ResetStoreDefaults();
        platform::install(nullptr);
    }

    std::unique_ptr<Dialog> open(int mode, TemplateEditorSetup setup = {}) {
        auto dialog = std::make_unique<Dialog>(nullptr, mode, *polygons, *templates, setup);
        dialog->show();
        return dialog;
    }
    template <typename T> T* child(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(QWidget& dialog, const char* name) { child<QPushButton>(dialog, name)->click(); }
    void setName(QWidget& dialog, const char* name) {
        auto* field = child<QLineEdit>(dialog, "VlName");
        field->setText(QString::fromLatin1(name));
        emit field->textEdited(field->text());
    }
    static QString cell(QTableWidget* grid, int row, int column) {
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }
    static void setCell(QTableWidget* grid, int row, int column, const char* text) {
        grid->item(row, column)->setText(QString::fromLatin1(text));
    }

    // Two polygons and three templates: "Full" and "Pitch" use P8, "Manual" none.
    void writeLists() {
        auto p8 = polygons->NewItem(false);
        p8->name = "P8";
        p8->SetValue(t_kivpolygon::ValueIndex::Surfaces, 8);
        polygons->InsertItem(std::move(p8), -1);
        auto p6 = polygons->NewItem(false);
        p6->name = "P6";
        polygons->InsertItem(std::move(p6), -1);
        for (const char* name : {"Full", "Pitch", "Manual"}) {
            auto t = templates->NewItem(false);
            auto* v = static_cast<t_kivvorlage*>(t.get());
            v->name = name;
            if (std::string(name) != "Manual") {
                v->SetFlag(t_kivvorlage::PolygonCorrection, true);
                v->polygonName = "P8";
            }
            if (std::string(name) == "Pitch") v->SetValue(TV::Kind, t_kivvorlage::PitchCircle);
            templates->InsertItem(std::move(t), -1);
        }
        polygons->Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        templates->Save(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        loadLists();
    }
    // As the program reads them at start-up.
    void loadLists() {
        polygons->Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        templates->Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
        templates->ResolvePolygons(*polygons);
    }
    // The list's selection as the file keeps it, for the next opening.
    void selectRecordByIndex(int index) {
        templates->Select(index);
        templates->Save(StoreKind::IniFile, t_itemlist::ListPart::CurrentIndex);
    }
    void selectRecord(Dialog& dialog, const std::string& name) {
        const t_itemlist& list = dialog.page() == Dialog::PolygonsPage
                                     ? static_cast<const t_itemlist&>(*polygons)
                                     : *templates;
        dialog.ObjGridClick(list.IndexOfName(name));
        ASSERT_EQ(list.Current()->name, name);
    }

    platform::fake::FakeServices fake;
    TestFolder folder;
    std::unique_ptr<t_kivpolygonliste> polygons;
    std::unique_ptr<t_kivvorlagenliste> templates;
    std::string chosen;
    std::vector<FileDialogRequest> requests;
};

// The operator makes a polygon and one template of each kind; what the files hold afterwards
// is what the lists read back and what `kiv measure` measures with.
TEST_F(TemplateEditor, NewPolygonAndTemplatesOfEachKindReachTheFiles) {
    TemplateEditorSetup setup;
    setup.folders = {folder.Path()};
    setup.alias = t_aliasstring(folder.Path(), "[TEMPLATES]", false);
    {
        auto dialog = open(Dialog::EditMode, setup);
        ASSERT_TRUE(dialog->SetPage(Dialog::PolygonsPage));
        setName(*dialog, "P8");
        child<T_LongEdit>(*dialog, "PolAnz")->SetValue(8);
        auto* polGrid = child<QTableWidget>(*dialog, "PolGrid");
        ASSERT_EQ(polGrid->rowCount(), 8);
        EXPECT_EQ(cell(polGrid, 2, 1), QStringLiteral("90"));
        setCell(polGrid, 0, 2, "1.5");
        setCell(polGrid, 0, 3, "-0.5");
        setCell(polGrid, 1, 2, "2,25"); // the comma is the operator's separator too
        click(*dialog, "CtrlAdd");
        ASSERT_EQ(polygons->Count(), 1);

        ASSERT_TRUE(dialog->SetPage(Dialog::TemplatesPage));
        auto* corrections = child<QComboBox>(*dialog, "MSCorrlist");
        auto* count = child<T_LongEdit>(*dialog, "MPAnz");
        auto* grid = child<QTableWidget>(*dialog, "MSGrid");

        // A full circle over the polygon: its surfaces and pitch, not the operator's.
        corrections->setCurrentText(QStringLiteral("P8"));
        child<QRadioButton>(*dialog, "MP_ID0")->setChecked(true);
        child<T_LongEdit>(*dialog, "MPZykl")->SetValue(1);
        child<QRadioButton>(*dialog, "MSPosDir2")->setChecked(true);
        EXPECT_EQ(count->text(), QStringLiteral("9"));
        EXPECT_FALSE(count->isEnabled());
        EXPECT_EQ(child<T_FloatEdit>(*dialog, "MPDist")->text(), QStringLiteral("45"));
        EXPECT_FALSE(child<QRadioButton>(*dialog, "MP_ID2")->isEnabled());
        EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("2.25"));
        setName(*dialog, "Full");
        click(*dialog, "CtrlAdd");

        // A pitch circle with manual corrections and its record template.
        corrections->setCurrentIndex(Dialog::ManualCorrections);
        child<QRadioButton>(*dialog, "MP_ID1")->setChecked(true);
        count->SetValue(4);
        child<T_FloatEdit>(*dialog, "MPStart")->SetValue(10);
        child<T_FloatEdit>(*dialog, "MPDist")->SetValue(20);
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(cell(grid, 3, 0), QStringLiteral("70"));
        setCell(grid, 1, 1, "0.5");
        chosen = folder.File("REC.PVL");
        click(*dialog, "SButton");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].folder, folder.Path());
        EXPECT_EQ(requests[0].filter, LoadText(7297));
        EXPECT_EQ(child<QComboBox>(*dialog, "Fbox_Vorlage")->currentText(),
                  QStringLiteral("[TEMPLATES]/REC.PVL"));
        setName(*dialog, "Pitch");
        click(*dialog, "CtrlAdd");

        // Variable differences typed out of order are sorted, corrections moving along.
        child<QRadioButton>(*dialog, "MP_ID2")->setChecked(true);
        count->SetValue(3);
        ASSERT_EQ(grid->rowCount(), 3);
        const char* typed[3][2] = {{"40", "1"}, {"5", "2"}, {"20", "3"}};
        for (int r = 0; r < 3; ++r) {
            setCell(grid, r, 0, typed[r][0]);
            setCell(grid, r, 1, typed[r][1]);
        }
        // Leaving the grid reads it.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        grid->setFocus();
        QApplication::processEvents();
        child<QLineEdit>(*dialog, "VlName")->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(cell(grid, 0, 0) + "/" + cell(grid, 1, 0) + "/" + cell(grid, 2, 0),
                  QStringLiteral("5/20/40"));
        EXPECT_EQ(cell(grid, 0, 1) + "/" + cell(grid, 1, 1) + "/" + cell(grid, 2, 1),
                  QStringLiteral("2/3/1"));
        setName(*dialog, "Var");
        click(*dialog, "CtrlAdd");
        ASSERT_EQ(templates->Count(), 3);
        click(*dialog, "ResultClose");
        EXPECT_FALSE(dialog->isVisible());
    }

    t_kivpolygonliste readPolygons(ProgramFile("POL"));
    t_kivvorlagenliste readTemplates(ProgramFile("MVL"));
    readPolygons.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    readTemplates.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
    readTemplates.ResolvePolygons(readPolygons);
    const auto* p8 = dynamic_cast<const t_kivpolygon*>(readPolygons.FindByName("P8"));
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(p8->Surfaces(), 8);
    EXPECT_EQ(p8->XError(0), 1.5);
    EXPECT_EQ(p8->YError(0), -0.5);
    EXPECT_EQ(p8->XError(1), 2.25);

    auto get = [&](const char* name) {
        return dynamic_cast<const t_kivvorlage*>(readTemplates.FindByName(name));
    };
    const t_kivvorlage* full = get("Full");
    const t_kivvorlage* pitch = get("Pitch");
    const t_kivvorlage* variable = get("Var");
    ASSERT_TRUE(full && pitch && variable);
    EXPECT_TRUE(full->HasFlag(t_kivvorlage::UsesPolygon));
    EXPECT_EQ(full->GetInt(TV::Kind), t_kivvorlage::FullCircle);
    EXPECT_EQ(full->GetInt(TV::Positions), 9);
    EXPECT_EQ(full->GetInt(TV::Cycles), 1);
    EXPECT_TRUE(full->HasFlag(t_kivvorlage::Unidirectional));
    EXPECT_EQ(pitch->GetInt(TV::Kind), t_kivvorlage::PitchCircle);
    EXPECT_FALSE(pitch->HasFlag(t_kivvorlage::PolygonCorrection));
    EXPECT_EQ(pitch->PointValue(3, TP::Position), 70.0);
    EXPECT_EQ(pitch->PointValue(1, TP::XCorrection), 0.5);
    EXPECT_EQ(pitch->recordTemplate, folder.File("REC.PVL"));
    EXPECT_EQ(variable->GetInt(TV::Kind), t_kivvorlage::VariablePitch);
    const double positions[] = {5, 20, 40}, corrections[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(variable->PointValue(i, TP::Position), positions[i]);
        EXPECT_EQ(variable->PointValue(i, TP::XCorrection), corrections[i]);
    }

    // The polygon's errors correct the readings of a measurement with "Full" (the surfaces
    // in ascending order add them), and its ninth position meets the first surface again.
    std::string keys = "X 1.5\nF5\nX 3\nF5\n";
    for (int i = 3; i <= 9; ++i)
        keys += "X 0\nF5\n";
    WriteBytes(folder.File("keys.txt"), keys + "F8\n");
    const ProgramOutput run = RunProgram("\"" KIV_PROGRAM "\" measure --home " + folder.Path() +
                                         " --template Full --out " + folder.File("M.ASC") +
                                         " --keys < " + folder.File("keys.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("position 1 direction + X 3 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("position 2 direction + X 5.25 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("position 9 direction + X 1.5 "), std::string::npos) << run.out;
}

// Deleting is refused where it would leave something pointing at nothing: a polygon that
// templates use, a template (or its polygon) that a running measurement works with.
TEST_F(TemplateEditor, DeletingWhatIsInUseIsRefused) {
    writeLists();
    struct Case {
        const char* what;
        int page;
        const char* record;
        const char* running; // the running measurement's template, or none
        int answer;
        std::string message;
        bool deleted;
    };
    const Case cases[] = {
        {"polygon of two templates", Dialog::PolygonsPage, "P8", nullptr, mrYes,
         FormatText(175, "P8", 2), false},
        {"template being measured", Dialog::TemplatesPage, "Full", "Full", mrYes,
         FormatText(8200, "Full"), false},
        {"polygon being measured", Dialog::PolygonsPage, "P6", "Manual", mrYes,
         FormatText(8201, "P6"), false},
        {"unused polygon, operator says no", Dialog::PolygonsPage, "P6", nullptr, mrNo,
         FormatText(177, "P6"), false},
        {"unused template", Dialog::TemplatesPage, "Manual", "Full", mrYes, LoadText(9625), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadLists();
        // The running measurement works on its own copy, linked to the list's polygon.
        t_kivvorlage running;
        if (c.running) running.Assign(*templates->FindByName(c.running));
        if (c.running && std::string(c.record) == "P6") {
            running.SetFlag(t_kivvorlage::PolygonCorrection, true);
            running.ResolvePolygon("P6", *polygons);
        }
        TemplateEditorSetup setup;
        if (c.running) setup.runningTemplate = [&running] { return &running; };
        auto dialog = open(Dialog::EditMode, setup);
        ASSERT_TRUE(dialog->SetPage(c.page));
        selectRecord(*dialog, c.record);
        const t_itemlist& list =
            c.page == Dialog::PolygonsPage ? static_cast<const t_itemlist&>(*polygons) : *templates;
        const int before = list.Count();
        const size_t shown = fake.shownBoxes().size();
        fake.queueAnswer(c.answer);
        click(*dialog, "CtrlDelete");
        ASSERT_EQ(fake.shownBoxes().size(), shown + 1);
        EXPECT_EQ(fake.shownBoxes().back().text, c.message);
        EXPECT_EQ(list.Count(), before - (c.deleted ? 1 : 0));
        EXPECT_EQ(list.FindByName(c.record) == nullptr, c.deleted);
        dialog->reject();
    }
}

// A change waits for "Accept", "Add" or "Reset"; until then neither another record nor the
// closing of the dialog is offered. A record without a data channel is refused.
TEST_F(TemplateEditor, PendingEditsAreAcceptedAddedOrReset) {
    writeLists();
    auto dialog = open(Dialog::EditMode);
    selectRecord(*dialog, "Manual");
    auto enabled = [&](const char* name) { return child<QWidget>(*dialog, name)->isEnabled(); };
    EXPECT_TRUE(enabled("ResultClose"));

    setName(*dialog, "Renamed");
    EXPECT_FALSE(enabled("CtrlAccept"));
    EXPECT_TRUE(enabled("CtrlAdd"));
    EXPECT_FALSE(enabled("CtrlDelete"));
    EXPECT_FALSE(enabled("ObjGrid"));
    EXPECT_FALSE(enabled("ResultClose"));
    dialog->reject(); // Escape is refused too
    EXPECT_TRUE(dialog->isVisible());
    click(*dialog, "CtrlReset");
    EXPECT_EQ(child<QLineEdit>(*dialog, "VlName")->text(), QStringLiteral("Manual"));
    EXPECT_TRUE(enabled("ResultClose"));

    // No data channel: message 171 on the logging page, nothing applied.
    child<T_LongEdit>(*dialog, "MPZykl")->SetValue(7);
    child<QCheckBox>(*dialog, "MSChX")->setChecked(false);
    EXPECT_TRUE(enabled("CtrlAccept"));
    click(*dialog, "CtrlAccept");
    ASSERT_FALSE(fake.shownBoxes().empty());
    EXPECT_EQ(fake.shownBoxes().back().text, LoadText(171));
    EXPECT_EQ(child<QTabWidget>(*dialog, "VlPages")->currentIndex(), Dialog::LoggingSheet);
    EXPECT_EQ(templates->FindByName("Manual")->GetInt(TV::Cycles), 5);
    child<QCheckBox>(*dialog, "MSChY")->setChecked(true);
    click(*dialog, "CtrlAccept");
    const auto* manual = static_cast<const t_kivvorlage*>(templates->FindByName("Manual"));
    EXPECT_EQ(manual->GetInt(TV::Cycles), 7);
    EXPECT_TRUE(manual->HasFlag(t_kivvorlage::LogY));
    EXPECT_FALSE(manual->HasFlag(t_kivvorlage::LogX));
    EXPECT_TRUE(enabled("ResultClose"));
    click(*dialog, "AutoNameButton");
    EXPECT_EQ(child<QLineEdit>(*dialog, "VlName")->text(),
              QString::fromUtf8("Full circle - KOR=[Man] ZYK=7 N=6 CH=Y\u00B0"));
    click(*dialog, "CtrlReset");

    // A polygon that templates use changes only when the operator confirms.
    ASSERT_TRUE(dialog->SetPage(Dialog::PolygonsPage));
    selectRecord(*dialog, "P8");
    child<T_LongEdit>(*dialog, "PolAnz")->SetValue(10);
    fake.queueAnswer(mrNo);
    click(*dialog, "CtrlAccept");
    EXPECT_EQ(fake.shownBoxes().back().text, FormatText(178, "P8", 2));
    EXPECT_EQ(static_cast<const t_kivpolygon*>(polygons->FindByName("P8"))->Surfaces(), 8);
    fake.queueAnswer(mrYes);
    click(*dialog, "CtrlAccept");
    EXPECT_EQ(static_cast<const t_kivpolygon*>(polygons->FindByName("P8"))->Surfaces(), 10);
    // The templates follow their polygon.
    EXPECT_EQ(templates->FindByName("Full")->GetInt(TV::Positions), 11);
}

// The last template of a polygon deleted, then the polygon: the template page, which shows the
// work copy of the deleted template while the list is empty, no longer links that polygon.
TEST_F(TemplateEditor, DeletedPolygonIsNotLeftInAWorkCopy) {
    writeLists();
    auto dialog = open(Dialog::EditMode);
    for (const char* name : {"Manual", "Pitch", "Full"}) {
        selectRecord(*dialog, name);
        fake.queueAnswer(mrYes);
        click(*dialog, "CtrlDelete");
    }
    ASSERT_EQ(templates->Count(), 0);
    ASSERT_TRUE(dialog->SetPage(Dialog::PolygonsPage));
    selectRecord(*dialog, "P8");
    fake.queueAnswer(mrYes);
    click(*dialog, "CtrlDelete");
    ASSERT_EQ(polygons->FindByName("P8"), nullptr);
    ASSERT_TRUE(dialog->SetPage(Dialog::TemplatesPage));
    const auto& work = static_cast<const t_kivvorlage&>(templates->WorkCopy(1));
    EXPECT_EQ(work.Polygon(), nullptr);
    EXPECT_EQ(child<T_LongEdit>(*dialog, "MPAnz")->text(), QStringLiteral("6"));
    EXPECT_EQ(child<QComboBox>(*dialog, "MSCorrlist")->currentIndex(), Dialog::ManualCorrections);
}

// Selecting for a new measurement: read only, without polygons; "Accept" hands over the
// chosen template and remembers only the selection, "Cancel" nothing.
TEST_F(TemplateEditor, SelectModeHandsOverTheChosenTemplate) {
    writeLists();
    const std::string stored = ReadBytes(ProgramFile("MVL"));
    templates->ItemAt(0)->comment = "changed in memory only";
    {
        auto dialog = open(Dialog::SelectMode);
        selectRecord(*dialog, "Manual");
        dialog->reject(); // Escape
        EXPECT_EQ(dialog->result(), Dialog::ResultCancel);
        EXPECT_EQ(ReadBytes(ProgramFile("MVL")), stored);
    }
    {
        auto dialog = open(Dialog::SelectMode);
        EXPECT_FALSE(child<QTabWidget>(*dialog, "MainPages")->isTabVisible(Dialog::PolygonsPage));
        EXPECT_FALSE(child<QWidget>(*dialog, "CtrlButtons")->isVisible());
        EXPECT_FALSE(child<QWidget>(*dialog, "MPZykl")->isEnabled());
        EXPECT_TRUE(child<QWidget>(*dialog, "ObjGrid")->isEnabled());
        selectRecord(*dialog, "Pitch");
        click(*dialog, "ResultAccept");
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), Dialog::ResultAccept);
    }
    const auto& chosenTemplate = static_cast<const t_kivvorlage&>(templates->WorkCopy(1));
    EXPECT_EQ(chosenTemplate.name, "Pitch");
    EXPECT_EQ(chosenTemplate.Polygon(), polygons->FindByName("P8"));
    // Only the selection changed in the file.
    const std::string after = ReadBytes(ProgramFile("MVL"));
    const std::string selected = "Select=" + std::to_string(templates->IndexOfName("Pitch"));
    const size_t at = after.find(selected);
    ASSERT_NE(at, std::string::npos);
    const size_t storedAt = stored.find("Select=");
    EXPECT_EQ(after.substr(0, at), stored.substr(0, storedAt));
    EXPECT_EQ(after.substr(after.find('\n', at)), stored.substr(stored.find('\n', storedAt)));

    auto show = open(Dialog::ShowMode);
    EXPECT_TRUE(show->SetPage(Dialog::PolygonsPage));
    EXPECT_FALSE(child<QWidget>(*show, "PolAnz")->isEnabled());
    show->reject();
    EXPECT_FALSE(show->isVisible());
    EXPECT_EQ(ReadBytes(ProgramFile("MVL")), after);
}

// Choosing the template of a new measurement answers the keys and the mouse of a desktop:
// the arrow keys pick a row, and Return, keypad Enter, Alt+A and a double-click on the row
// take it, as the default button "Accept" does.
TEST_F(TemplateEditor, SelectModeTakesTheRowWithEnterAltAAndDoubleClick) {
    writeLists();
    struct Way {
        const char* name;
        std::function<void(Dialog&, QTableWidget&)> take;
    };
    const Way ways[] = {
        {"Return", [](Dialog&, QTableWidget& grid) { QTest::keyClick(&grid, Qt::Key_Return); }},
        {"keypad Enter",
         [](Dialog&, QTableWidget& grid) {
             QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"Alt+A",
         [](Dialog& d, QTableWidget&) {
             QTest::keyClick(&d, Qt::Key_A, Qt::AltModifier);
             QTest::qWait(300); // a mnemonic shows the button pressed before it clicks
         }},
        {"double-click",
         [](Dialog&, QTableWidget& grid) {
             const QRect cell = grid.visualItemRect(grid.item(grid.currentRow(), 0));
             QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The list keeps its names in order: "Manual", then "Pitch".
        selectRecordByIndex(templates->IndexOfName("Manual"));
        auto dialog = open(Dialog::SelectMode);
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* accept = child<QPushButton>(*dialog, "ResultAccept");
        EXPECT_TRUE(accept->isDefault());
        EXPECT_FALSE(child<QPushButton>(*dialog, "ResultCancel")->isDefault());
        auto* grid = child<QTableWidget>(*dialog, "ObjGrid");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Down); // the next row: "Pitch"
        way.take(*dialog, *grid);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), Dialog::ResultAccept);
        EXPECT_EQ(static_cast<const t_kivvorlage&>(templates->WorkCopy(1)).name, "Pitch");
    }
    // Showing only: Enter closes, as Escape does.
    auto show = open(Dialog::ShowMode);
    EXPECT_TRUE(child<QPushButton>(*show, "ResultCancel")->isDefault());
    QTest::keyClick(child<QTableWidget>(*show, "ObjGrid"), Qt::Key_Return);
    EXPECT_FALSE(show->isVisible());
}

// The list's column widths are remembered per page; a stored list this dialog did not write
// (fewer than eight items) is ignored, and each width is kept to 3 … 600 pixels.
TEST_F(TemplateEditor, ColumnWidthsAreRememberedWithinBounds) {
    const struct {
        const char* stored;
        int first, second; // widths of the first two columns, 0: not the stored ones
    } cases[] = {{"1000,2,50,50,50,50,50,50", 600, 3}, {"120,80", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(ProgramFile("INI"),
                   std::string("[Main\\Messablauf\\Messvorlagen]\r\nDialog-TabWidth0=") + c.stored +
                       "\r\n");
        auto dialog = open(Dialog::EditMode);
        auto* grid = child<QTableWidget>(*dialog, "ObjGrid");
        if (c.first) {
            EXPECT_EQ(grid->columnWidth(0), c.first);
            EXPECT_EQ(grid->columnWidth(1), c.second);
        } else {
            EXPECT_NE(grid->columnWidth(1), 80);
        }
        grid->setColumnWidth(1, 77);
        dialog->reject();
        t_reginifile store(StoreKind::Default, "Main", ProgramFile("INI"));
        store.SetPath(t_reginifile::PathLevel::Subsection, "Messablauf\\Messvorlagen");
        std::array<std::int32_t, 16> widths{};
        EXPECT_EQ(store.ReadIntegerList("Dialog-TabWidth0", 16, widths), 16);
        EXPECT_EQ(widths[1], 77);
    }
}

// What the operator types into a cell of the number grids: a comma is the decimal point, a
// second separator is refused, a lone sign signs the number the cell held. Polygon errors
// read "." or "," alike, but never two of them.
TEST_F(TemplateEditor, NumberCellsTakeOneSeparatorAndSigns) {
    struct Typed {
        const char* held;
        const char* keys;
        const char* shown;
    };
    const Typed typed[] = {
        {"0", "1,5", "1.5"},    {"0", "1.5,2", "1.52"}, {"1.25", "-", "-1.25"},
        {"-1.25", "+", "1.25"}, {"0", "2a", "2"},
    };
    QTableWidget grid(1, 1);
    grid.setItemDelegate(new NumericCellDelegate(NumericCellDelegate::PointOnly, &grid));
    grid.show();
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.keys);
        grid.setItem(0, 0, new QTableWidgetItem(QString::fromLatin1(t.held)));
        grid.setCurrentCell(0, 0);
        grid.editItem(grid.item(0, 0));
        auto* editor = grid.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, QString::fromLatin1(t.keys));
        EXPECT_EQ(editor->text(), QString::fromLatin1(t.shown));
        grid.closePersistentEditor(grid.item(0, 0));
        delete editor;
    }

    const struct {
        const char* text;
        bool valid;
        double value;
    } read[] = {{"1.5", true, 1.5}, {"-0,25", true, -0.25}, {"1,2.3", false, 0},
                {"1..2", false, 0}, {"", false, 0},         {"x", false, 0}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        bool valid = !r.valid;
        const double value =
            ParseCellNumber(QString::fromLatin1(r.text), NumericCellDelegate::PointOrComma, &valid);
        EXPECT_EQ(valid, r.valid);
        if (r.valid) {
            EXPECT_EQ(value, r.value);
        }
    }
}

} // namespace
