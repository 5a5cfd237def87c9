#include "gui/results/PieChartView.h"

#include "gui/base/AppStyle.h"

#include <QApplication>
#include <QChart>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>
#include <QtMath>

#include <cmath>

namespace korvane {

namespace {

constexpr qreal kPieSize = 0.6;
constexpr qreal kLabelFontSize = 12;
// Room around a label's text, so an ellipsis is only drawn where the text does not fit.
constexpr qreal kLabelPadding = 2;

QFont LabelFont() {
    return AppFont(TFontFace::ffInterface, kLabelFontSize);
}

} // namespace

TPieChartView::TPieChartView(QWidget* parent) : QChartView(parent) {
    auto* pie = new QChart();
    // The theme resets slice colours, so it comes first.
    pie->setTheme(QChart::ChartThemeDark);
    pie->setBackgroundVisible(false);
    pie->legend()->hide();
    pie->setMargins(QMargins(0, 0, 0, 0));
    pie->setAnimationOptions(QChart::NoAnimation);
    FSeries = new QPieSeries(pie);
    FSeries->setPieSize(kPieSize);
    pie->addSeries(FSeries);
    setChart(pie);
    setRenderHint(QPainter::Antialiasing);
    SetStyleSheet(this, TStyleSheet::ssChartView);
    setAcceptDrops(false);
    viewport()->setMouseTracking(true);
}

void TPieChartView::SetSliceToolTips(QStringList toolTips) {
    FToolTips = std::move(toolTips);
}

QString TPieChartView::SliceToolTip(int index) const {
    return index >= 0 && index < FToolTips.size() ? FToolTips[index] : QString();
}

QPointF TPieChartView::Center() const {
    const auto area = chart()->plotArea();
    return chart()->mapToScene(QPointF(area.left() + area.width() * FSeries->horizontalPosition(),
                                       area.top() + area.height() * FSeries->verticalPosition()));
}

qreal TPieChartView::Radius() const {
    const auto area = chart()->plotArea();
    return std::min(area.width(), area.height()) / 2 * FSeries->pieSize();
}

std::vector<TPieLabelPlace> TPieChartView::LabelPlaces() const {
    const QFontMetricsF metrics(LabelFont());
    std::vector<TPieLabelWish> wishes;
    for (const auto* slice : FSeries->slices()) {
        wishes.push_back(
            {slice->startAngle() + slice->angleSpan() / 2,
             QSizeF(metrics.horizontalAdvance(slice->label()) + kLabelPadding, metrics.height()),
             slice->value()});
    }
    return LayoutPieLabels(Center(), Radius(), chart()->mapRectToScene(chart()->rect()), wishes);
}

int TPieChartView::SliceAt(QPoint position) const {
    const auto point = mapToScene(position);
    const auto places = LabelPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].Shown && places[i].Rect.contains(point)) {
            return static_cast<int>(i);
        }
    }
    const auto offset = point - Center();
    if (std::hypot(offset.x(), offset.y()) > Radius()) {
        return -1;
    }
    auto angle = qRadiansToDegrees(std::atan2(offset.x(), -offset.y()));
    if (angle < 0) {
        angle += 360;
    }
    const auto slices = FSeries->slices();
    for (int i = 0; i < slices.size(); ++i) {
        if (angle >= slices[i]->startAngle() &&
            angle < slices[i]->startAngle() + slices[i]->angleSpan()) {
            return i;
        }
    }
    return -1;
}

QPoint TPieChartView::SlicePoint(int index) const {
    const auto* slice = FSeries->slices().value(index);
    if (slice == nullptr) {
        return {};
    }
    const auto angle = qDegreesToRadians(slice->startAngle() + slice->angleSpan() / 2);
    const auto point = Center() + Radius() / 2 * QPointF(std::sin(angle), -std::cos(angle));
    return mapFromScene(point);
}

void TPieChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(LabelFont());
    const QFontMetricsF metrics(painter->font());
    const QColor ink = QColor::fromRgba(colors::kLightText);
    const auto slices = FSeries->slices();
    const auto places = LabelPlaces();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& place = places[i];
        if (!place.Shown) {
            continue;
        }
        painter->setPen(QPen(ink, 1));
        const QPointF leader[] = {place.Anchor, place.Elbow, place.End};
        painter->drawPolyline(leader, 3);
        const bool onTheRight = place.End.x() <= place.Rect.left();
        const auto text = metrics.elidedText(slices[static_cast<int>(i)]->label(), Qt::ElideRight,
                                             place.Rect.width());
        painter->drawText(place.Rect,
                          Qt::AlignVCenter | (onTheRight ? Qt::AlignLeft : Qt::AlignRight), text);
    }
    painter->restore();
}

bool TPieChartView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto text = SliceToolTip(SliceAt(help->pos()));
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QChartView::viewportEvent(event);
}

void TPieChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // The other buttons (back, for one) belong to the page.
        event->ignore();
        return;
    }
    FPressPosition = event->position().toPoint();
    FPressed = SliceAt(FPressPosition);
    event->accept();
}

void TPieChartView::mouseMoveEvent(QMouseEvent* event) {
    const auto position = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        viewport()->setCursor(SliceAt(position) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    if (FPressed >= 0 &&
        (position - FPressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const int dragged = FPressed;
        FPressed = -1;
        emit SliceDragStarting(dragged);
    }
}

void TPieChartView::mouseReleaseEvent(QMouseEvent* event) {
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
    event->ignore();
}

void TPieChartView::contextMenuEvent(QContextMenuEvent* event) {
    const int index = SliceAt(event->pos());
    if (index >= 0) {
        emit SliceMenuRequested(index, event->globalPos());
    }
}

} // namespace korvane
