// A long text is painted from its visible part only: drawn word-wrapped into the same area,
// the part gives the very pixels the whole text gives, and it is a small part of the text.
#include "afx/Testing.h"
#include "afx/VisibleText.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

struct VisibleCase {
    const char* label;
    QString text;
};

// This lets gtest name a failing case by its label instead of printing texts hundreds of thousands
// of characters long.
void PrintTo(const VisibleCase& c, std::ostream* os)
{
    *os << c.label;
}

QString Repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The shortened text and the whole text are both painted into this same 300 by 40 area, so any
// difference in what fits shows up as a pixel difference.
const QRect kArea(0, 0, 300, 40);

// The image is exactly kArea's size, so anything drawn beyond the area is cut off in both
// paintings alike.
QImage Painted(const QString& text)
{
    QImage image(kArea.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QFont("Sans", 9));
    painter.drawText(kArea, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, text);
    return image;
}

class VisibleText : public ::testing::TestWithParam<VisibleCase> {
protected:
    static void SetUpTestSuite() { afx::testing::EnsureApplication(); }
};

TEST_P(VisibleText, PaintsTheSamePixelsAsTheWholeText)
{
    const QString& text = GetParam().text;
    // The spacing comes from the same font Painted uses, so VisibleText's count of lines that fit
    // matches the drawing.
    const int lineSpacing = QFontMetrics(QFont("Sans", 9)).lineSpacing();
    const QString shown = afx::VisibleText(text, kArea, lineSpacing);

    // The part must be under a tenth of the text; for example, ManyWords is 250000 characters, so
    // the part must stay below 25000.
    EXPECT_LT(shown.size(), text.size() / 10);
    // Only the first 300 characters of the part, kArea.width(), are checked as a prefix of the
    // whole text.
    EXPECT_TRUE(text.startsWith(shown.left(kArea.width())));
    EXPECT_EQ(Painted(shown), Painted(text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VisibleText,
    ::testing::Values(
        VisibleCase{"OneHugeWordThenWords", Repeated("a", 200000) + " is about to be removed from your computer."},
        VisibleCase{"ManyWords", Repeated("word ", 50000)},
        VisibleCase{"LinesOfHugeWords", Repeated(Repeated("b", 5000) + "\n", 20)},
        VisibleCase{"TextThatBreaksBetweenEveryCharacter", Repeated(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"), 50000)}),
    [](const ::testing::TestParamInfo<VisibleCase>& info) { return std::string(info.param.label); });

}  // namespace
