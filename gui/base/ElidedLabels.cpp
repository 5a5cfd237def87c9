/*
 * Provides two labels that elide long text in the middle. TElidedLabel draws through the widget
 * style inside its contents rect and asks for only a few characters of width. TCalloutLabel paints
 * itself as a right-pointing arrow box in the callout colours and emits Click on a left-button
 * release.
 */
#include "gui/base/ElidedLabels.h"

#include "gui/base/AppStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace korvane {

namespace {

// The fewest characters an elided label keeps room for.
constexpr int kShortestShown = 6;

} // namespace

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    // With an Ignored horizontal policy, layouts size the label freely and disregard its width
    // hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize TElidedLabel::sizeHint() const {
    // The preferred size equals the minimum, so the label never asks for room for its full text.
    return minimumSizeHint();
}

QSize TElidedLabel::minimumSizeHint() const {
    const auto margins = contentsMargins();
    // Example: with an average character width of 7 and margins of 2 on each side, the width is 7
    // * 6 + 4 = 46.
    return {fontMetrics().averageCharWidth() * kShortestShown + margins.left() + margins.right(),
            QLabel::minimumSizeHint().height()};
}

void TElidedLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const auto room = contentsRect();
    // Text that fits the room comes back unchanged; longer text loses characters from its middle.
    const auto shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(),
                          shown, foregroundRole());
    (void)event;
}

TCalloutLabel::TCalloutLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    SetStyleSheet(this, TStyleSheet::ssCalloutLabel);
}

void TCalloutLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased stroke on pixel centres, so the outline
    // is not clipped at the widget's edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A tip as deep as half the height makes a right-angled point: a label 30 high has its point
    // 15 pixels in from the right, at mid-height.
    const qreal tip = bounds.height() / 2;
    QPainterPath shape;
    shape.moveTo(bounds.left(), bounds.top());
    shape.lineTo(bounds.right() - tip, bounds.top());
    shape.lineTo(bounds.right(), bounds.center().y());
    shape.lineTo(bounds.right() - tip, bounds.bottom());
    shape.lineTo(bounds.left(), bounds.bottom());
    shape.closeSubpath();
    painter.setPen(QColor::fromRgba(colors::kCalloutStroke));
    painter.setBrush(QColor::fromRgba(colors::kCalloutFill));
    painter.drawPath(shape);
    painter.setPen(QColor::fromRgba(colors::kCalloutText));
    // The text box is padded 14 pixels on the left and leaves out the tip on the right: for a 200
    // x 30 label with a tip of 15, it spans x = 14 to 185.
    const auto room = rect().adjusted(14, 0, -static_cast<int>(tip), 0);
    painter.drawText(room, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
    (void)event;
}

void TCalloutLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label does not click, so dragging off the label cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
    }
}

} // namespace korvane
