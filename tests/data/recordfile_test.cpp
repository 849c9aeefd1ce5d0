#include "support/channelfixture.h"

#include "base/datetime.h"
#include "charts/grafikgroup.h"
#include "charts/messgraph.h"
#include "data/kivdaten.h"
#include "support/testfolder.h"
#include "values/messwertdatei.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Prepare = t_kivdaten::PrepareKind;
using Parameter = t_kivdaten::ParameterKind;
using Time = t_kivdaten::TimeKind;

double fixedNow() {
    return EncodeDateTime({2026, 12, 12, 9, 30, 0});
}

// A record with both channels, missing readings and its own styles.
void fillRecord(t_kivdaten& record) {
    const t_kivvorlage t = ChannelTemplate(4, 2).Procedure(t_kivvorlage::QuasiPilgrim).LogY();
    record.Prepare(Prepare::NewMeasurement, 0, &t);
    for (int c = 0; c < 2; ++c) {
        t_kivscandaten& channel = *record.Channel(c);
        for (int k = 1; k <= 2; ++k)
            for (int p = 0; p < 4; ++p) {
                channel.CycleColumn(k, 0)[p].Store(0.25 * p + k + c);
                if (p != 2) channel.CycleColumn(k, 1)[p].Store(-0.5 * p + k - c / 3.0);
            }
    }
    record.Channel(1)->CycleColumn(2, 0)[3].flags = 0x05; // valid with a foreign bit
    record.Channel(0)->Group(1).SetLine(2, 3, 0x123456, true);
    record.Channel(1)->ChartSeries(t_kivscandaten::PositionScatter)->SetLine(1, 2, 0x00FF00, true);
    record.sample.SetText(t_xycomment::Name, "Table A17");
    record.sample.SetText(t_xycomment::Comment, "after overhaul");
    record.remarks1 = {"first", "second"};
    record.recordTemplateFile = "STANDARD.PVL";
    record.recordData[2] = "Dept. 4";
    record.recordDataIndex = 3;
    record.SetTime(Time::Start, EncodeDateTime({2026, 12, 11, 8, 0, 5}));
    record.SetTime(Time::End, EncodeDateTime({2026, 12, 11, 9, 15, 45}));
    record.SetParameter(Parameter::Standard, t_kivscandaten::ISO230_2);
    record.SetParameter(Parameter::ChartView, 2);
    record.SetFlag(t_kivdaten::ShowTable, false);
    record.SetRecordLayout(30, 50);
    record.EvaluateAll();
}

std::string written(const t_kivdaten& record) {
    std::string text;
    EXPECT_TRUE(record.BuildFile()->Write(text));
    return text;
}

class RecordFile : public ::testing::Test {
protected:
    void SetUp() override { SetNowSource(&fixedNow); }
    void TearDown() override { SetNowSource(nullptr); }
};

TEST_F(RecordFile, WriteReadWriteIsByteIdentical) {
    t_kivdaten record;
    fillRecord(record);
    const std::string first = written(record);

    TestFolder folder;
    const std::string path = folder.File("m.ASC");
    ASSERT_EQ(WriteMeasuredValueFile(path, *record.BuildFile()), 0);
    std::unique_ptr<t_messwertdatei> file;
    ASSERT_EQ(ReadMeasuredValueFile(path, file), 0);
    t_kivdaten loaded;
    ASSERT_TRUE(loaded.LoadFile(*file));
    loaded.remarks1 = record.remarks1; // remarks are written, not read back
    EXPECT_EQ(written(loaded), first);

    EXPECT_EQ(loaded.Standard(), 3);
    EXPECT_EQ(loaded.ChartView(), 2);
    EXPECT_EQ(loaded.RecordLayout1(), 30);
    EXPECT_EQ(loaded.RecordLayout2(), 50);
    EXPECT_FALSE(loaded.Flag(t_kivdaten::ShowTable));
    EXPECT_EQ(loaded.recordTemplateFile, "STANDARD.PVL");
    EXPECT_EQ(loaded.recordData[2], "Dept. 4");
    EXPECT_EQ(loaded.recordDataIndex, 3);
    EXPECT_EQ(FormatDateTime(loaded.StartTime()), "11.12.2026 08:00:05");
    EXPECT_EQ(loaded.sample.Text(t_xycomment::Name), "Table A17");
    EXPECT_EQ(loaded.Channel(0)->procedure, t_kivvorlage::QuasiPilgrim);
    EXPECT_EQ(loaded.Channel(0)->Group(1).GetStyle(t_drawobject::StyleIndex::PenColour), 0x123456);
    EXPECT_EQ(loaded.Channel(1)
                  ->ChartSeries(t_kivscandaten::RepeatabilityBidirectional)
                  ->GetStyle(t_drawobject::StyleIndex::PenColour),
              0x00FF00); // the style of PositionScatter
    EXPECT_EQ(loaded.Channel(1)->CycleColumn(2, 0)[3].flags, 0x05);
    EXPECT_FALSE(loaded.Channel(0)->CycleColumn(1, 1)[2].IsValid());
    for (int r = t_kivscandaten::FirstResult; r <= t_kivscandaten::LastResult; ++r)
        for (int p = 0; p < 4; ++p) {
            const MeasuredValue& a = record.Channel(1)->ResultColumn(r)[p];
            const MeasuredValue& b = loaded.Channel(1)->ResultColumn(r)[p];
            ASSERT_EQ(a.IsValid(), b.IsValid()) << r;
            if (a.IsValid()) {
                ASSERT_NEAR(a.Value(), b.Value(), 1e-10) << r; // the file keeps 11 decimals
            }
        }
}

TEST_F(RecordFile, ChannelSeriesLayout) {
    t_kivdaten record;
    const t_kivvorlage t = ChannelTemplate(2, 1).Step(90);
    record.Prepare(Prepare::NewMeasurement, 0, &t);
    const std::string text = written(record);
    const size_t second = text.find("NUVB", text.find("NUVB") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string block = text.substr(second);
    const size_t line2 = block.find("\r\n") + 2;
    EXPECT_EQ(block.substr(line2, 8), "6 2 0 0 ") << block;
    EXPECT_NE(block.find("\r\n0 #0 #0 #0 #0 #0\r\n90 #0 #0 #0 #0 #0\r\n"), std::string::npos)
        << block;
}

TEST_F(RecordFile, LoadFileRefusesOtherFilesAndChangesNothing) {
    t_kivdaten source;
    fillRecord(source);
    struct Case {
        const char* what;
        void (*spoil)(t_messwertdatei&);
    } cases[] = {
        {"two series",
         [](t_messwertdatei& f) {
             auto kept = std::make_unique<t_messwertdatei>(false);
             (void)kept;
             f.Reset(false);
             f.NewSeries(t_kivdaten::kHeaderSeriesNumber);
             f.NewSeries(0);
         }},
        {"header number",
         [](t_messwertdatei& f) {
             f.Series(t_kivdaten::FileSeries::Header)->seriesNumber =
                 t_kivdaten::kHeaderSeriesNumber + 1;
         }},
        {"no channel",
         [](t_messwertdatei& f) {
             using Parameter = t_kivscandaten::SeriesParameter;
             f.Series(t_kivdaten::FileSeries::X)->SetIntegerParameter(Parameter::Active, 0);
             f.Series(t_kivdaten::FileSeries::Y)->SetIntegerParameter(Parameter::Active, 0);
         }},
    };
    for (const Case& c : cases) {
        auto file = source.BuildFile();
        c.spoil(*file);
        t_kivdaten record;
        record.sample.SetText(t_xycomment::Name, "untouched");
        EXPECT_FALSE(record.LoadFile(*file)) << c.what;
        EXPECT_EQ(record.sample.Text(t_xycomment::Name), "untouched") << c.what;
        EXPECT_FALSE(record.Channel(0)->active) << c.what;
    }
}

TEST(Record, ParametersLayoutsAndChannels) {
    t_kivdaten record;
    using Channel = t_kivdaten::ChannelNumber;
    EXPECT_EQ(record.Channel(Channel::FirstActive), nullptr);
    const t_kivvorlage t = ChannelTemplate(3, 2).LogX(false).LogY();
    record.Prepare(Prepare::NewMeasurement, 0, &t);
    EXPECT_EQ(record.Channel(Channel::FirstActive), record.Channel(Channel::Y));
    record.SetParameter(Parameter::Standard, 4);
    EXPECT_EQ(record.Standard(), t_kivscandaten::VDI3441);
    record.SetParameter(Parameter::Standard, t_kivscandaten::ISO230_2);
    EXPECT_EQ(record.Standard(), t_kivscandaten::ISO230_2);
    EXPECT_EQ(record.ParameterText(t_kivdaten::ParameterTextKind::StandardName), "ISO 230-2");
    record.SetParameter(Parameter::ChartView, 6);
    EXPECT_EQ(record.ChartView(), 0);
    record.SetRecordLayout(0, 0);
    EXPECT_EQ(std::make_pair(record.RecordLayout1(), record.RecordLayout2()),
              std::make_pair(40, 40));
    record.SetRecordLayout(30, -1);
    EXPECT_EQ(std::make_pair(record.RecordLayout1(), record.RecordLayout2()),
              std::make_pair(30, 30));
    record.SetTime(Time::Start, 10.0);
    record.SetTime(Time::End, 10.5);
    EXPECT_EQ(record.Duration(), 0.5);
    EXPECT_TRUE(record.IsShown(t_kivdaten::ShownKind::ChannelY));
    EXPECT_FALSE(record.IsShown(t_kivdaten::ShownKind::ChannelX));
    EXPECT_EQ(record.OptionWord() & 0xFFFF, 3u);
    EXPECT_TRUE(record.OptionWord() & (1u << 17));

    t_kivdaten withDefaults(RecordDefaults{0x209, nullptr, nullptr, "DEFAULT.PVL"}); // bits 0, 3, 9
    EXPECT_TRUE(withDefaults.Flag(t_kivdaten::SaveAsDefault));
    EXPECT_FALSE(withDefaults.Flag(t_kivdaten::ShowText));
    EXPECT_TRUE(withDefaults.Flag(t_kivdaten::ShowGraphics));
    EXPECT_TRUE(withDefaults.Flag(t_kivdaten::UnitDegrees));
    withDefaults.Prepare(Prepare::LoadedFile, 0, nullptr);
    EXPECT_EQ(withDefaults.recordTemplateFile, "DEFAULT.PVL");
}

} // namespace

namespace {

// Loading under a standard given in place of the stored one ends as loading and then switching
// the standard.
TEST_F(RecordFile, LoadingUnderAnotherStandard) {
    t_kivdaten record;
    fillRecord(record); // stores standard 3
    const auto file = record.BuildFile();
    for (int standard : {0, 1, 2, 3}) {
        t_kivdaten direct, switched;
        ASSERT_TRUE(direct.LoadFile(*file, standard));
        ASSERT_TRUE(switched.LoadFile(*file));
        if (standard != 0) switched.SetParameter(5, standard);
        EXPECT_EQ(direct.Standard(), standard == 0 ? 3 : standard);
        EXPECT_EQ(direct.Standard(), switched.Standard());
        for (int c = 0; c < 2; ++c) {
            const t_kivscandaten& a = *direct.Channel(c);
            const t_kivscandaten& b = *switched.Channel(c);
            for (int number = 101; number <= 132; ++number)
                EXPECT_EQ(0, std::memcmp(a.ResultColumn(number), b.ResultColumn(number),
                                         static_cast<size_t>(a.Results().ColumnBytes())))
                    << standard << " " << c << " " << number;
            EXPECT_EQ(0, std::memcmp(&a.Scalars(), &b.Scalars(), sizeof(ChannelScalars)));
        }
    }
}

// A line break typed into a text field must not make a measurement unsavable.
TEST_F(RecordFile, LineBreaksInTextsBecomeBlanks) {
    t_kivdaten record;
    fillRecord(record);
    record.sample.SetText(t_xycomment::Comment, "line one\nline two");
    record.remarks1 = {"a\r\nb"};
    record.recordData[0] = "x\ny";
    const std::string text = written(record);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("\r\nline one line two\r\n"), std::string::npos);
    EXPECT_NE(text.find("Protokolldaten1=x y\r\n"), std::string::npos);
    t_messwertdatei file(false);
    t_textlinereader lines(text);
    ASSERT_TRUE(file.Read(lines));
    t_kivdaten loaded;
    ASSERT_TRUE(loaded.LoadFile(file));
    EXPECT_EQ(loaded.sample.Text(t_xycomment::Comment), "line one line two");
}

// A measurement whose count of steps was not confirmed keeps its mark in the file, on one
// line of the header series that a reader without it ignores; an unmarked file has no such
// line, and a later file read into the same record does not inherit the mark.
TEST_F(RecordFile, TheCountMarkTravelsWithTheFile) {
    t_kivdaten record;
    fillRecord(record);
    const std::string plain = written(record);
    EXPECT_EQ(plain.find("Schrittzahl-Warnung"), std::string::npos);
    record.countMark = {8021, "The table made one step more\nthan the template."};
    const std::string text = written(record);
    EXPECT_NE(text.find("\r\nSchrittzahl-Warnung=8021 The table made one step more than the "
                        "template.\r\n"),
              std::string::npos)
        << text;
    auto load = [](const std::string& content, t_kivdaten& into) {
        t_messwertdatei file(false);
        t_textlinereader lines(content);
        return file.Read(lines) && into.LoadFile(file);
    };
    t_kivdaten loaded;
    ASSERT_TRUE(load(text, loaded));
    EXPECT_EQ(loaded.countMark.number, 8021);
    EXPECT_EQ(loaded.countMark.text, "The table made one step more than the template.");
    ASSERT_TRUE(load(plain, loaded));
    EXPECT_EQ(loaded.countMark.number, 0);
}

} // namespace
