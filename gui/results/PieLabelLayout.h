#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace korvane {

// One slice's label as it would like to stand: beside the middle of its slice.
struct TPieLabelWish {
    // The middle of the slice in degrees, clockwise from twelve o'clock.
    qreal MidAngle = 0;
    // The label's text at full length.
    QSizeF Size;
    // The slice's value: when labels do not fit, the smallest slices lose theirs first.
    qreal Value = 0;
};

// Where a label is drawn, and its leader line: from the slice's edge out to the elbow, then to
// the label's near side. A label that found no room is not shown; its slice keeps its tool tip.
struct TPieLabelPlace {
    bool Shown = false;
    QRectF Rect;
    QPointF Anchor;
    QPointF Elbow;
    QPointF End;
};

// Places the labels of a pie around it, the right half's on the right and the left half's on the
// left, each as near its slice as the others allow. Shown labels never overlap each other or the
// pie and stay inside the bounds; a label narrower than its text is elided by whoever draws it.
std::vector<TPieLabelPlace> LayoutPieLabels(QPointF center, qreal radius, const QRectF& bounds,
                                            const std::vector<TPieLabelWish>& labels);

} // namespace korvane
