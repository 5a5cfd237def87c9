/*
 * Draws a share cell in two passes: the style first paints the item's background, selection and
 * focus with the text taken out, then the delegate paints a fixed-width track, fills part of it in
 * proportion to the row's share, and right-aligns the saved text after it. sizeHint widens the
 * style's own size by the bar and its gaps, so the text keeps the room it had.
 */
#include "gui/filetypes/ShareBarDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace korvane {

namespace {

constexpr int kBarWidth = 120;
constexpr int kGap = 6;
constexpr int kBarMargin = 4;

} // namespace

void TShareBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const auto text = cell.text;
    // Clearing the text stops the style from drawing it where the bar will go; it is drawn again
    // after the bar.
    cell.text.clear();
    auto* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    // Clamping keeps a share outside 0 to 1 from overfilling or underfilling the track; a share of
    // 0.25 fills 30 of the 120 pixels.
    const auto share = std::clamp(index.data(ShareRole).toDouble(), 0.0, 1.0);
    const auto color = index.data(ColorRole).value<QColor>();
    const QRect track(cell.rect.left() + kGap, cell.rect.top() + kBarMargin, kBarWidth,
                      cell.rect.height() - 2 * kBarMargin);
    painter->save();
    painter->fillRect(track, cell.palette.color(QPalette::AlternateBase));
    // A share too small to see still shows a sliver, so every row has its bar.
    const int filled = std::max(1, static_cast<int>(share * track.width()));
    painter->fillRect(QRect(track.topLeft(), QSize(filled, track.height())), color);
    painter->setPen(cell.palette.color(
        cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(track.right() + kGap, cell.rect.top(),
                         cell.rect.right() - track.right() - 2 * kGap, cell.rect.height());
    painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter, text);
    painter->restore();
}

QSize TShareBarDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    auto size = QStyledItemDelegate::sizeHint(option, index);
    // The three gaps are the one before the track, the one between track and text, and the one
    // after the text, matching the text rectangle that paint works out.
    size.setWidth(size.width() + kBarWidth + 3 * kGap);
    return size;
}

} // namespace korvane
