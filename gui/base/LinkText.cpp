/*
 * Shows plain text with one optional underlined, coloured link range. The text is laid out in a
 * QTextLayout that the widget owns and caches. Setters, resizes and font changes clear
 * FLayoutValid, and Relayout rebuilds the cache before painting or hit-testing. Size hints lay out
 * a throwaway layout, so they leave the cached one alone. A mouse move sets the pointing cursor
 * over the link, and a left-button release with that cursor emits LinkClick.
 */
#include "gui/base/LinkText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

// A line that never wraps still needs a width to be laid out.
constexpr qreal kUnboundedWidth = 1e7;

} // namespace

// FLayout is owned by this widget and deleted in the destructor.
TLinkText::TLinkText(QWidget* parent) : QWidget(parent), FLayout(new QTextLayout) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TLinkText::~TLinkText() {
    delete FLayout;
}

void TLinkText::SetText(const QString& text) {
    FText = text;
    FLayoutValid = false;
    // Size hints depend on the text, so the parent layout must ask again.
    updateGeometry();
    update();
}

void TLinkText::SetTextColor(const QColor& color) {
    // The colour is only applied as the pen when painting, so the cached layout stays valid.
    FTextColor = color;
    update();
}

void TLinkText::SetWordWrap(bool wrap) {
    FWordWrap = wrap;
    FLayoutValid = false;
    QSizePolicy policy = sizePolicy();
    // Marking the height as width-dependent makes parent layouts call heightForWidth while
    // wrapping is on.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void TLinkText::SetLinkRange(int position, int length, const QColor& color) {
    // The range is stored as given; Layout clips it to the text.
    FLinkPosition = position;
    FLinkLength = length;
    FLinkColor = color;
    FLayoutValid = false;
    update();
}

void TLinkText::ClearLinkRange() {
    FLinkPosition = 0;
    FLinkLength = 0;
    FLayoutValid = false;
    // The pointer may still be over the old link, so its hand cursor is reset here.
    setCursor(Qt::ArrowCursor);
    update();
}

qreal TLinkText::Layout(QTextLayout& layout, qreal width) const {
    layout.setText(FText);
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(FWordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    // Clipping example: for a 10-character text, a position of 7 and a length of 5 give start 7,
    // end 10 and an underlined range of 3 characters; a negative position starts at 0.
    const int start = std::max(FLinkPosition, 0);
    const int end = std::min<int>(FLinkPosition + FLinkLength, static_cast<int>(FText.size()));
    if (FLinkLength > 0 && end > start) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = end - start;
        range.format.setFontUnderline(true);
        range.format.setForeground(FLinkColor);
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // An unwrapped line gets a huge width so that it holds the whole text; left alignment
        // keeps that width from shifting the text.
        line.setLineWidth(FWordWrap ? width : kUnboundedWidth);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

void TLinkText::Relayout() const {
    if (!FLayoutValid) {
        // Relayout is const, but it rebuilds the cache at the widget's current width.
        Layout(*FLayout, width());
        FLayoutValid = true;
    }
}

int TLinkText::heightForWidth(int width) const {
    QTextLayout layout;
    // A local layout answers for any width without replacing the cache built for the current
    // width; rounding up keeps a fractional last line from being cut off.
    return static_cast<int>(std::ceil(Layout(layout, width)));
}

QSize TLinkText::sizeHint() const {
    QTextLayout layout;
    if (FWordWrap) {
        // A wrapping label that is not yet sized still hints at least 200 pixels of width.
        const int width = std::max(this->width(), 200);
        return QSize(width, static_cast<int>(std::ceil(Layout(layout, width))));
    }
    // Without wrapping the width argument is unused; the hint's width comes from the laid-out
    // text's bounds.
    const qreal height = Layout(layout, 0);
    return QSize(static_cast<int>(std::ceil(layout.boundingRect().width())),
                 static_cast<int>(std::ceil(height)));
}

QSize TLinkText::minimumSizeHint() const {
    // A wrapping label may shrink to nothing in width; its height then comes from heightForWidth.
    return FWordWrap ? QSize(0, 0) : sizeHint();
}

int TLinkText::CharacterAt(const QPoint& point) const {
    Relayout();
    for (int i = 0; i < FLayout->lineCount(); ++i) {
        const QTextLine line = FLayout->lineAt(i);
        const QRectF box = line.naturalTextRect();
        // naturalTextRect covers only the drawn text, so a point past a line's end or between
        // lines gives -1.
        if (point.y() >= box.top() && point.y() < box.bottom() && point.x() >= box.left() &&
            point.x() < box.right()) {
            return line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        }
    }
    return -1;
}

bool TLinkText::IsOverLink(const QPoint& point) const {
    // With no link range set, no hit test is needed.
    if (FLinkLength < 1) {
        return false;
    }
    const int position = CharacterAt(point);
    return position >= FLinkPosition && position <= FLinkPosition + FLinkLength;
}

void TLinkText::paintEvent(QPaintEvent*) {
    Relayout();
    QPainter painter(this);
    painter.setPen(FTextColor);
    FLayout->draw(&painter, QPointF(0, 0));
}

void TLinkText::mouseMoveEvent(QMouseEvent* event) {
    setCursor(IsOverLink(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void TLinkText::mouseReleaseEvent(QMouseEvent* event) {
    // The cursor shape from the last mouse move decides the click, so the release counts only if
    // the pointer was last seen over the link.
    if (event->button() == Qt::LeftButton && cursor().shape() == Qt::PointingHandCursor) {
        emit LinkClick();
    }
    QWidget::mouseReleaseEvent(event);
}

void TLinkText::resizeEvent(QResizeEvent* event) {
    // A new width changes where lines wrap; the cache is rebuilt on the next paint or hit test.
    FLayoutValid = false;
    QWidget::resizeEvent(event);
}

void TLinkText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // A new font changes the text metrics, so both the cached layout and the size hints are
        // out of date.
        FLayoutValid = false;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace korvane
