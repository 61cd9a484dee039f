/*
 * Tests that a framework exception's ReportError passes its error text and the box type to the
 * sink set with AfxSetExceptionReportSink and returns the sink's answer unchanged, and that with
 * no sink installed it returns 0 without calling anything. RecordingSink stores each call in
 * g_report, which SetUp clears before every test.
 */
#include "afx/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Report {
    std::string text;
    UINT type = 0;
};
Report g_report;

int RecordingSink(LPCSTR text, UINT type)
{
    g_report = {text, type};
    return 7;  // IDNO: any answer the sink gives must come back unchanged
}

class ExceptionReport : public ::testing::Test {
protected:
    void SetUp() override { g_report = {}; }
    // The sink is reset after each test so that no later test sees RecordingSink still installed.
    void TearDown() override { AfxSetExceptionReportSink(nullptr); }
};

TEST_F(ExceptionReport, GoesToTheInstalledSinkWithTheErrorTextAndBoxType)
{
    AfxSetExceptionReportSink(&RecordingSink);
    struct Case {
        CException* exception;
        const char* text;
    };
    const Case cases[] = {
        {new CFileException(CFileException::sharingViolation, 32, "C:\\Kit\\a.ini"),
         "The file C:\\Kit\\a.ini is being used by another program."},
        {new CFileException(CFileException::fileNotFound), "A file was not found."},
        {new CNotSupportedException, "The operation is not supported."},
        {new CUserException, "An unexpected error occurred."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exception->ReportError(0x10), 7) << c.text;
        EXPECT_EQ(g_report.text, c.text);
        EXPECT_EQ(g_report.type, 0x10u);
        c.exception->Delete();
    }
}

TEST_F(ExceptionReport, WithoutASinkAnswersZeroAndGoesOn)
{
    AfxSetExceptionReportSink(&RecordingSink);
    AfxSetExceptionReportSink(nullptr);
    CFileException e(CFileException::diskFull);
    // The sink was replaced by nullptr, so ReportError answers 0 and g_report stays as SetUp left
    // it.
    EXPECT_EQ(e.ReportError(), 0);
    EXPECT_TRUE(g_report.text.empty());
}

}  // namespace
