/*
 * Shows folders and files as list rows painted by a custom delegate. TFolderListBoxItem keeps each
 * row's path, size, color and folder flag, and puts the display strings under private data roles.
 * The delegate reads only those roles to draw a colored circle, an elided name, optional share
 * text, the size and, on checked rows, a remove cross; sizeHint uses the same constants.
 * TFolderListBox does not act on clicks, keys or menus itself but turns them into signals for its
 * page. It starts drags whose payload MimeFor writes and DraggedItems reads back in the same field
 * order.
 */
#include "gui/results/FolderListBox.h"

#include "common/NumberFormat.h"
#include "gui/base/AppStyle.h"
#include "gui/base/TranslationSupport.h"
#include "scan/ResultsModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

// These roles lie above Qt::UserRole, so they never clash with Qt's own roles. The item writes
// them and the delegate reads them.
constexpr int kColorRole = Qt::UserRole + 1;
constexpr int kSizeTextRole = Qt::UserRole + 2;
constexpr int kIsFolderRole = Qt::UserRole + 3;
constexpr int kShareTextRole = Qt::UserRole + 4;
constexpr int kTextGap = 8;

// The remove mark of a bin item, at the right end of its row.
QRect RemoveMarkRect(const QRect& row) {
    // The mark's right pixel sits kRemoveRight inside the row's right edge, which the +1 accounts
    // for, and it is centered vertically. The painter and the hit test both use this rect, so what
    // is drawn and what is clicked always match.
    return {row.right() - TFolderItemDelegate::kRemoveRight - TFolderItemDelegate::kRemoveSize + 1,
            row.center().y() - TFolderItemDelegate::kRemoveSize / 2,
            TFolderItemDelegate::kRemoveSize, TFolderItemDelegate::kRemoveSize};
}

// Copies the native characters' raw bytes, for example 10 two-byte characters as 20 bytes. There
// is no encoding conversion, so the reader must use the same character width.
QByteArray NativeBytes(const TNativeString& path) {
    return QByteArray(reinterpret_cast<const char*>(path.data()),
                      static_cast<qsizetype>(path.size() * sizeof(TNativeChar)));
}

TNativeString NativeFromBytes(const QByteArray& bytes) {
    // Integer division drops a trailing partial character: 21 bytes with two-byte characters give
    // 10 characters.
    TNativeString path(static_cast<std::size_t>(bytes.size()) / sizeof(TNativeChar), TNativeChar());
    std::memcpy(path.data(), bytes.constData(), path.size() * sizeof(TNativeChar));
    return path;
}

} // namespace

// The item starts unchecked. Its flags leave out ItemIsUserCheckable, so clicks never toggle the
// state; code sets it, and the delegate reads it to draw a row as a bin row.
TFolderListBoxItem::TFolderListBoxItem(bool isFolder, std::int64_t spaceUsed, QRgb color,
                                       TNativeString path)
    : FIsFolder(isFolder), FSpaceUsed(spaceUsed), FColor(color), FPath(std::move(path)) {
    setText(QString::fromStdString(TResultsModel::ItemName(FPath)));
    setToolTip(QString::fromStdString(TResultsModel::ItemPath(FPath)));
    setData(kColorRole, QColor::fromRgba(FColor));
    setData(kSizeTextRole, QString::fromStdString(LocalSize(FSpaceUsed)));
    setData(kIsFolderRole, FIsFolder);
    setCheckState(Qt::Unchecked);
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// Builds a row with no path, marked by FRow and with its own text and no tooltip. The MoreFiles
// row also shows no size.
TFolderListBoxItem::TFolderListBoxItem(TRow row, const QString& text, std::int64_t spaceUsed,
                                       QRgb color)
    : TFolderListBoxItem(false, spaceUsed, color, TNativeString()) {
    FRow = row;
    setText(text);
    setToolTip(QString());
    if (row == TRow::MoreFiles) {
        setData(kSizeTextRole, QString());
    }
}

void TFolderListBoxItem::SetShareText(const QString& text) {
    setData(kShareTextRole, text);
}

void TFolderListBoxItem::SetToolTipSource(std::function<QString()> source) {
    FToolTipSource = std::move(source);
}

// When a tooltip source is set, the tooltip is computed at each request, so it reflects the state
// at hover time. All other roles come from the stored data.
QVariant TFolderListBoxItem::data(int role) const {
    if (role == Qt::ToolTipRole && FToolTipSource) {
        return FToolTipSource();
    }
    return QListWidgetItem::data(role);
}

// Mouse tracking together with WA_Hover gives the delegate State_MouseOver for the hover highlight
// and the white remove cross.
TFolderListBox::TFolderListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new TFolderItemDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Names are elided to the list's width, so there is never anything to scroll sideways to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    SetStyleSheet(this, TStyleSheet::ssFolderList);
}

// Every row is assumed to be a TFolderListBoxItem. An out-of-range row gives nullptr from item(),
// which viewportEvent relies on for row -1.
TFolderListBoxItem* TFolderListBox::ItemAt(int row) const {
    return static_cast<TFolderListBoxItem*>(item(row));
}

// Uses the same geometry as the circle the delegate paints, so a click on the drawn circle lands
// in it.
QRect TFolderListBox::CircleRect(const QListWidgetItem* listItem) const {
    const auto bounds = visualItemRect(listItem);
    return {bounds.left() + TFolderItemDelegate::kCircleLeft,
            bounds.center().y() - TFolderItemDelegate::kCircleSize / 2,
            TFolderItemDelegate::kCircleSize, TFolderItemDelegate::kCircleSize};
}

QRect TFolderListBox::RemoveRect(const QListWidgetItem* listItem) const {
    return RemoveMarkRect(visualItemRect(listItem));
}

QList<TFolderListBoxItem*> TFolderListBox::ChosenItems() const {
    QList<TFolderListBoxItem*> chosen;
    // In list order, whatever order the user picked them in.
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected()) {
            chosen.append(ItemAt(row));
        }
    }
    // With nothing selected, the current item alone is chosen; the result is empty only when there
    // is no current item either.
    if (chosen.isEmpty() && currentItem() != nullptr) {
        chosen.append(static_cast<TFolderListBoxItem*>(currentItem()));
    }
    return chosen;
}

// Alt must be the only modifier, so Ctrl+Alt+Left is not an up key.
bool TFolderListBox::IsUpKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Backspace ||
           (event.key() == Qt::Key_Left && event.modifiers() == Qt::AltModifier);
}

// If the pressed row is selected, every selected row is dragged in list order. Otherwise only the
// pressed row is dragged. With rows 2 and 5 selected, pressing 5 drags both and pressing 3 drags
// only 3. Bin rows and rows that are not items are always left out.
std::vector<TDraggedItem> TFolderListBox::DragItemsFrom(const TFolderListBoxItem& pressed) const {
    const auto chosen = ChosenItems();
    const bool together = pressed.isSelected() && chosen.contains(&pressed);
    std::vector<TDraggedItem> items;
    for (const auto* listItem : together ? chosen : QList<TFolderListBoxItem*>()) {
        if (!listItem->InBin() && listItem->IsItem()) {
            items.push_back({listItem->FPath, listItem->FSpaceUsed, listItem->FIsFolder});
        }
    }
    if (!together && !pressed.InBin() && pressed.IsItem()) {
        items.push_back({pressed.FPath, pressed.FSpaceUsed, pressed.FIsFolder});
    }
    return items;
}

QMimeData* TFolderListBox::MimeFor(const TFolderListBoxItem& listItem) {
    return MimeFor(TDraggedItem{listItem.FPath, listItem.FSpaceUsed, listItem.FIsFolder});
}

QMimeData* TFolderListBox::MimeFor(const TDraggedItem& dragged) {
    return MimeFor(std::vector<TDraggedItem>{dragged});
}

// The payload is a quint32 count, then for each item the path bytes, a qint64 size and a bool.
// DraggedItems reads the same sequence, so the two must change together.
QMimeData* TFolderListBox::MimeFor(const std::vector<TDraggedItem>& items) {
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << static_cast<quint32>(items.size());
    for (const auto& dragged : items) {
        stream << NativeBytes(dragged.Path) << static_cast<qint64>(dragged.Size)
               << dragged.IsFolder;
    }
    auto* mime = new QMimeData();
    mime->setData(QString::fromLatin1(kMimeType), payload);
    return mime;
}

// Any missing format, stream error or empty path rejects the whole payload, so a partly read drop
// never yields partial results. A failed count read leaves the stream status bad, and the loop
// never runs.
std::vector<TDraggedItem> TFolderListBox::DraggedItems(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kMimeType))) {
        return {};
    }
    QDataStream stream(mime->data(QString::fromLatin1(kMimeType)));
    quint32 count = 0;
    stream >> count;
    std::vector<TDraggedItem> items;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QByteArray path;
        qint64 size = 0;
        bool isFolder = false;
        stream >> path >> size >> isFolder;
        if (stream.status() != QDataStream::Ok || path.isEmpty()) {
            return {};
        }
        items.push_back({NativeFromBytes(path), size, isFolder});
    }
    return items;
}

void TFolderListBox::mousePressEvent(QMouseEvent* event) {
    // Cleared on every press so that a row from an earlier press is never reused. Only a left
    // press records a new one.
    FPressed = nullptr;
    // The back button goes up a level, which the page does.
    if (event->button() == Qt::BackButton) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        FPressPos = event->position().toPoint();
        FPressed = static_cast<TFolderListBoxItem*>(itemAt(FPressPos));
    }
    QListWidget::mousePressEvent(event);
}

void TFolderListBox::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts only while the left button is held on a real item that is not in the bin,
    // after a Manhattan move of at least the platform's drag distance; anything short of that is
    // normal selection.
    if (FPressed == nullptr || !(event->buttons() & Qt::LeftButton) || FPressed->InBin() ||
        !FPressed->IsItem() ||
        (event->position().toPoint() - FPressPos).manhattanLength() <
            QApplication::startDragDistance()) {
        QListWidget::mouseMoveEvent(event);
        return;
    }
    const auto items = DragItemsFrom(*FPressed);
    // Cleared before the blocking exec, so the release that ends the drag never counts as a click.
    // The two signals bracket the whole drag.
    FPressed = nullptr;
    emit ItemDragStarting();
    auto* drag = new QDrag(this);
    drag->setMimeData(MimeFor(items));
    drag->exec(Qt::CopyAction);
    emit ItemDragEnded();
}

void TFolderListBox::mouseReleaseEvent(QMouseEvent* event) {
    // The pressed row is taken and cleared before the base class updates the selection. A click
    // then needs a left release on the same row without Ctrl or Shift.
    auto* pressed = FPressed;
    FPressed = nullptr;
    QListWidget::mouseReleaseEvent(event);
    // Ctrl and Shift only choose items.
    if (pressed == nullptr || event->button() != Qt::LeftButton ||
        itemAt(event->position().toPoint()) != pressed ||
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        return;
    }
    // On a bin row, only the circle or the remove mark removes the row; the rest of that row does
    // nothing.
    if (pressed->InBin()) {
        const auto at = event->position().toPoint();
        if (CircleRect(pressed).contains(at) || RemoveRect(pressed).contains(at)) {
            emit RemoveClick(pressed);
        }
    } else {
        emit FolderItemClick(pressed);
    }
}

void TFolderListBox::keyPressEvent(QKeyEvent* event) {
    // Copy acts only on real items. Enter fires FolderItemClick on any current row, including
    // special rows. Delete sends the chosen rows, with the current row as the fallback.
    auto* current = static_cast<TFolderListBoxItem*>(currentItem());
    if (event->matches(QKeySequence::Copy)) {
        if (current != nullptr && current->IsItem()) {
            emit CopyPathRequest(current);
        }
        return;
    }
    if (IsUpKey(*event)) {
        // An ignored event travels on to the parent, which handles going up.
        event->ignore();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current != nullptr) {
            emit FolderItemClick(current);
        }
        return;
    case Qt::Key_Delete:
        if (const auto chosen = ChosenItems(); !chosen.isEmpty()) {
            emit DeleteKeyRequest(chosen);
        }
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

bool TFolderListBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Over a bin row's remove mark, this tooltip replaces the row's own. Passing the mark's
        // rect keeps the text up only while the cursor stays on the mark. An invalid index gives
        // row -1 and so nullptr.
        const auto at = static_cast<QHelpEvent*>(event)->pos();
        if (const auto* over = ItemAt(indexAt(at).row());
            over != nullptr && over->InBin() && RemoveRect(over).contains(at)) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Tr("Remove from bin"),
                               viewport(), RemoveRect(over));
            return true;
        }
    }
    return QListWidget::viewportEvent(event);
}

void TFolderListBox::contextMenuEvent(QContextMenuEvent* event) {
    // A mouse menu targets the row under the cursor. A keyboard menu targets the current row,
    // scrolled into view, with the menu at the row's center.
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (auto* target = static_cast<TFolderListBoxItem*>(itemAt(event->pos()));
            target != nullptr && target->IsItem()) {
            emit ItemMenuRequest(target, event->globalPos());
        }
        return;
    }
    if (auto* current = static_cast<TFolderListBoxItem*>(currentItem());
        current != nullptr && current->IsItem()) {
        scrollToItem(current);
        emit ItemMenuRequest(current, viewport()->mapToGlobal(visualItemRect(current).center()));
    }
}

void TFolderItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto rect = option.rect;
    // The 1.5 px inset keeps the antialiased rounded fill and the 1.5 px focus pen inside the row.
    // Selection takes precedence over hover for the fill color.
    const QRectF row = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(
            (option.state & QStyle::State_Selected) ? colors::kRaised : colors::kListHover));
        painter->drawRoundedRect(row, 4, 4);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(QColor::fromRgba(colors::kBlueFocus), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(row, 4, 4);
    }
    const auto color = index.data(kColorRole).value<QColor>();
    const QRect circle(rect.left() + kCircleLeft, rect.center().y() - kCircleSize / 2, kCircleSize,
                       kCircleSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawEllipse(circle);

    // The columns are laid out from the right. The size ends 8 px from the row's end, or 8 px left
    // of the remove mark on a checked row.
    int sizeRight = rect.right() - kTextGap;
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
        const auto mark = RemoveMarkRect(rect);
        const bool hovered = (option.state & QStyle::State_MouseOver) != 0;
        painter->setPen(QPen(QColor::fromRgba(hovered ? colors::kWhite : colors::kSizeText), 1.6,
                             Qt::SolidLine, Qt::RoundCap));
        const QRectF cross = QRectF(mark).adjusted(2.5, 2.5, -2.5, -2.5);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
        sizeRight = mark.left() - kTextGap;
    }
    const auto sizeText = index.data(kSizeTextRole).toString();
    const auto metrics = option.fontMetrics;
    const int sizeWidth = metrics.horizontalAdvance(sizeText);
    const int sizeLeft = sizeRight - sizeWidth;
    const auto shareText = index.data(kShareTextRole).toString();
    const int shareWidth = shareText.isEmpty() ? 0 : metrics.horizontalAdvance(shareText);
    // Shares line up on their right end, a fixed room left of the size column.
    const int shareLeft = std::min(sizeRight - kSizeColumn, sizeLeft) - kTextGap - shareWidth;
    const int textsLeft = shareWidth > 0 ? shareLeft : sizeLeft;
    const int nameLeft = circle.right() + kTextGap;
    // The name gets what is left between the circle and the first right-hand text, never below
    // zero, and is elided in the middle to fit.
    const int nameRoom = std::max(0, textsLeft - kTextGap - nameLeft);
    const auto name =
        metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, nameRoom);
    painter->setFont(option.font);
    // Folder names use the plain text color, and file names take their circle's color.
    painter->setPen(index.data(kIsFolderRole).toBool() ? QColor::fromRgba(colors::kText) : color);
    painter->drawText(QRect(nameLeft, rect.top(), nameRoom, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setPen(QColor::fromRgba(colors::kSizeText));
    painter->drawText(QRect(sizeLeft, rect.top(), sizeWidth + 2, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, sizeText);
    if (shareWidth > 0) {
        painter->setPen(QColor::fromRgba(colors::kDisabledText));
        painter->drawText(QRect(shareLeft, rect.top(), shareWidth + 2, rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, shareText);
    }
    painter->restore();
}

QSize TFolderItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Only the circle, the size text and a bin item's mark ask for room; the name takes what the
    // list has left.
    const bool inBin = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const auto share = index.data(kShareTextRole).toString();
    const int width =
        kCircleLeft + kCircleSize + kTextGap + kTextGap +
        std::max(kSizeColumn,
                 option.fontMetrics.horizontalAdvance(index.data(kSizeTextRole).toString())) +
        (share.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(share) + kTextGap) + kTextGap +
        (inBin ? kRemoveSize + kRemoveRight : 0);
    // The height is the fixed item height, which matches the list's uniform item sizes.
    return {width, TFolderListBoxItem::kItemHeight};
}

} // namespace korvane
