#pragma once

#include "base/NativeString.h"

#include <QLabel>

namespace korvane {

// A label whose text, when longer than the room it has, is shown with its middle elided; the
// label never asks for more room than a few characters, so a long name cannot widen its column.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label drawn as a callout pointing right: the scan root and the breadcrumbs. A text longer
// than the label is elided in the middle.
class TCalloutLabel : public QLabel {
    Q_OBJECT
public:
    explicit TCalloutLabel(const QString& text, QWidget* parent);
    TNativeString FTarget;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace korvane
