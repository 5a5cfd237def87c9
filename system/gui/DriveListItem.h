#pragma once

#include "scan/ScanItem.h"
#include "system/DrivesPageRules.h"

#include <QColor>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;

namespace korvane {

// The health badge: a rounded box in the status colours with the status text.
class TStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBadge(QWidget* parent);
    void SetBadge(const QString& text, QColor fill, QColor stroke);
    QString Text() const { return FText; }
    QColor Fill() const { return FFill; }
    QColor Stroke() const { return FStroke; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    QColor FFill;
    QColor FStroke;
};

// The bar under an entry: the used space of a drive, or the bouncing segment of a running scan.
// The filled part is computed from the bar's width whenever it is drawn.
class TProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent);
    void ShowUsedSpace(std::int64_t totalSpace, std::int64_t freeSpace);
    void ShowScanProgress(int index);
    // The filled part at the present width, in pixels from the left end: [first, last).
    std::pair<int, int> FilledRange() const;
    QColor From() const { return FFrom; }
    QColor To() const { return FTo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool FScanning = false;
    int FIndex = 0;
    std::int64_t FTotal = 0;
    std::int64_t FFree = 0;
    QColor FFrom;
    QColor FTo;
};

// One entry of the drives page: icon, caption, health badge, detail line, bar, and the
// Scan/View, pop-up and Cancel buttons. It owns the entry's TScanItemInfo; the page changes the
// record and calls ApplyItemStyle to show it.
class TDriveListItem : public QWidget {
    Q_OBJECT
public:
    TDriveListItem(TScanItemInfo info, QString caption, QString folderDetail, QWidget* parent);

    TScanItemInfo& Info() { return FInfo; }
    const TScanItemInfo& Info() const { return FInfo; }
    bool IsDriveItem() const { return FInfo.DriveInfo != nullptr; }

    void ApplyItemStyle();
    // The running-scan animation and the live counters of the scanner.
    void DrawScanProgress();
    // The animation back at its start, and one step on, drawn.
    void ResetScanAnimation();
    void StepScanAnimation();

    // The time a finished scan took, shown in the detail line until the next scan starts.
    void ScanStarted();
    void ScanFinished();

    QPushButton* ScanButton() const { return scanbtn; }
    QPushButton* PopupButton() const { return popbtn; }
    QPushButton* CancelButton() const { return cancelbtn; }
    TStatusBadge* Badge() const { return smart; }
    TProgressBar* Bar() const { return progressfg; }
    QLabel* BarText() const { return progresstext; }
    QLabel* Detail() const { return detail; }
    QLabel* Caption() const { return text; }

signals:
    void ScanOrViewClick(TDriveListItem* item);
    void CancelClick(TDriveListItem* item);
    void PopupClick(TDriveListItem* item, QPoint globalPosition);

private:
    void ApplyButtonColors(const TButtonColors& colors);

    TScanItemInfo FInfo;
    QString FCaption;
    QString FFolderDetail;
    std::chrono::steady_clock::time_point FStarted;
    std::optional<std::chrono::milliseconds> FElapsed;
    std::int32_t FProgressIndex = 0;
    std::int32_t FProgressDirection = 1;

    QLabel* icon = nullptr;
    QLabel* text = nullptr;
    TStatusBadge* smart = nullptr;
    QLabel* detail = nullptr;
    QWidget* progress = nullptr;
    TProgressBar* progressfg = nullptr;
    QLabel* progresstext = nullptr;
    QWidget* button = nullptr;
    QWidget* scan = nullptr;
    QPushButton* scanbtn = nullptr;
    QPushButton* popbtn = nullptr;
    QWidget* cancel = nullptr;
    QPushButton* cancelbtn = nullptr;
};

} // namespace korvane
