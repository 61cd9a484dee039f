#include "afx/VisibleText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace afx {

QString VisibleText(const QString& text, const QRect& area, int lineSpacing)
{
    const qsizetype perLine = std::max(area.width(), 1) + 1;
    const qsizetype lines = std::max(area.height(), 0) / std::max(lineSpacing, 1) + 2;
    const qsizetype limit = perLine * lines;
    if (text.size() <= limit) {
        return text;
    }
    QString shown;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (start < text.size() && shown.size() < limit) {
        qsizetype end = breaks.toNextBoundary();
        if (end < 0) {
            end = text.size();
        }
        // A piece ends in the blanks or line break after it, which must stay to keep the
        // next piece apart; only the characters before them can overflow.
        qsizetype body = end;
        while (body > start && text.at(body - 1).isSpace()) {
            --body;
        }
        shown += text.mid(start, std::min(body - start, perLine));
        shown += text.mid(body, std::min(end - body, perLine));
        start = end;
    }
    return shown.left(limit);
}

}  // namespace afx
