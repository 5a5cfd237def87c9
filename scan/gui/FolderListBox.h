#pragma once

#include "common/NativeString.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QPoint>
#include <QStyledItemDelegate>

#include <cstdint>
#include <optional>

class QMimeData;

namespace korvane {

// One folder or file of the results list or of the bin: a coloured circle, the name in full and
// the size text. Its checked state means that it lies in the bin.
class TFolderListBoxItem : public QListWidgetItem {
public:
    static constexpr int kItemHeight = 26;

    TFolderListBoxItem(bool isFolder, std::int64_t spaceUsed, QRgb color, TNativeString path);

    bool FIsFolder;
    std::int64_t FSpaceUsed;
    QRgb FColor;
    TNativeString FPath;

    bool InBin() const { return checkState() == Qt::Checked; }
};

// What a dragged item carries to the bin.
struct TDraggedItem {
    TNativeString Path;
    std::int64_t Size = 0;
    bool IsFolder = false;
};

// The list box of the results page and of its bin. Items of the results list are dragged out of it
// with the left button; the drag is started here so that the list never removes an item itself.
class TFolderListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr const char* kMimeType = "application/x-korvane-collected-item";

    explicit TFolderListBox(QWidget* parent = nullptr);

    TFolderListBoxItem* ItemAt(int row) const;
    // The bounds of an item's circle, in viewport coordinates.
    QRect CircleRect(const QListWidgetItem* item) const;

    static QMimeData* MimeFor(const TFolderListBoxItem& item);
    static std::optional<TDraggedItem> DraggedItem(const QMimeData* mime);

signals:
    // A drag of the item is about to start; and it has ended, dropped or not.
    void ItemDragStarting();
    void ItemDragEnded();
    // A click on an item; and a click on the circle of an item in the bin.
    void FolderItemClick(TFolderListBoxItem* item);
    void CircleClick(TFolderListBoxItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint FPressPos;
    TFolderListBoxItem* FPressed = nullptr;
};

// Paints TFolderListBoxItem: circle in its colour, name (files in their grey), size text right.
// The size always shows; a name too long for the rest is elided in the middle.
class TFolderItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kCircleLeft = 6;
    static constexpr int kCircleSize = 14;
};

} // namespace korvane
