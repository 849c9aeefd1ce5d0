#pragma once
#include "settings/scanglobalobject.h"

#include <gtest/gtest.h>

// Field-by-field comparison of the layers of the global settings, for the round-trip tests
// of this layer and of the layers built on it.

inline void ExpectSameStringList(const t_stringlist& a, const t_stringlist& b, const char* what) {
    EXPECT_EQ(a.Texts(), b.Texts()) << what;
    EXPECT_EQ(a.CurrentIndex(), b.CurrentIndex()) << what;
}

inline void ExpectSameScanLayers(const t_scanglobalobject& a, const t_scanglobalobject& b) {
    // t_globalobject
    EXPECT_EQ(a.FlagWord(), b.FlagWord());
    EXPECT_EQ(a.flagStore, b.flagStore);
    EXPECT_EQ(a.dataFolder.Text(), b.dataFolder.Text());
    EXPECT_EQ(a.textFolder.Text(), b.textFolder.Text());
    EXPECT_EQ(a.recordFolder.Text(), b.recordFolder.Text());
    EXPECT_EQ(a.recordTemplateFolder.Text(), b.recordTemplateFolder.Text());
    EXPECT_EQ(a.defaultRecordTemplate, b.defaultRecordTemplate);
    EXPECT_EQ(a.recordRefresh, b.recordRefresh);
    EXPECT_EQ(a.recordDecimalChar, b.recordDecimalChar);
    // t_extglobalobject
    EXPECT_EQ(a.defaultCorrectionFile, b.defaultCorrectionFile);
    EXPECT_EQ(a.correctionFileMode, b.correctionFileMode);
    EXPECT_EQ(a.recordHeaderDecimals, b.recordHeaderDecimals);
    EXPECT_EQ(a.templateNumber, b.templateNumber);
    EXPECT_TRUE(a.measuredValueTables[0] == b.measuredValueTables[0]);
    EXPECT_TRUE(a.measuredValueTables[1] == b.measuredValueTables[1]);
    EXPECT_EQ(a.recordDefaults.name, b.recordDefaults.name);
    EXPECT_EQ(a.recordDefaults.comment, b.recordDefaults.comment);
    ExpectSameStringList(a.recordDefaults.wildcardTypes, b.recordDefaults.wildcardTypes,
                         "wildcard types");
    ExpectSameStringList(a.recordDefaults.data, b.recordDefaults.data, "record data");
    // t_scanglobalobject
    EXPECT_EQ(a.Flag2Word(), b.Flag2Word());
    EXPECT_EQ(a.hardwareId, b.hardwareId);
    EXPECT_EQ(a.homePositionMaxDeviation, b.homePositionMaxDeviation);
    EXPECT_EQ(a.onTheFlyLeadIn, b.onTheFlyLeadIn);
    EXPECT_EQ(a.smoothingAutomatic, b.smoothingAutomatic);
    EXPECT_EQ(a.SmoothingMethod(), b.SmoothingMethod());
    EXPECT_EQ(a.extremeValueFilterId, b.extremeValueFilterId);
    EXPECT_EQ(a.extremeValueFilterValue, b.extremeValueFilterValue);
}

// Gives every field of the three layers a value other than its default (the record defaults
// are switched on, so that they travel too).
inline void ChangeEveryScanField(t_scanglobalobject& s, const std::string& installation) {
    s.SetFlag(0, true);
    s.SetFlag(31, true);
    s.textFolder.stored = true;
    s.dataFolder.AssignText(t_dualstring::TextMode::Committed, installation + "/Daten");
    s.textFolder.AssignText(t_dualstring::TextMode::Committed, "/srv/texte");
    s.recordFolder.AssignText(t_dualstring::TextMode::Committed, installation + "/Protokolle");
    s.recordTemplateFolder.AssignText(t_dualstring::TextMode::Committed, "/srv/vorlagen mit blank");
    s.defaultRecordTemplate = installation + "/Standard.PVL";
    s.recordRefresh = false;
    s.recordDecimalChar = ',';
    s.defaultCorrectionFile = installation + "/korr.dat";
    s.correctionFileMode = 2;
    s.recordHeaderDecimals = {3, 0};
    s.templateNumber = 7;
    for (int g = 0; g < 2; ++g) {
        t_globalmwtabparameter& t = s.measuredValueTables[static_cast<size_t>(g)];
        t.SetTitle(1, "Pos\nGrad"); // the title count (4) is fixed by the program, not stored
        t.SetTitle(4, "Titel " + std::to_string(g));
        t.textFile = "tab" + std::to_string(g) + ".txt";
        t.SetParameter(1, -4);
        t.SetParameter(11, 99);
        t.SetDecimals(12, 8);
        t.SetDecimals(1, -1);
    }
    s.recordDefaultsSwitch = true;
    s.recordDefaults.name = "Name";
    s.recordDefaults.comment = "Kommentar";
    s.recordDefaults.wildcardTypes.Add("KUNDE");
    s.recordDefaults.wildcardTypes.Add("PRODUKT");
    s.recordDefaults.data.Add("Daten 1");
    s.recordDefaults.data.Add("Daten 2");
    s.recordDefaults.data.SetCurrentIndex(0);
    s.SetFlag2(3, true);
    s.SetFlag2(31, true);
    s.hardwareId = {4000000000u, 2, 3, 4};
    s.homePositionMaxDeviation = 12.5;
    s.onTheFlyLeadIn = 0.125;
    s.smoothingAutomatic = -10;
    s.SetSmoothingMethod(1);
    s.extremeValueFilterId = 3;
    s.extremeValueFilterValue = 0.001;
}
