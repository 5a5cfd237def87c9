#pragma once

#include "gui/results/PieLabelLayout.h"

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace korvane {

// One slice of the pie: its label, its share as a value of any unit, its colour.
struct TPieSlice {
    QString Label;
    double Value = 0;
    QColor Color;
};

// The results page's pie, painted here. Its labels are placed so that they never run into each
// other; it takes the mouse itself: a click opens a slice, a drag carries it off, a right click
// asks for its menu, and every slice and label has a tool tip. The slice under the mouse stands
// out of the pie. Tab brings the keyboard in: the arrow keys move a focus mark round the slices,
// Return opens the marked one, the menu key and Shift+F10 ask for its menu.
class TPieChartView : public QWidget {
    Q_OBJECT
public:
    explicit TPieChartView(QWidget* parent = nullptr);

    // The slices, clockwise from twelve o'clock.
    void SetSlices(std::vector<TPieSlice> slices);
    int SliceCount() const { return static_cast<int>(FSlices.size()); }
    const TPieSlice& Slice(int index) const { return FSlices[static_cast<std::size_t>(index)]; }
    // What the pie says in its place while it has no slices: an outline and the text inside.
    void SetEmptyText(const QString& text);
    QString EmptyText() const { return FEmptyText; }
    // The tool tips of the slices, in slice order.
    void SetSliceToolTips(QStringList toolTips);
    QString SliceToolTip(int index) const;

    // The labels as they are drawn now, in slice order, in the widget's coordinates.
    std::vector<TPieLabelPlace> LabelPlaces() const;
    // The slice under a point of the widget, on the pie or on its label; -1 for none.
    int SliceAt(QPoint position) const;
    // A point inside a slice, in the widget's coordinates.
    QPoint SlicePoint(int index) const;
    // The slice under the mouse, drawn standing out; -1 for none.
    int HoveredSlice() const { return FHovered; }
    // The slice the keys act on; it carries the focus mark while the pie has the focus.
    int CurrentSlice() const { return FCurrent; }

signals:
    void SliceClicked(int index);
    // The mouse moved off a slice with the button held: the receiver starts the drag.
    void SliceDragStarting(int index);
    void SliceMenuRequested(int index, QPoint globalPosition);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointF Center() const;
    qreal Radius() const;
    // Where slice index starts and how far it reaches, in degrees clockwise from twelve o'clock.
    qreal StartAngle(int index) const;
    qreal Span(int index) const;
    // The slice's outline, moved out of the pie when it is the one under the mouse.
    QPainterPath SlicePath(int index) const;
    QPointF Offset(int index) const;
    void SetHovered(int index);
    void RequestMenu(int index);

    std::vector<TPieSlice> FSlices;
    double FTotal = 0;
    QStringList FToolTips;
    QString FEmptyText;
    int FHovered = -1;
    int FCurrent = 0;
    int FPressed = -1;
    QPoint FPressPosition;
};

} // namespace korvane
