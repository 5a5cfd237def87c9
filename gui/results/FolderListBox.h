#pragma once

#include "base/NativeString.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QPoint>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QMimeData;

namespace korvane {

// One folder or file of the results list or of the bin: a coloured circle, the name in full, the
// share of the folder shown and the size text. Its checked state means that it lies in the bin.
// The results list also has rows that stand for no single item: the "Smaller objects..."
// remainder and the row that lists the files not shown yet; they have no path.
class TFolderListBoxItem : public QListWidgetItem {
public:
    static constexpr int kItemHeight = 26;
    enum class TRow : std::uint8_t { Item, Remainder, MoreFiles };

    TFolderListBoxItem(bool isFolder, std::int64_t spaceUsed, QRgb color, TNativeString path);
    // A row of the given kind with its own text and no path.
    TFolderListBoxItem(TRow row, const QString& text, std::int64_t spaceUsed, QRgb color);

    // The share of the folder shown, written out ("36 %"); none by default.
    void SetShareText(const QString& text);
    // A tip worked out each time it is shown, in place of the path: what a folder holds is asked
    // of the disk only when someone looks.
    void SetToolTipSource(std::function<QString()> source);
    QVariant data(int role) const override;

    bool FIsFolder;
    std::int64_t FSpaceUsed;
    QRgb FColor;
    TNativeString FPath;
    TRow FRow = TRow::Item;

    bool InBin() const { return checkState() == Qt::Checked; }
    bool IsItem() const { return FRow == TRow::Item; }

private:
    std::function<QString()> FToolTipSource;
};

// What a dragged item carries to the bin.
struct TDraggedItem {
    TNativeString Path;
    std::int64_t Size = 0;
    bool IsFolder = false;
};

// The list box of the results page and of its bin. Ctrl-click and Shift-click choose several items;
// a plain click opens a folder. Items of the results list are dragged out of it with the left
// button; the drag is started here so that the list never removes an item itself. A list that
// takes the keyboard focus answers Return (open) and Copy on its current item and Delete on the
// chosen ones, and leaves the keys and buttons that go up a level to the page.
class TFolderListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr const char* kMimeType = "application/x-korvane-collected-item";

    explicit TFolderListBox(QWidget* parent = nullptr);

    TFolderListBoxItem* ItemAt(int row) const;
    // The bounds of an item's circle and of a bin item's remove mark, in viewport coordinates.
    QRect CircleRect(const QListWidgetItem* item) const;
    QRect RemoveRect(const QListWidgetItem* item) const;
    // The items Delete and a drag act on: the selected ones, else the current one.
    QList<TFolderListBoxItem*> ChosenItems() const;

    // Backspace and Alt+Left: up a level, which the page does.
    static bool IsUpKey(const QKeyEvent& event);

    // What a drag started on the item carries: the chosen items when it is one of them, else the
    // item alone; never an item in the bin.
    std::vector<TDraggedItem> DragItemsFrom(const TFolderListBoxItem& item) const;

    static QMimeData* MimeFor(const TFolderListBoxItem& item);
    static QMimeData* MimeFor(const TDraggedItem& item);
    static QMimeData* MimeFor(const std::vector<TDraggedItem>& items);
    // The items a drag carries; none when it is not one of ours.
    static std::vector<TDraggedItem> DraggedItems(const QMimeData* mime);

signals:
    // A drag of the item is about to start; and it has ended, dropped or not.
    void ItemDragStarting();
    void ItemDragEnded();
    // A click on an item; and a click on the circle or the remove mark of an item in the bin.
    void FolderItemClick(TFolderListBoxItem* item);
    void RemoveClick(TFolderListBoxItem* item);
    // Delete on the chosen items, Copy on the current one, and a request for an item's menu at a
    // screen position.
    void DeleteKeyRequest(const QList<TFolderListBoxItem*>& items);
    void CopyPathRequest(TFolderListBoxItem* item);
    void ItemMenuRequest(TFolderListBoxItem* item, QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPoint FPressPos;
    TFolderListBoxItem* FPressed = nullptr;
};

// Paints TFolderListBoxItem: circle in its colour, name (files in their grey), size text right
// with the share in a quieter grey before it, and on a bin item a remove mark at the right end. The
// size always shows; a name too long for the rest is elided in the middle.
class TFolderItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kCircleLeft = 6;
    static constexpr int kCircleSize = 14;
    static constexpr int kRemoveSize = 12;
    static constexpr int kRemoveRight = 8;
    // The room of the size texts, so that the shares before them stand in one column.
    static constexpr int kSizeColumn = 64;
};

} // namespace korvane
