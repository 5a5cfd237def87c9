#pragma once

#include "gui/base/AppColors.h"

#include <QColor>
#include <QWidget>

class QTextLayout;

namespace korvane {

// A text with one decorated range that acts as a link: the range is drawn underlined in the link
// colour, the hand cursor shows while the mouse is over a character position from the range's
// start to its end, the end included, and a click while the hand cursor shows emits LinkClick.
// The position under the mouse is -1 where there is no character, so a range starting at -1
// also reacts outside the text.
class TLinkText : public QWidget {
    Q_OBJECT
public:
    explicit TLinkText(QWidget* parent = nullptr);
    ~TLinkText() override;

    void SetText(const QString& text);
    const QString& Text() const { return FText; }
    void SetTextColor(const QColor& color);
    void SetWordWrap(bool wrap);
    // Position counted from 0; -1 is allowed (see above). Removes the range when length < 1.
    void SetLinkRange(int position, int length, const QColor& color);
    void ClearLinkRange();
    int LinkPosition() const { return FLinkPosition; }
    int LinkLength() const { return FLinkLength; }

    // The character position at a point of the widget, -1 where there is no character.
    int CharacterAt(const QPoint& point) const;
    bool IsOverLink(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return FWordWrap; }
    int heightForWidth(int width) const override;

signals:
    void LinkClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Relayout() const;
    qreal Layout(QTextLayout& layout, qreal width) const;

    QString FText;
    QColor FTextColor = QColor(colors::kWhite);
    QColor FLinkColor;
    bool FWordWrap = false;
    int FLinkPosition = 0;
    int FLinkLength = 0;
    mutable QTextLayout* FLayout = nullptr;
    mutable bool FLayoutValid = false;
};

} // namespace korvane
