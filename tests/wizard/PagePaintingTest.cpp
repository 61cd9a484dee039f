// The page's look as the framework renders it offscreen: the row shading, the colours of the
// controls by identifier, and the minimised window's icon.
#include "PageColours.h"
#include "PageFixture.h"

#include <QPoint>

#include <cstdint>

#include <string>

namespace {

using afx::testing::ControlState;
using afx::testing::Driver;
using afx::testing::Image;
using afx::testing::WindowState;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "RGB(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb Pixel(const Image& image, int x, int y)
{
    const std::uint32_t c = image.Pixel(x, y);
    return {afx::testing::RedOf(c), afx::testing::GreenOf(c), afx::testing::BlueOf(c)};
}

Rgb FromColorRef(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

const Rgb kBody{241, 242, 246};
const Rgb kBanner{245, 247, 253};

class PagePaintingTest : public PageFixture {
protected:
    // Grabs the page after `prepare` has run on the user-interface thread.
    Image GrabPage(CVantrelDlg& dlg, WindowState* state, const std::function<void()>& prepare = {})
    {
        WriteManifest(kExampleHeader);
        Image image;
        const WindowState shown = ShowPage(dlg, [&](Driver& d) {
            if (prepare) {
                d.OnUi(prepare);
            }
            d.Sync();
            image = d.Grab();
        });
        if (state) {
            *state = shown;
        }
        return image;
    }
};

TEST(PageShading, StepsOneUnitEveryFiftyRowsAndStopsAtWhite)
{
    const struct {
        int row;
        Rgb colour;
    } cases[] = {
        {0, {239, 240, 244}},   {49, {239, 240, 244}},  {50, {240, 241, 245}},  {100, {241, 242, 246}},
        {149, {241, 242, 246}}, {599, {250, 251, 255}}, {600, {251, 252, 255}}, {799, {254, 255, 255}},
        {800, {255, 255, 255}}, {850, {255, 255, 255}}, {20000, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromColorRef(ShadingColourOfRow(c.row)), c.colour) << "row " << c.row;
    }
}

TEST_F(PagePaintingTest, BackgroundRowsAreShaded)
{
    CVantrelDlg dlg;
    // The banner covers rows 0 to 75; without it the shading shows there too.
    const Image image = GrabPage(dlg, nullptr, [&] { dlg.GetDlgItem(IDC_BANNER)->ShowWindow(SW_HIDE); });
    ASSERT_FALSE(image.IsNull());
    const struct {
        int row;
        Rgb colour;
    } cases[] = {{0, {239, 240, 244}}, {49, {239, 240, 244}}, {50, {240, 241, 245}}, {100, {241, 242, 246}},
                 {199, {242, 243, 247}}, {200, {243, 244, 248}}};
    for (const auto& c : cases) {
        // Left of every control, and at the right edge.
        EXPECT_EQ(Pixel(image, 3, c.row), c.colour) << "row " << c.row;
        EXPECT_EQ(Pixel(image, image.width - 1, c.row), c.colour) << "row " << c.row;
    }
}

// A point inside a control, clear of its text and frame: the lower right area.
QPoint Inside(const ControlState& c, int fromRight = 3, int fromBottom = 3)
{
    return QPoint(c.rect.right - fromRight, c.rect.bottom - fromBottom);
}

TEST_F(PagePaintingTest, TextsTakeTheColourOfWhatLiesBehindThem)
{
    CVantrelDlg dlg;
    WindowState state;
    const Image image = GrabPage(dlg, &state);
    ASSERT_FALSE(image.IsNull());
    const struct {
        int id;
        Rgb colour;
    } cases[] = {
        {IDC_INTRO, kBody}, {IDC_FOLDER_LABEL, kBody}, {IDC_INSTALL_FOLDER, kBody},
        {IDC_HEADING, kBanner}, {IDC_SUBHEADING, kBanner},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ControlState* control = state.Control(c.id);
        ASSERT_NE(control, nullptr);
        const QPoint p = Inside(*control);
        EXPECT_EQ(Pixel(image, p.x(), p.y()), c.colour);
    }
    // The heading's left part stands over the banner's shading, which is not the banner
    // colour; the control paints its own background there.
    const ControlState* heading = state.Control(IDC_HEADING);
    EXPECT_EQ(Pixel(image, heading->rect.left + 1, heading->rect.bottom - 2), kBanner);
}

TEST_F(PagePaintingTest, ButtonsAndListKeepTheirDefaultColours)
{
    CVantrelDlg dlg;
    WindowState state;
    const Image image = GrabPage(dlg, &state, [&] { dlg.GetDlgItem(IDC_PROGRESS_LIST)->ShowWindow(SW_SHOWNORMAL); });
    ASSERT_FALSE(image.IsNull());
    for (const int id : {IDC_UNINSTALL, IDC_CANCEL, IDC_PROGRESS_LIST}) {
        SCOPED_TRACE(id);
        const ControlState* control = state.Control(id);
        ASSERT_NE(control, nullptr);
        const QPoint p = Inside(*control, 6, 6);
        const Rgb colour = Pixel(image, p.x(), p.y());
        EXPECT_NE(colour, kBody);
        EXPECT_NE(colour, kBanner);
        EXPECT_NE(colour, FromColorRef(ShadingColourOfRow(p.y())));
    }
    // The list view's background is the system's window colour.
    const QPoint inList = Inside(*state.Control(IDC_PROGRESS_LIST), 6, 6);
    EXPECT_EQ(Pixel(image, inList.x(), inList.y()), FromColorRef(GetSysColor(COLOR_WINDOW)));
}

TEST_F(PagePaintingTest, ControlsShownLaterTakeTheirColoursByIdentifier)
{
    CVantrelDlg dlg;
    WindowState state;
    const Image image = GrabPage(dlg, &state, [&] {
        for (const int id : {IDC_HEADING, IDC_SUBHEADING, IDC_INTRO, IDC_FOLDER_LABEL, IDC_INSTALL_FOLDER}) {
            dlg.GetDlgItem(id)->ShowWindow(SW_HIDE);
        }
        for (const int id : {IDC_DONE_HEADING, IDC_DONE_SUBHEADING, IDC_DONE_MESSAGE}) {
            dlg.GetDlgItem(id)->ShowWindow(SW_SHOWNORMAL);
        }
    });
    for (const auto& [id, colour] : {std::pair{IDC_DONE_HEADING, kBanner}, std::pair{IDC_DONE_SUBHEADING, kBanner},
                                     std::pair{IDC_DONE_MESSAGE, kBody}}) {
        SCOPED_TRACE(id);
        const ControlState* control = state.Control(id);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->visible);
        const QPoint p = Inside(*control, 2, 2);
        EXPECT_EQ(Pixel(image, p.x(), p.y()), colour);
    }
}

// The completion heading is a low control (10 units) in the welcome heading's place. Its bold
// letters are drawn whole: the same dark pixels as the same word in the taller welcome
// heading, and none on the control's top row.
TEST_F(PagePaintingTest, CompletionHeadingDrawsItsLettersWhole)
{
    const char* const word = "Uninstallation";
    CVantrelDlg welcomeDlg;
    WindowState welcomeState;
    const Image welcome = GrabPage(welcomeDlg, &welcomeState, [&] { welcomeDlg.SetDlgItemText(IDC_HEADING, word); });
    CVantrelDlg doneDlg;
    WindowState doneState;
    const Image done = GrabPage(doneDlg, &doneState, [&] {
        doneDlg.GetDlgItem(IDC_HEADING)->ShowWindow(SW_HIDE);
        doneDlg.SetDlgItemText(IDC_DONE_HEADING, word);
        doneDlg.GetDlgItem(IDC_DONE_HEADING)->ShowWindow(SW_SHOWNORMAL);
    });
    ASSERT_FALSE(welcome.IsNull());
    ASSERT_FALSE(done.IsNull());
    const RECT tall = welcomeState.Control(IDC_HEADING)->rect;
    const RECT low = doneState.Control(IDC_DONE_HEADING)->rect;
    ASSERT_EQ(low.left, tall.left);
    ASSERT_EQ(low.top, tall.top);
    ASSERT_LT(low.bottom, tall.bottom);

    const auto dark = [](const Image& image, int x, int y) {
        const Rgb pixel = Pixel(image, x, y);
        return pixel.r + pixel.g + pixel.b < 300;
    };
    int letterPixels = 0;
    int differing = 0;
    for (int y = tall.top; y < tall.bottom; ++y) {
        for (int x = low.left; x < low.right; ++x) {
            letterPixels += dark(welcome, x, y) ? 1 : 0;
            differing += dark(done, x, y) != dark(welcome, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(letterPixels, 30);
    EXPECT_EQ(differing, 0);
    for (int x = low.left; x < low.right; ++x) {
        EXPECT_EQ(Pixel(done, x, low.top), kBanner) << "column " << x;
    }
}

TEST_F(PagePaintingTest, MinimisedPageShowsTheIconCentred)
{
    WriteManifest(kExampleHeader);
    CVantrelDlg dlg;
    Image image;
    ShowPage(dlg, [&](Driver& d) { image = d.GrabIconic(); });
    ASSERT_FALSE(image.IsNull());
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    const int left = (image.width - cxIcon + 1) / 2;
    const int top = (image.height - cyIcon + 1) / 2;
    // Along the icon's middle row and column, the pixels that differ from what lies beside
    // the icon all lie inside its square: the drawn icon is centred by the formula.
    const int midX = left + cxIcon / 2;
    const int midY = top + cyIcon / 2;
    const std::uint32_t besideH = image.Pixel(left - 8, midY);
    // Controls lie close above and below the icon's place; two pixels of margin are clear.
    const std::uint32_t besideV = image.Pixel(midX, top - 2);
    ASSERT_EQ(besideH, image.Pixel(left + cxIcon + 7, midY));
    ASSERT_EQ(besideV, image.Pixel(midX, top + cyIcon + 1));
    int minX = image.width, maxX = -1, minY = image.height, maxY = -1;
    for (int x = left - 8; x < left + cxIcon + 8; ++x) {
        if (image.Pixel(x, midY) != besideH) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
    }
    for (int y = top - 2; y < top + cyIcon + 2; ++y) {
        if (image.Pixel(midX, y) != besideV) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    ASSERT_GE(maxX, 0) << "no icon drawn";
    ASSERT_GE(maxY, 0) << "no icon drawn";
    EXPECT_GE(minX, left);
    EXPECT_LT(maxX, left + cxIcon);
    EXPECT_GE(minY, top);
    EXPECT_LT(maxY, top + cyIcon);
    // Symmetric within a pixel: the tile has the same margin on both sides.
    EXPECT_LE(std::abs((minX - left) - (left + cxIcon - 1 - maxX)), 1);
    EXPECT_LE(std::abs((minY - top) - (top + cyIcon - 1 - maxY)), 1);
}

}  // namespace
