/*
 * Paints the results pie from a list of slices and turns mouse and key input into slice signals.
 * SetSlices stores the slices and their total; every angle, path and hit test is worked out again
 * from them on each call, clockwise from twelve o'clock. LayoutPieLabels places the labels, and
 * each label's leader starts on its slice's edge. FHovered, FPressed and FCurrent hold slice
 * indices and link the handlers to painting: hover pulls a slice out, a press followed by a move
 * or a release becomes a drag or a click, and the arrow keys move FCurrent. Because these indices
 * point into FSlices, SetSlices resets all three.
 */
#include "gui/results/PieChartView.h"

#include "gui/base/AppStyle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include <cmath>

namespace korvane {

namespace {

// The pie's diameter as a share of the widget's smaller side: the rest is the labels' room.
constexpr qreal kPieSize = 0.6;
// One font both measures the labels in LabelPlaces and draws them in paintEvent, so the measured
// widths match the drawn text.
constexpr qreal kLabelFontSize = 12;
// Room around a label's text, so an ellipsis is only drawn where the text does not fit.
constexpr qreal kLabelPadding = 2;
// How far the slice under the mouse stands out of the pie; less than the labels' leaders bend
// off it, so it never reaches a label.
constexpr qreal kPullOut = 5;
// A QColor::lighter factor in percent: the slice under the mouse is drawn 15% lighter than its own
// colour.
constexpr int kHoverLightness = 115;
constexpr qreal kFocusWidth = 2;

QFont LabelFont() {
    return AppFont(TFontFace::ffInterface, kLabelFontSize);
}

// The unit vector from the centre towards an angle in degrees clockwise from twelve o'clock.
QPointF Direction(qreal degrees) {
    // 0 degrees gives (0, -1), which points up because widget y grows downward; 90 gives (1, 0),
    // to the right, so angles run clockwise as the slices do.
    const auto angle = qDegreesToRadians(degrees);
    return {std::sin(angle), -std::cos(angle)};
}

bool Unmodified(const QKeyEvent& event) {
    // The keypad flag is masked out so that the arrow and Enter keys of the numeric keypad count
    // as plain keys.
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TPieChartView::TPieChartView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Tab only: a click on a slice opens it and leaves the keyboard with the list.
    setFocusPolicy(Qt::TabFocus);
    // Tracking delivers moves with no button held, which is what keeps the hovered slice up to
    // date.
    setMouseTracking(true);
    setAcceptDrops(false);
}

// The old hover, press and current indices could point past the new slices, so all three start
// over. FCurrent becomes 0 even with no slices; paintEvent checks it against SliceCount before
// drawing the focus mark.
void TPieChartView::SetSlices(std::vector<TPieSlice> slices) {
    FSlices = std::move(slices);
    FTotal = 0;
    for (const auto& slice : FSlices) {
        FTotal += slice.Value;
    }
    FHovered = -1;
    FPressed = -1;
    FCurrent = 0;
    update();
}

void TPieChartView::SetEmptyText(const QString& text) {
    FEmptyText = text;
    update();
}

void TPieChartView::SetSliceToolTips(QStringList toolTips) {
    FToolTips = std::move(toolTips);
}

QString TPieChartView::SliceToolTip(int index) const {
    // A slice with no tip gets an empty string, and event() takes that as "hide the tip".
    return index >= 0 && index < FToolTips.size() ? FToolTips[index] : QString();
}

QPointF TPieChartView::Center() const {
    return QRectF(rect()).center();
}

qreal TPieChartView::Radius() const {
    // For a 400 by 300 widget: 300 / 2 * 0.6 = 90 pixels.
    return std::min(width(), height()) / 2.0 * kPieSize;
}

// Sums the values of the slices before this one. With values 1, 1, 2 (total 4), slice 2 starts at
// 360 * 2 / 4 = 180 and spans 180. With a zero total every angle and span is 0, so SliceAt finds
// no slice by angle.
qreal TPieChartView::StartAngle(int index) const {
    double before = 0;
    for (int i = 0; i < index; ++i) {
        before += Slice(i).Value;
    }
    return FTotal > 0 ? 360 * before / FTotal : 0;
}

qreal TPieChartView::Span(int index) const {
    return FTotal > 0 ? 360 * Slice(index).Value / FTotal : 0;
}

QPointF TPieChartView::Offset(int index) const {
    // A lone slice is the whole disc, and pulling it out would only move the disc, so only a
    // hovered slice among two or more is offset.
    if (index != FHovered || SliceCount() < 2) {
        return {};
    }
    return kPullOut * Direction(StartAngle(index) + Span(index) / 2);
}

QPainterPath TPieChartView::SlicePath(int index) const {
    const auto center = Center() + Offset(index);
    const auto radius = Radius();
    // A start of 0 becomes 90 in the painter's terms, which is twelve o'clock; the negative span
    // sweeps clockwise from there.
    QPainterPath path(center);
    // The painter counts anticlockwise from three o'clock.
    path.arcTo(QRectF(center - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)),
               90 - StartAngle(index), -Span(index));
    // Closing the path draws back to the centre, which makes the arc a wedge.
    path.closeSubpath();
    return path;
}

std::vector<TPieLabelPlace> TPieChartView::LabelPlaces() const {
    const QFontMetricsF metrics(LabelFont());
    std::vector<TPieLabelWish> wishes;
    for (int i = 0; i < SliceCount(); ++i) {
        wishes.push_back(
            {StartAngle(i) + Span(i) / 2,
             QSizeF(metrics.horizontalAdvance(Slice(i).Label) + kLabelPadding, metrics.height()),
             Slice(i).Value});
    }
    // The labels are laid out again on every call (paint, hit test, tip), within the whole widget
    // rectangle.
    return LayoutPieLabels(Center(), Radius(), QRectF(rect()), wishes);
}

// Labels are tested first, then the pulled-out outline of the hovered slice, and last the plain
// disc by angle.
int TPieChartView::SliceAt(QPoint position) const {
    const QPointF point(position);
    const auto places = LabelPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].Shown && places[i].Rect.contains(point)) {
            return static_cast<int>(i);
        }
    }
    // The slice standing out keeps the mouse over the part of it outside the pie.
    if (FHovered >= 0 && FHovered < SliceCount() && SlicePath(FHovered).contains(point)) {
        return FHovered;
    }
    const auto offset = point - Center();
    // This test uses the unshifted radius; only the hovered slice, checked above, can be hit
    // outside it.
    if (std::hypot(offset.x(), offset.y()) > Radius()) {
        return -1;
    }
    // atan2(x, -y) measures clockwise from twelve o'clock: a point straight right gives 90, one
    // straight below gives 180, and one straight left gives -90, which becomes 270.
    auto angle = qRadiansToDegrees(std::atan2(offset.x(), -offset.y()));
    if (angle < 0) {
        angle += 360;
    }
    for (int i = 0; i < SliceCount(); ++i) {
        // The ranges are half-open, so a boundary angle belongs to the later slice and a slice
        // with zero span is never hit.
        if (angle >= StartAngle(i) && angle < StartAngle(i) + Span(i)) {
            return i;
        }
    }
    return -1;
}

QPoint TPieChartView::SlicePoint(int index) const {
    if (index < 0 || index >= SliceCount()) {
        return {};
    }
    // Half the radius out along the slice's middle angle; RequestMenu opens the keyboard menu
    // there.
    return (Center() + Radius() / 2 * Direction(StartAngle(index) + Span(index) / 2)).toPoint();
}

void TPieChartView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no slices and no empty text nothing is drawn: the loops below do not run and FCurrent
    // (0) is not below a count of 0.
    if (SliceCount() == 0 && !FEmptyText.isEmpty()) {
        const auto radius = Radius();
        const QRectF disc(Center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        painter.setPen(QPen(QColor::fromRgba(colors::kListSeparator), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
        painter.setFont(LabelFont());
        painter.setPen(QColor::fromRgba(colors::kDimText));
        // The text is kept to a square of 0.7 times the radius so that it stays inside the
        // outline.
        const auto inner = radius * 0.7;
        painter.drawText(QRectF(Center() - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner)),
                         Qt::AlignCenter | Qt::TextWordWrap, FEmptyText);
        return;
    }
    // A slice alone would show its seam from the centre up.
    const QPen seam = SliceCount() > 1 ? QPen(QColor::fromRgba(colors::kPage), 1) : QPen(Qt::NoPen);
    // The hovered slice is left out of the first pass and drawn afterwards, so its pulled-out
    // wedge is not covered.
    const auto drawSlice = [&](int index) {
        const auto& slice = Slice(index);
        painter.setPen(seam);
        painter.setBrush(index == FHovered ? slice.Color.lighter(kHoverLightness) : slice.Color);
        painter.drawPath(SlicePath(index));
    };
    for (int i = 0; i < SliceCount(); ++i) {
        if (i != FHovered) {
            drawSlice(i);
        }
    }
    // The slice standing out lies over its neighbours' seams.
    if (FHovered >= 0 && FHovered < SliceCount()) {
        drawSlice(FHovered);
    }
    // The focus mark follows SlicePath, so it moves out with the current slice when that slice is
    // also hovered.
    if (hasFocus() && FCurrent < SliceCount()) {
        painter.setPen(QPen(QColor::fromRgba(colors::kBlueFocus), kFocusWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(SlicePath(FCurrent));
    }

    painter.setFont(LabelFont());
    const QFontMetricsF metrics(painter.font());
    const auto places = LabelPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& place = places[i];
        if (!place.Shown) {
            continue;
        }
        const int index = static_cast<int>(i);
        const QColor ink =
            QColor::fromRgba(index == FHovered ? colors::kWhite : colors::kLightText);
        painter.setPen(QPen(ink, 1));
        // The anchor moves by the slice's own offset, so a pulled-out slice's leader starts on its
        // moved edge; the elbow and end stay in place.
        const QPointF leader[] = {place.Anchor + Offset(index), place.Elbow, place.End};
        painter.drawPolyline(leader, 3);
        // On the right side the leader ends left of the text, and on the left side it ends right
        // of it; the text is aligned toward the pie.
        const bool onTheRight = place.End.x() <= place.Rect.left();
        // The rectangle may be narrower than the measured text when the layout squeezed it, so the
        // label is elided to that width.
        const auto text =
            metrics.elidedText(Slice(index).Label, Qt::ElideRight, place.Rect.width());
        painter.drawText(place.Rect,
                         Qt::AlignVCenter | (onTheRight ? Qt::AlignLeft : Qt::AlignRight), text);
    }
}

// Every tool-tip event is used up here, so the widget's own tip never shows; an area without a
// slice or tip hides any tip already shown.
bool TPieChartView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto text = SliceToolTip(SliceAt(help->pos()));
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TPieChartView::SetHovered(int index) {
    // Moves within one slice change nothing, so there is no repaint or cursor change for them.
    if (index == FHovered) {
        return;
    }
    FHovered = index;
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TPieChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The other buttons (back, for one) belong to the page.
        event->ignore();
        return;
    }
    // A press outside every slice stores -1, so neither a drag nor a click can follow from it.
    FPressPosition = event->position().toPoint();
    FPressed = SliceAt(FPressPosition);
    event->accept();
}

void TPieChartView::mouseMoveEvent(QMouseEvent* event) {
    const auto position = event->position().toPoint();
    // While the button is held, hover is not updated, so the pressed slice stays pulled out during
    // the move.
    if (!(event->buttons() & Qt::LeftButton)) {
        SetHovered(SliceAt(position));
        return;
    }
    // FPressed is cleared before the signal is sent, so one press starts at most one drag and the
    // release after it clicks nothing.
    if (FPressed >= 0 &&
        (position - FPressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const int dragged = FPressed;
        FPressed = -1;
        emit SliceDragStarting(dragged);
    }
}

void TPieChartView::mouseReleaseEvent(QMouseEvent* event) {
    // The press is forgotten on any release; a click needs the left button and a release over the
    // same slice that was pressed.
    const int pressed = FPressed;
    FPressed = -1;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (pressed >= 0 && SliceAt(event->position().toPoint()) == pressed) {
        emit SliceClicked(pressed);
    }
}

void TPieChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The double click goes on to the parent; the first press and release of the pair have already
    // clicked the slice.
    event->ignore();
}

void TPieChartView::leaveEvent(QEvent* event) {
    // Leaving the widget clears the hover, so no slice stays pulled out under an absent mouse.
    SetHovered(-1);
    QWidget::leaveEvent(event);
}

void TPieChartView::keyPressEvent(QKeyEvent* event) {
    const int count = SliceCount();
    if (count > 0 && Unmodified(*event)) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Up: {
            // Clockwise is forward, and the ring has no end.
            const bool forward = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down;
            // Backwards adds count - 1 instead of subtracting 1, so the result never goes
            // negative: with 5 slices and current 0, Left gives (0 + 4) % 5 = 4.
            FCurrent = (FCurrent + (forward ? 1 : count - 1)) % count;
            update();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit SliceClicked(FCurrent);
            return;
        default:
            break;
        }
    }
    // This needs Shift and nothing else; the keypad flag is not masked here.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        RequestMenu(FCurrent);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPieChartView::RequestMenu(int index) {
    // Out-of-range indices, such as FCurrent with no slices, ask for no menu.
    if (index >= 0 && index < SliceCount()) {
        emit SliceMenuRequested(index, mapToGlobal(SlicePoint(index)));
    }
}

void TPieChartView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key asks for the marked slice's menu wherever the mouse is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        RequestMenu(FCurrent);
        return;
    }
    // A mouse menu goes to the slice or label under the pointer; empty space asks for none.
    const int index = SliceAt(event->pos());
    if (index >= 0) {
        emit SliceMenuRequested(index, event->globalPos());
    }
}

} // namespace korvane
