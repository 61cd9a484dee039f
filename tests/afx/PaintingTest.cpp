#include "DialogFixture.h"

#include "afx/qt/DialogUnits.h"

#include <QColor>
#include <QRect>

using afx::testing::Driver;

namespace {

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect RectOf(const afx::testing::ControlState& c)
{
    return QRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
}

class PaintingTest : public DialogFixture {
protected:
    void SetUp() override
    {
        afx::testing::RunModal(m_dlg, [&](Driver& d) {
            ASSERT_TRUE(d.WaitForDialog());
            m_image = d.Grab();
            m_state = d.State();
            d.PressKey(VK_ESCAPE);
        });
        ASSERT_FALSE(m_image.IsNull());
    }

    QRgb Pixel(int x, int y) const { return m_image.Pixel(x, y); }

    CTestDlg m_dlg;
    afx::testing::Image m_image;
    afx::testing::WindowState m_state;
};

TEST_F(PaintingTest, ClientAreaFollowsTheDialogUnits)
{
    const QSize size(m_image.width, m_image.height);
    EXPECT_EQ(size, QSize(afx::DialogUnitsToPixelsX(200), afx::DialogUnitsToPixelsY(120)));
    EXPECT_EQ(size, QSize(300, 195));
    // Push button 1 at 126,100 size 32 x 14 dialog units.
    EXPECT_EQ(RectOf(*m_state.Control(IDOK)), QRect(189, 163, 48, 23));
}

TEST_F(PaintingTest, TheEraseHandlerPaintsTheBackgroundAndLinesLeaveOutTheirEnd)
{
    EXPECT_EQ(Pixel(2, 190), Rgb(kPageColour));
    for (int x = kLineFrom; x < kLineTo; ++x) {
        EXPECT_EQ(Pixel(x, kLineY), Rgb(kLineColour)) << x;
    }
    EXPECT_EQ(Pixel(kLineTo, kLineY), Rgb(kPageColour)) << "the end point is not drawn";
    EXPECT_EQ(Pixel(kLineFrom - 1, kLineY), Rgb(kPageColour));
    EXPECT_EQ(Pixel(kLineFrom, kLineY + 1), Rgb(kPageColour));
}

TEST_F(PaintingTest, StaticsAndDisabledEditsPaintWithThePagesColours)
{
    const QRect label = RectOf(*m_state.Control(IDC_NAME_LABEL));
    // The brush fills the control; the text is drawn in the page's text colour over the
    // background colour it set.
    EXPECT_EQ(Pixel(label.right(), label.bottom()), Rgb(kLabelBrush));
    bool textInNavy = false;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            const QColor c(Pixel(x, y));
            if (c.blue() > 60 && c.red() < 60 && c.green() < 60) {
                textInNavy = true;
            }
        }
    }
    EXPECT_TRUE(textInNavy);

    // The plain label gets the default: the face colour, not the page's.
    const QRect plain = RectOf(*m_state.Control(IDC_PLAIN_LABEL));
    EXPECT_EQ(Pixel(plain.right(), plain.bottom()), qRgb(240, 240, 240));

    // Inside the frame of the disabled edit: the brush the page gave it.
    const QRect edit = RectOf(*m_state.Control(IDC_NAME));
    EXPECT_EQ(Pixel(edit.right() - 4, edit.center().y()), Rgb(kEditBrush));
}

TEST_F(PaintingTest, ImageStaticsAndFrames)
{
    // The bitmap static takes the bitmap's size and shows it opaque, top row first.
    const QRect picture = RectOf(*m_state.Control(IDC_PICTURE));
    EXPECT_EQ(picture.size(), QSize(12, 10));
    EXPECT_EQ(Pixel(picture.left(), picture.top()), qRgb(0, 128, 0));
    EXPECT_EQ(Pixel(picture.right(), picture.bottom()), qRgb(0, 0, 255));

    // The black frame at 0,86 (200 x 1 dialog units) is a dark line across the page.
    const int y = afx::DialogUnitsToPixelsY(86);
    for (int x : {0, 150, 299}) {
        const QColor c(Pixel(x, y));
        EXPECT_LT(c.lightness(), 128) << x;
    }
    EXPECT_EQ(Pixel(150, y - 1), Rgb(kPageColour));
}

}  // namespace
