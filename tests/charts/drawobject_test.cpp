/*
 * Tests t_drawobject's separator-joined text form from ToText and FromText, style access with
 * range checks, flag bits and the redraw gate, Assign and Clone. Also covered are the font text
 * form from FontToText and FontFromText, and Save and Load under a settings key. The text form
 * holds kind, the low 16 flag bits and the name, then pen style, width and colour, brush style and
 * colour, and font name, style, size and colour. Groups after the object's last tool are left out,
 * and missing earlier ones are written as −1. Reading keeps any value that does not parse or lies
 * outside its range, and the change and redraw receivers show when a call really altered
 * something.
 */
#include "charts/drawobject.h"

#include "support/scratchini.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Objects of the four shapes the text form distinguishes.
std::unique_ptr<t_drawobject> PenOnly() {
    // Pen style 2, width 3, colour 0x0000FF, which the text form writes as 255.
    return std::make_unique<t_drawobject>(t_pen{2, 3, 0x0000FF});
}
std::unique_ptr<t_drawobject> PenBrushFont() {
    t_font font;
    font.name = "Times New Roman";
    font.style = t_font::Bold | t_font::Underline;
    font.size = 12;
    font.colour = 0x808080;
    // Colours are written in decimal: 0x00FF00 is 65280, 0x123456 is 1193046 and 0x808080 is
    // 8421504; Bold | Underline appears as 5.
    return std::make_unique<t_drawobject>(t_pen{1, 2, 0x00FF00}, t_brush{3, 0x123456}, font);
}

TEST(DrawObjectText, WritesEachShapeAsDescribed) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<t_drawobject>()> make;
        char separator;
        const char* expected;
    };
    const Case cases[] = {
        {"pen only, name not in text",
         [] {
             auto o = PenOnly();
             // Without NameInTextBit the name field stays empty.
             o->kind = 5;
             o->name = "ignored";
             return o;
         },
         ',', "5,1,,2,3,255"},
        {"pen, brush and font", PenBrushFont, ',',
         "0,1,,1,2,65280,3,1193046,\"Times New Roman\",5,12,8421504"},
        {"name with bit 17, quotes doubled, separator inside",
         [] {
             auto o = PenOnly();
             o->SetFlag(t_drawobject::NameInTextBit, true);
             // With NameInTextBit the name is quoted and its inner quotes are doubled, and its
             // comma is not taken as a separator.
             o->name = "Mean \"up\", 1";
             return o;
         },
         ',', "0,1,\"Mean \"\"up\"\", 1\",2,3,255"},
        {"font without pen and brush gets placeholders",
         [] { return std::make_unique<t_drawobject>(7, false, true, false); }, ',',
         "7,1,,-1,-1,-1,-1,-1,\"Arial\",0,8,0"},
        {"brush without pen", [] { return std::make_unique<t_drawobject>(1, true, false, false); },
         ',', "1,1,,-1,-1,-1,0,16777215"},
        {"nothing but kind and flags",
         [] { return std::make_unique<t_drawobject>(9, false, false, false); }, ',', "9,1,"},
        {"hidden object, separator ;",
         [] {
             auto o = PenOnly();
             o->SetVisible(false);
             // Hiding clears the 1 in the flags and flag 4 adds 16; every field is then separated
             // by ;.
             o->SetFlag(4, true);
             return o;
         },
         ';', "0;16;;2;3;255"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.make()->ToText(c.separator), c.expected) << c.what;
}

TEST(DrawObjectText, ReadsBackWhatItWrote) {
    auto source = PenBrushFont();
    source->kind = 42;
    source->SetFlag(t_drawobject::NameInTextBit, true);
    source->name = "a;b,\"c\"";
    source->SetFlag(3, true);
    source->SetVisible(false);
    for (char separator : {',', ';'}) {
        // The target has all three tools and NameInTextBit set, so every field has somewhere to
        // go.
        t_drawobject target(0, true, true, true);
        target.SetFlag(t_drawobject::NameInTextBit, true);
        // A name holding both separators and quotes survives either separator.
        ASSERT_TRUE(target.FromText(source->ToText(separator), separator));
        EXPECT_EQ(target.kind, 42);
        EXPECT_EQ(target.name, source->name);
        EXPECT_EQ(target.Flags(), source->Flags());
        EXPECT_EQ(*target.Pen(), *source->Pen());
        EXPECT_EQ(*target.Brush(), *source->Brush());
        EXPECT_EQ(target.Font()->name, "Times New Roman");
        EXPECT_EQ(target.Font()->style, source->Font()->style);
        EXPECT_EQ(target.Font()->size, 12);
        EXPECT_EQ(target.Font()->colour, 0x808080);
    }
}

TEST(DrawObjectText, KeepsWhatDoesNotReadOrLiesOutsideItsRange) {
    struct Case {
        const char* text;
        t_pen pen;
        t_brush brush;
        int fontStyle, fontSize, fontColour;
        const char* fontName;
    };
    // Starting state: pen {2,3,0xFF}, brush {3,0x123456}, font Arial style 5 size 12 colour
    // 0x808080.
    const Case cases[] = {
        {"0,1,,-1,-1,-1,-1,-1,\"\",-1,-1,-1",
         {2, 3, 0xFF},
         {3, 0x123456},
         0,
         12,
         0x808080,
         "Arial"},
        {"0,1,,x,y,z,q,r,\"Courier\",b,c,d",
         {2, 3, 0xFF},
         {3, 0x123456},
         5,
         12,
         0x808080,
         "Courier"},
        {"0,1,,7,0,16777216,8,-5,\"X\",16,0,99999999",
         {2, 3, 0xFF},
         {3, 0x123456},
         0,
         12,
         0x808080,
         "X"},
        {"0,1,,6,5,16777215,7,0,\"Y\",15,1,0", {6, 5, 0xFFFFFF}, {7, 0}, 15, 1, 0, "Y"},
        {"0,1,,0,1,$00FF00,0,0x0000FF,Z,2,9,$808080",
         {0, 1, 0x00FF00},
         {0, 0xFF},
         2,
         9,
         0x808080,
         "Z"},
        {"0,1,,1,2,3,4", {1, 2, 3}, {3, 0x123456}, 5, 12, 0x808080, "Arial"}, // too short for the
                                                                              // brush
    };
    for (const Case& c : cases) {
        t_font font;
        font.style = 5;
        font.size = 12;
        font.colour = 0x808080;
        t_drawobject o(t_pen{2, 3, 0xFF}, t_brush{3, 0x123456}, font);
        // Row 1: −1 keeps pen and brush, and an empty name keeps Arial, yet a font style of −1
        // gives 0. Row 2: letters keep every value. Row 3: pen 7, 0, 2^24, brush 8, −5, font size
        // 0 and colour 99999999 keep the old values, while style 16 gives 0. Row 4: the largest
        // accepted values. Row 5: $ and 0x hexadecimal and an unquoted name. Row 6: the pen only.
        ASSERT_TRUE(o.FromText(c.text)) << c.text;
        EXPECT_EQ(*o.Pen(), c.pen) << c.text;
        EXPECT_EQ(*o.Brush(), c.brush) << c.text;
        EXPECT_EQ(o.Font()->style, c.fontStyle) << c.text;
        EXPECT_EQ(o.Font()->size, c.fontSize) << c.text;
        EXPECT_EQ(o.Font()->colour, c.fontColour) << c.text;
        EXPECT_EQ(o.Font()->name, c.fontName) << c.text;
    }
}

TEST(DrawObjectText, KindFlagsAndNameRules) {
    t_drawobject o(t_pen{});
    o.kind = 3;
    o.name = "kept";
    o.SetFlag(20, true);

    // Too few items: a failure that changes nothing.
    EXPECT_FALSE(o.FromText("8,0"));
    EXPECT_FALSE(o.FromText(""));
    EXPECT_EQ(o.kind, 3);
    EXPECT_TRUE(o.IsVisible());

    // The name is not read while bit 17 is clear; only the low 16 flag bits are replaced.
    EXPECT_TRUE(o.FromText("8,65534,\"other\""));
    EXPECT_EQ(o.kind, 8);
    EXPECT_EQ(o.name, "kept");
    EXPECT_EQ(o.Flags(), 0x00150000u | 0xFFFEu);

    o.SetFlag(t_drawobject::NameInTextBit, true);
    // Kind and flags do not parse, so both keep their values, while the quoted name is now read.
    EXPECT_TRUE(o.FromText("abc,def,\"new name\""));
    EXPECT_EQ(o.kind, 8) << "an unreadable kind keeps its value";
    EXPECT_EQ(o.Flags() & 0xFFFFu, 0xFFFEu);
    EXPECT_EQ(o.name, "new name");
}

TEST(DrawObjectText, ChangeReceiverFiresOnlyForRealToolChanges) {
    auto o = PenOnly();
    int changes = 0;
    o->SetOnChange([&](t_drawobject&) { ++changes; });
    // The same values as the current ones: no change notification.
    o->FromText("0,1,,2,3,255");
    EXPECT_EQ(changes, 0);
    // Colour 255 to 254 is a change.
    o->FromText("0,1,,2,3,254");
    EXPECT_EQ(changes, 1);
    // Width is already 3, so nothing fires.
    o->SetStyle(t_drawobject::StyleIndex::PenWidth, 3);
    EXPECT_EQ(changes, 1);
    o->SetStyle(t_drawobject::StyleIndex::PenWidth, 4);
    EXPECT_EQ(changes, 2);
}

TEST(DrawObjectStyle, SetStyleIgnoresValuesOutsideTheirRange) {
    using Style = t_drawobject::StyleIndex;
    struct Case {
        int index, value, expected;
    };
    // Starting pen {Style::PenColour, 3, 0x0000FF}.
    const Case cases[] = {
        {Style::PenStyle, 0, 0},
        {Style::PenStyle, 6, 6},
        {Style::PenStyle, 7, 2},
        {Style::PenStyle, -1, 2},
        {Style::PenWidth, 0, 0},
        {Style::PenWidth, 5, 5},
        {Style::PenWidth, 6, 3},
        {Style::PenColour, 0xFFFFFF, 0xFFFFFF},
        {Style::PenColour, 0x1000000, 0xFF},
        {Style::PenColour, -1, 0xFF},
        {Style::PenColourIndex, 4, 4},
        {Style::PenColourIndex, 16, 12},
        {Style::PenColourIndex, -1, 12}, // 0x0000FF is standard colour 12
        {Style::FreeValue1, -77, -77},
        {Style::FreeValue2, 123456, 123456},
        {4, 1, -1}, // no style of that index
    };
    // Pen style 0…6, width 0…5 and colour up to 0xFFFFFF are taken; style 7, width 6, colour
    // 0x1000000 and colour index 16 or −1 leave the old value; the free values take anything, and
    // an unknown index reads −1.
    for (const Case& c : cases) {
        auto o = PenOnly();
        o->SetStyle(c.index, c.value);
        EXPECT_EQ(o->GetStyle(c.index), c.expected) << c.index << " " << c.value;
    }
    auto o = PenOnly();
    o->SetStyle(t_drawobject::StyleIndex::PenColourIndex, 4);
    // Colour index 4 sets the pen colour from the standard table, 0x000080.
    EXPECT_EQ(o->GetStyle(t_drawobject::StyleIndex::PenColour), 0x000080);
    EXPECT_EQ(o->GetStyle(t_drawobject::StyleIndex::PenColourIndex), 4);
    o->SetStyle(t_drawobject::StyleIndex::PenColour, 0x123456);
    EXPECT_EQ(o->GetStyle(t_drawobject::StyleIndex::PenColourIndex), -1)
        << "a colour outside the table has no index";

    t_drawobject noPen(0, true, false, false);
    noPen.SetStyle(t_drawobject::StyleIndex::PenStyle, 1);
    // Without a pen the pen styles read −1, and SetStyle leaves them there.
    EXPECT_EQ(noPen.GetStyle(t_drawobject::StyleIndex::PenStyle), -1);
}

TEST(DrawObjectStyle, SetLineTakesEachPartInRangeAndReportsChanges) {
    struct Case {
        int style, width, colour;
        bool visible;
        t_pen pen;
        bool changed;
    };
    // Starting pen {2, 3, 0x0000FF}, visible.
    const Case cases[] = {
        {2, 3, 0xFF, true, {2, 3, 0xFF}, false},
        {2, 3, 0xFF, false, {2, 3, 0xFF}, true},
        {6, 1, 0xFFFFFF, true, {6, 1, 0xFFFFFF}, true},
        {7, 0, 0x1000000, true, {2, 3, 0xFF}, false},
        {-1, 6, -1, true, {2, 3, 0xFF}, false},
        {0, 5, 0, true, {0, 5, 0}, true},
    };
    // Each row sets style, width, colour and visibility at once and gives the expected pen and
    // return value; a change of visibility alone also counts as a change.
    for (const Case& c : cases) {
        auto o = PenOnly();
        EXPECT_EQ(o->SetLine(c.style, c.width, c.colour, c.visible), c.changed);
        EXPECT_EQ(*o->Pen(), c.pen);
        EXPECT_EQ(o->IsVisible(), c.visible);
    }
}

TEST(DrawObjectFlags, VisibleChangesRedrawOnceAndTheGateStopsRecursion) {
    auto o = PenOnly();
    // 0x50001 has bits 0, 16 and 18 set.
    EXPECT_EQ(o->Flags(), 0x50001u);
    int redraws = 0;
    o->SetOnRedraw([&](t_drawobject& sender) {
        ++redraws;
        sender.RequestRedraw(); // a receiver that asks again must not recurse
    });
    o->SetVisible(true); // no change
    EXPECT_EQ(redraws, 0);
    o->SetVisible(false);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(o->IsFlag(t_drawobject::RedrawGateBit)) << "the gate is up again afterwards";
    o->SetFlag(5, true); // other bits do not redraw here
    EXPECT_EQ(redraws, 1);
    // With the gate cleared, RequestRedraw calls no receiver.
    o->SetFlag(t_drawobject::RedrawGateBit, false);
    o->RequestRedraw();
    EXPECT_EQ(redraws, 1);

    // Bits outside 0…31 are ignored.
    o->SetFlag(32, true);
    o->SetFlag(-1, true);
    EXPECT_FALSE(o->IsFlag(32));
    EXPECT_FALSE(o->IsFlag(-1));
}

TEST(DrawObjectCopy, AssignMatchesToolsAndClonePreservesEverything) {
    auto source = PenBrushFont();
    source->kind = 11;
    source->name = "src";
    // Index 8 is read back below as FreeValue1.
    source->SetStyle(8, 80);
    t_drawobject target(t_pen{});
    int changes = 0;
    target.SetOnChange([&](t_drawobject&) { ++changes; });
    target.Assign(*source);
    // One change notification for the whole Assign.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(target.ToText(), source->ToText());
    EXPECT_EQ(target.name, "src");
    ASSERT_NE(target.Brush(), nullptr);
    EXPECT_EQ(target.GetStyle(t_drawobject::StyleIndex::FreeValue1), 0)
        << "the free values are not part of Assign";

    // Assigning from an object without pen or font removes those tools from the target.
    target.Assign(t_drawobject(0, false, false, false));
    EXPECT_EQ(target.Pen(), nullptr);
    EXPECT_EQ(target.Font(), nullptr);

    const auto clone = source->Clone();
    EXPECT_EQ(clone->ToText(), source->ToText());
    // Clone, unlike Assign, carries the free value along.
    EXPECT_EQ(clone->GetStyle(t_drawobject::StyleIndex::FreeValue1), 80);
}

TEST(FontText, RoundTripAndAllOrNothing) {
    t_font font;
    font.name = "Courier New";
    font.charset = 238;
    font.height = 13;
    font.size = 10;
    font.colour = 0x00FF00;
    font.style = t_font::Italic | t_font::StrikeOut;
    // The fields are name, charset, height, size, colour and style; 0x00FF00 is written as 65280
    // and Italic | StrikeOut as 10.
    EXPECT_EQ(FontToText(font), "Courier New;238;13;10;65280;10");

    t_font read;
    ASSERT_TRUE(FontFromText(read, FontToText(font)));
    EXPECT_EQ(read, font);

    t_font semicolon = font;
    semicolon.name = "Odd;Name";
    ASSERT_TRUE(FontFromText(read, FontToText(semicolon)));
    EXPECT_EQ(read.name, "Odd;Name");

    // Spaces around the name are trimmed; height 0 and size −4 leave the old 13 and 10.
    ASSERT_TRUE(FontFromText(read, "  Arial ;0;0;-4;0;0"));
    EXPECT_EQ(read.name, "Arial");
    EXPECT_EQ(read.height, 13) << "a height of 0 or less keeps the old one";
    EXPECT_EQ(read.size, 10);

    const char* bad[] = {
        "   ;0;13;10;0;0",    "Arial;256;13;10;0;0", "Arial;-1;13;10;0;0",
        "Arial;0;x;10;0;0",   "Arial;0;13;;0;0",     "Arial;0;13;10;red;0",
        "Arial;0;13;10;0;16", "Arial;0;13;10;0",     "",
    };
    // A blank name, charset 256 or −1, a letter or an empty field, style 16, five fields or empty
    // text each fail and leave the font untouched.
    for (const char* text : bad) {
        t_font unchanged = font;
        EXPECT_FALSE(FontFromText(unchanged, text)) << text;
        EXPECT_EQ(unchanged, font) << text;
    }
}

TEST(DrawObjectSettings, SaveAndLoadUnderAKey) {
    ScratchIni ini;
    auto source = PenBrushFont();
    source->SetFlag(t_drawobject::NameInTextBit, true);
    source->name = "Grafik-Umkehrspanne";
    source->Save(*ini.Store(), "Objekt");

    t_drawobject target(0, true, true, true);
    target.SetFlag(t_drawobject::NameInTextBit, true);
    ASSERT_TRUE(target.Load(*ini.Store(), "Objekt"));
    EXPECT_EQ(target.ToText(), source->ToText());

    const std::string before = target.ToText();
    // A missing key returns false and keeps the object as it was.
    EXPECT_FALSE(target.Load(*ini.Store(), "Missing"));
    EXPECT_EQ(target.ToText(), before);
}

} // namespace
