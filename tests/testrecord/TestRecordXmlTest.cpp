// Older XML tests read into a test record: which part of a document reaches which part of the
// test, what a template leaves out, and what a document without parts leaves behind.
#include "testrecord/TestRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "testkit/FullTest.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"

namespace testrecord_xml_test {
namespace {

// The nine stores' record counts in application order.
using Counts = std::array<int, APP_COUNT>;

Counts CountsOf(CTestData& test) {
    Counts counts{};
    const CTestStores stores = TestStoresOf(test);
    for (const CStoreRow& row : StoreTable()) {
        counts[static_cast<size_t>(row.app)] = row.count(stores);
    }
    return counts;
}

// A test of an older instrument with one record for each application that had an XML form.
// Its definition uses windings 0 and 1, so the current of winding 2 is not taken.
constexpr std::string_view kWholeTest = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE Test SYSTEM "test.dtd">
<Test Created="2018-11-16 10:00:00" Saved="2018-11-16 11:30:00">
  <DutGeneral><SerialNumber>4711</SerialNumber><Type>ONAN</Type></DutGeneral>
  <DutSpecification>
    <Winding>
      <W Index="0" Avail="T" Name="OS"><NominalVoltage Value="110000"/></W>
      <W Index="1" Avail="T" Name="US"><NominalVoltage Value="20000"/></W>
      <W Index="2" Avail="F"/>
    </Winding>
  </DutSpecification>
  <QM7405>
    <Setup>
      <Current><C Index="0" Value="1.5"/><C Index="2" Value="2.5"/></Current>
      <Voltage Value="30"/>
      <TapControl TimeOut="30"/>
    </Setup>
    <Measurement>
      <Resistance><R A00="2018-11-16 10:12:44" A01="0" A04="OS/A-N" A07="0.0125"/></Resistance>
      <TemperatureRise><D DataSet="0" Time="2018-11-16 10:20:00" Interval="60"/></TemperatureRise>
      <HeatRun><H Time="2018-11-16 10:30:00" Winding="0" Description="OS"/></HeatRun>
      <Demagnetisation><R A00="2018-11-16 10:40:00" A01="1" A03="17"/></Demagnetisation>
      <VectorGroupDetection><R A00="2018-11-16 10:50:00" A01="OS:US" A14="11"/>
      </VectorGroupDetection>
      <TurnsRatio><R A00="2018-11-16 11:00:00" A01="OS/US/A-B" A11="5.5"/></TurnsRatio>
      <MagneticBalance><R A00="2018-11-16 11:10:00" A01="OS"/></MagneticBalance>
    </Measurement>
  </QM7405>
</Test>)";

class TestRecordXmlTest : public ::testing::Test {
protected:
    // The test as it was before the import: every slot of every store in use.
    TestRecordXmlTest() { full_test::FillStores(TestStoresOf(m_test)); }
    void TearDown() override { XmlUninit(); }

    // The values the import replaced.
    std::vector<std::wstring> Read(std::string_view document, XmlTestMode mode) {
        EXPECT_TRUE(XmlInit());
        EXPECT_TRUE(g_pXmlDoc->LoadBytes(document)) << document;
        std::vector<std::wstring> replaced =
            ReadTestXmlFrom(g_pXmlDoc->GetDocumentElement(), TestRecordPartsOf(m_test), mode);
        XmlUninit();
        return replaced;
    }

    CTestData m_test;
};

TEST_F(TestRecordXmlTest, EveryPartOfATestReachesItsPlaceAndNoOtherResultsRemain) {
    m_test.m_tCreated = 1;
    Read(kWholeTest, XmlTestMode::Test);
    EXPECT_EQ(FormatDateTime(m_test.m_tCreated), L"2018-11-16 10:00:00");
    EXPECT_EQ(FormatDateTime(m_test.m_tSaved), L"2018-11-16 11:30:00");
    const CDutData& dut = m_test.GetDutData();
    EXPECT_EQ(dut.GetSerialNumber(), L"4711");
    EXPECT_EQ(dut.GetType(), L"ONAN");
    EXPECT_EQ(dut.GetNominalVoltage(1), 20000.0f);
    const CSetupData& setup = m_test.GetSetupData();
    EXPECT_EQ(setup.GetCurrent(0), 1.5f);
    EXPECT_EQ(setup.GetCurrent(2), CSetupData().GetCurrent(2)) << "winding 2 is not in use";
    EXPECT_EQ(setup.GetVoltage(), 30.0f);
    EXPECT_EQ(setup.GetTapChangeTimeOut(), 30);
    // One record for each of the seven, and none of the tap changer's or the short-circuit
    // impedance's, which have no XML form, from the test that was there.
    EXPECT_EQ(CountsOf(m_test), (Counts{1, 1, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(m_test.GetMeasData<APP_RES>().GetRecord(0).m_strDescription, L"OS/A-N");
    EXPECT_EQ(m_test.GetMeasData<APP_TR>().GetRecord(0).Description, L"OS/US/A-B");
    EXPECT_EQ(m_test.GetMeasData<APP_VGD>().GetRecord(0).text, L"OS:US");
}

// A measured value that is no number, an infinity or beyond a float reads as no value, never
// as 0 or an infinity, and the import names each; the numbers beside them are taken.
TEST_F(TestRecordXmlTest, AMeasuredValueThatIsNoFiniteNumberReadsAsNoValueAndIsNamed) {
    const std::vector<std::wstring> replaced = Read(R"(<Test><QM7405><Measurement><Resistance>
        <R A00="2018-11-16 10:12:44" A05="-1e999" A06="nan" A07="0.0125"/>
        <R A00="2018-11-16 10:13:44" A05="1e39" A06="21.5" A07="inf"/>
        </Resistance><TurnsRatio><R A00="2018-11-16 11:00:00" A11="-inf" A12="5.5"/></TurnsRatio>
        </Measurement></QM7405></Test>)",
                                                    XmlTestMode::Test);
    const CMeasDataRes& res = m_test.GetMeasData<APP_RES>();
    ASSERT_EQ(res.GetCount(), 2);
    const CResRecord& first = res.GetRecord(0);
    const CResRecord& second = res.GetRecord(1);
    EXPECT_EQ((std::array<float, 6>{first.m_fCurrent, first.m_fMeanTemp, first.m_fResistance,
                                    second.m_fCurrent, second.m_fMeanTemp, second.m_fResistance}),
              (std::array<float, 6>{NO_VALUE_FLOAT, NO_VALUE_FLOAT, 0.0125f, NO_VALUE_FLOAT, 21.5f,
                                    NO_VALUE_FLOAT}));
    ASSERT_EQ(m_test.GetMeasData<APP_TR>().GetCount(), 1);
    EXPECT_EQ(m_test.GetMeasData<APP_TR>().GetRecord(0).RatioTurns, NO_VALUE_FLOAT);
    EXPECT_EQ(m_test.GetMeasData<APP_TR>().GetRecord(0).RatioVolts, 5.5f);
    EXPECT_EQ(replaced,
              (std::vector<std::wstring>{L"R A05 '-1e999'", L"R A06 'nan'", L"R A05 '1e39'",
                                         L"R A07 'inf'", L"R A11 '-inf'"}));
}

// A definition value that no definition may hold takes its default and is named, so that the
// imported test saves as a record that reads back (the reader takes no such record).
TEST_F(TestRecordXmlTest, ADefinitionValueOutOfItsRangeTakesItsDefaultAndIsNamed) {
    struct Case {
        std::string_view winding;
        std::wstring_view named;
    };
    const Case cases[] = {
        {R"(<Tap Avail="T"><Definition><R A00="1" A02="115000"/></Definition></Tap>)",
         L"winding 0 tap type 65535"},
        {R"(<Tap Avail="T"><Definition><R A00="1" A01="9" A02="115000"/></Definition></Tap>)",
         L"winding 0 tap type 9"},
        {R"(<Tap Avail="T"><Definition><R A00="1" A01="0" A02="-5"/></Definition></Tap>)",
         L"winding 0 tap voltage -5"},
        {R"(<NominalVoltage Value="-400"/>)", L"winding 0 nominal voltage -400"},
        {R"(<NominalVoltage Value="2e7"/>)", L"winding 0 nominal voltage 2e+07"},
    };
    for (const Case& c : cases) {
        CTestData fresh;
        const std::string document = R"(<Test><DutSpecification TapVoltagesAvailable="T"><Winding>
            <W Index="0" Avail="T"><Connection Index="3"/><WireMaterial Index="0"/>)" +
                                     std::string(c.winding) +
                                     "</W></Winding></DutSpecification></Test>";
        ASSERT_TRUE(XmlInit());
        ASSERT_TRUE(g_pXmlDoc->LoadBytes(document)) << document;
        const std::vector<std::wstring> replaced = ReadTestXmlFrom(
            g_pXmlDoc->GetDocumentElement(), TestRecordPartsOf(fresh), XmlTestMode::Test);
        XmlUninit();
        EXPECT_EQ(replaced, std::vector<std::wstring>{std::wstring(c.named)}) << document;
        EXPECT_TRUE(fresh.GetDutData().IsWithinRanges()) << document;
    }
}

TEST_F(TestRecordXmlTest, ATemplateTakesTheDefinitionsSpecificationPageAndTheSettingsOnly) {
    const Counts before = CountsOf(m_test);
    Read(kWholeTest, XmlTestMode::Template);
    EXPECT_EQ(m_test.GetDutData().GetSerialNumber(), L"");
    EXPECT_EQ(m_test.GetDutData().GetType(), L"");
    EXPECT_EQ(m_test.GetDutData().GetNominalVoltage(1), 20000.0f);
    EXPECT_EQ(m_test.GetSetupData().GetCurrent(2), 2.5f) << "a template takes every winding's";
    EXPECT_EQ(m_test.GetSetupData().GetTapChangeTimeOut(), CSetupData().GetTapChangeTimeOut());
    EXPECT_EQ(CountsOf(m_test), before);
}

TEST_F(TestRecordXmlTest, WhatADocumentLacksTakesTheDefaults) {
    const CSetupData defaults;
    struct Case {
        std::string_view document;
        std::string_view what;
    };
    const Case cases[] = {
        {"<Test/>", "an empty test"},
        {R"(<Test Created="" Saved="yesterday"><QM7405/></Test>)", "times that are no times"},
        // Results are read only below the settings' element, where the instruments put them.
        {R"(<Test><Measurement><Resistance><R A00="2018-11-16 10:12:44" A04="R"/></Resistance>
            </Measurement></Test>)",
         "results in the wrong place"},
        {R"(<Other><QM7405><Measurement><Resistance><R A04="R"/></Resistance>
            <TurnsRatio><R A01="no time"/></TurnsRatio></Measurement></QM7405></Other>)",
         "records without a time, under a top element of another name"},
    };
    for (const Case& c : cases) {
        CTestData fresh;
        full_test::FillStores(TestStoresOf(fresh));
        fresh.m_tCreated = 5;
        fresh.m_tSaved = 6;
        ASSERT_TRUE(XmlInit());
        ASSERT_TRUE(g_pXmlDoc->LoadBytes(c.document)) << c.what;
        (void)ReadTestXmlFrom(g_pXmlDoc->GetDocumentElement(), TestRecordPartsOf(fresh),
                              XmlTestMode::Test);
        XmlUninit();
        EXPECT_EQ(fresh.m_tCreated, 0) << c.what;
        EXPECT_EQ(fresh.m_tSaved, 0) << c.what;
        EXPECT_EQ(fresh.GetDutData().GetSerialNumber(), L"") << c.what;
        EXPECT_EQ(fresh.GetSetupData().GetVoltage(), defaults.GetVoltage()) << c.what;
        EXPECT_EQ(CountsOf(fresh), Counts{}) << c.what;
    }
}

}  // namespace
}  // namespace testrecord_xml_test
