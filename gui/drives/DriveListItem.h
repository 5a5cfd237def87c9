#pragma once

#include "app/ScanSummaries.h"
#include "scan/ScanEntry.h"
#include "system/DrivesPageRules.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <filesystem>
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
    void ShowUsedSpace(std::int64_t usedSpace, std::int64_t freeSpace);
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
    std::int64_t FUsed = 0;
    std::int64_t FFree = 0;
    QColor FFrom;
    QColor FTo;
};

// One entry of the drives page: icon, caption, health badge, detail line, bar, and the
// Scan/View, pop-up and Cancel buttons. It renders an entry of the scan service, which outlives
// the row; the page re-renders it when the service reports a change and ticks its animation.
class TDriveListItem : public QWidget {
    Q_OBJECT
public:
    TDriveListItem(const TScanEntry& entry, QString caption, QString folderDetail, QWidget* parent);

    const TScanEntry& Entry() const { return FEntry; }
    const TScanSession& Session() const { return FEntry.Session(); }
    const std::filesystem::path& Path() const { return FEntry.Path(); }
    bool IsDriveItem() const { return FEntry.IsDrive(); }

    // A finished scan counted otherwise than new scans count now: it says so and its button
    // offers a rescan instead of the view.
    void SetOutOfDate(bool outOfDate);
    bool OutOfDate() const { return FOutOfDate; }
    // Moves the running-scan animation one step.
    void Tick();

    // Shows the entry as it stands now.
    void ApplyItemStyle();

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
    // "Scanning...  1 234 files, 5.6 MB"
    static QString CounterText(std::int64_t files, std::int64_t bytes);
    // The running-scan animation and the live counters of the scan.
    void DrawScanProgress();

    const TScanEntry& FEntry;
    QString FCaption;
    QString FFolderDetail;
    bool FOutOfDate = false;
    // The animation starts over with each new scan.
    bool FShownScanning = false;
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
