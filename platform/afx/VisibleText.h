// The part of a long text that a control can show. Painting lays out every character it is
// given, which for a text of megabytes (a manifest line shown on the page) costs far more
// memory and time than the text itself; only a bounded start of it can ever be seen.
#pragma once

#include <QRect>
#include <QString>

namespace afx {

// `text` as it looks word-wrapped and clipped in `area`: unchanged when it is short.
// Otherwise each piece that cannot be broken keeps only the characters that fit on one line
// (its tail would overflow the line and be clipped), and the text ends after as many
// characters as the area's lines can hold. Counting one pixel per character overestimates
// what fits, so nothing that could show is dropped; a piece wider than its control shows its
// start, as it does left-aligned.
QString VisibleText(const QString& text, const QRect& area, int lineSpacing);

}  // namespace afx
