#pragma once

#include <QStyledItemDelegate>

namespace korvane {

// Paints a cell as a bar of the row's share in the row's colour, with the cell's text (the share
// as a percentage) beside it, as the results chart colours its slices.
class TShareBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data: the share from 0 to 1 and the bar's colour.
    static constexpr int ShareRole = Qt::UserRole + 1;
    static constexpr int ColorRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace korvane
