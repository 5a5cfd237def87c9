#pragma once

#include "gui/results/PieLabelLayout.h"

#include <QChartView>
#include <QStringList>

#include <vector>

class QPieSeries;

namespace korvane {

// The results page's pie. It draws the slice labels itself, so that they never run into each
// other, and takes the mouse itself: a click opens a slice, a drag carries it off, a right click
// asks for its menu, and every slice and label has a tool tip.
class TPieChartView : public QChartView {
    Q_OBJECT
public:
    explicit TPieChartView(QWidget* parent = nullptr);

    QPieSeries* Series() const { return FSeries; }
    // The tool tips of the slices, in slice order.
    void SetSliceToolTips(QStringList toolTips);
    QString SliceToolTip(int index) const;

    // The labels as they are drawn now, in slice order, in the view's coordinates.
    std::vector<TPieLabelPlace> LabelPlaces() const;
    // The slice under a point of the view, on the pie or on its label; -1 for none.
    int SliceAt(QPoint position) const;
    // A point inside a slice, in the view's coordinates.
    QPoint SlicePoint(int index) const;

signals:
    void SliceClicked(int index);
    // The mouse moved off a slice with the button held: the receiver starts the drag.
    void SliceDragStarting(int index);
    void SliceMenuRequested(int index, QPoint globalPosition);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointF Center() const;
    qreal Radius() const;

    QPieSeries* FSeries = nullptr;
    QStringList FToolTips;
    int FPressed = -1;
    QPoint FPressPosition;
};

} // namespace korvane
