/*
 * Builds and runs the drives page: a system-information header, one list row per entry of a
 * TScanService, a bottom button bar, a settings callout with a file-size slider and a size-on-disk
 * check box, and a pop-up menu for a row. User actions go to the service (Scan, Cancel,
 * AddFolders, RemoveFolder, OpenSavedScan), and each is followed by ShowEntries, which re-reads
 * every row's out-of-date flag and enables the callout's controls only while no scan runs. A 25 ms
 * timer is the only place worker output comes in: it takes the system summary once, polls the
 * service, ticks every row's animation and forwards a result to show through the message manager.
 * FPopupItem is shared state: the pop-up button sets it, the menu actions read it, and removal
 * clears it.
 */
#include "gui/drives/DrivesFrame.h"

#include "app/AppMessages.h"
#include "app/AppScanSettings.h"
#include "app/AppSettings.h"
#include "base/TextEncoding.h"
#include "common/CommonUtils.h"
#include "gui/base/AppDialog.h"
#include "gui/base/AppStyle.h"
#include "gui/base/ControlUtils.h"
#include "gui/base/GuiMessages.h"
#include "gui/base/PathText.h"
#include "gui/base/TranslationSupport.h"
#include "gui/drives/DriveListItem.h"
#include "gui/drives/FolderChooser.h"
#include "platform/ComputerName.h"
#include "platform/LocalClock.h"
#include "platform/PathForms.h"
#include "scan/FileSizeLimit.h"
#include "system/DriveList.h"
#include "system/DrivesPageRules.h"
#include "system/SysInfoSummary.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QOperatingSystemVersion>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Period of the poll-and-animate timer in milliseconds, so rows tick about 40 times a second.
constexpr int kProgressInterval = 25;
// Height in pixels given to each list row through its size hint.
constexpr int kItemHeight = 64;
// The settings callout's width in English; a language with longer texts widens it.
constexpr int kSettingsCalloutWidth = 300;

// Height is fixed here; UpdateTranslation later fixes the width from the translated text.
QPushButton* BottomButton(const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFont(AppFont(TFontFace::ffInterface, 14));
    button->setFixedHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    SetKvxButtonStyle(button);
    return button;
}

} // namespace

// Uses the machine's drive list, remembers folders in the application settings and reads the
// system summary.
TfrDrivesFrame::TfrDrivesFrame(QWidget* owner)
    : TfrDrivesFrame(TOptions{GetDriveList(), true, true}, owner) {}

// The choosers are callables so that ScanFolder and OpenSavedScan can check them for emptiness;
// FService is given *FScanSettings, so FScanSettings must be declared before FService for it to be
// constructed first.
TfrDrivesFrame::TfrDrivesFrame(TOptions options, QWidget* owner)
    : QWidget(owner), FFolderChooser([this](const QString& title, QStringList& folders) {
          return SelectFolders(this, title, QString(), folders, true);
      }),
      FSavedScanChooser([this](const QString& title, QString& file) {
          // Offers JSON and gzip files first; a cancelled dialog gives an empty name and so a
          // false return.
          file =
              QFileDialog::getOpenFileName(this, title, QString(),
                                           Tr("Saved scans") + QStringLiteral(" (*.json *.gz);;") +
                                               Tr("All files") + QStringLiteral(" (*)"));
          return !file.isEmpty();
      }),
      FElevation{platform::ElevationSpeedsUpScanOf, platform::RestartElevated,
                 [] { QCoreApplication::quit(); }},
      FScanSettings(options.RememberFolders ? std::unique_ptr<IScanSettings>(
                                                  std::make_unique<TAppScanSettings>(AppSettings()))
                                            : std::make_unique<TScanSettingsInMemory>()),
      FService(std::make_unique<TScanService>(options.Drives, *FScanSettings)) {
    setObjectName(QStringLiteral("frDrives"));
    setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(this, TStyleSheet::ssDrivesPage);
    setMinimumSize(FitToScreen(QSize(790, 520)));

    ltSystemInfo = new QWidget(this);
    ltSystemInfo->setObjectName(QStringLiteral("ltSystemInfo"));
    ltSystemInfo->setFixedHeight(96);
    ltSysInfoContent = new QWidget(ltSystemInfo);
    ltSysInfoContent->setObjectName(QStringLiteral("ltSysInfoContent"));
    imgDesktop = new QLabel(ltSysInfoContent);
    imgLaptop = new QLabel(ltSysInfoContent);
    // Both pictures are loaded here; ShowSystemSummary decides which one shows.
    for (auto [picture, name] :
         {std::pair{imgDesktop, "Desktop"}, std::pair{imgLaptop, "Laptop"}}) {
        picture->setFixedSize(64, 64);
        QPixmap bitmap(64, 64);
        bitmap.fill(Qt::transparent);
        LoadBitmapFromResource(bitmap, name, QSize(64, 64));
        picture->setPixmap(bitmap);
    }
    ltInfo = new QWidget(ltSysInfoContent);
    ltInfo->setObjectName(QStringLiteral("ltInfo"));
    txtTitle = new QLabel(ltInfo);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    txtTitle->setFont(AppFont(TFontFace::ffInterface, 15));
    SetTextColor(txtTitle, colors::kWhite, true);
    txtSummary = new QLabel(ltInfo);
    txtSummary->setObjectName(QStringLiteral("txtSummary"));
    txtSummary->setFont(AppFont(TFontFace::ffInterface, 12));
    SetTextColor(txtSummary, colors::kGreyText);
    auto* infoLayout = new QVBoxLayout(ltInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->setSpacing(2);
    infoLayout->addWidget(txtTitle);
    infoLayout->addWidget(txtSummary);
    auto* contentLayout = new QHBoxLayout(ltSysInfoContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    contentLayout->addWidget(imgDesktop);
    contentLayout->addWidget(imgLaptop);
    contentLayout->addWidget(ltInfo, 1);
    auto* systemLayout = new QHBoxLayout(ltSystemInfo);
    systemLayout->setContentsMargins(20, 10, 20, 6);
    systemLayout->addStretch(1);
    systemLayout->addWidget(ltSysInfoContent);
    systemLayout->addStretch(1);
    // Hidden until a valid system summary arrives.
    ltSysInfoContent->hide();

    DriveList = new QListWidget(this);
    DriveList->setObjectName(QStringLiteral("DriveList"));
    // Rows can be neither selected nor focused, so the keyboard works only through the buttons
    // inside each row.
    DriveList->setSelectionMode(QAbstractItemView::NoSelection);
    DriveList->setFocusPolicy(Qt::NoFocus);
    DriveList->setSpacing(2);
    DriveList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    DriveList->viewport()->setAutoFillBackground(false);

    auto* ltBottom = new QWidget(this);
    ltBottom->setObjectName(QStringLiteral("ltBottom"));
    btnScanFolder = BottomButton("btnScanFolder", ltBottom);
    btnOpenSavedScan = BottomButton("btnOpenSavedScan", ltBottom);
    btnManageFolders = BottomButton("btnManageFolders", ltBottom);
    btnStorageSense = BottomButton("btnStorageSense", ltBottom);
    btnSuperFetch = BottomButton("btnSuperFetch", ltBottom);
    btnSettings = new QPushButton(ltBottom);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    btnSettings->setFlat(true);
    btnSettings->setCursor(Qt::PointingHandCursor);
    btnSettings->setFixedSize(36, 36);
    btnSettings->setIconSize(QSize(28, 28));
    SetStyleSheet(btnSettings, TStyleSheet::ssSettingsGear);
    QPixmap gear(28, 28);
    gear.fill(Qt::transparent);
    LoadBitmapFromResource(gear, "Settings", QSize(28, 28));
    btnSettings->setIcon(QIcon(gear));
    // The gear rests at 0.7 opacity; GearOpacity and the hover animation change it later.
    auto* gearOpacity = new QGraphicsOpacityEffect(btnSettings);
    gearOpacity->setOpacity(0.7);
    btnSettings->setGraphicsEffect(gearOpacity);
    // Lets eventFilter see the gear's Enter and Leave events for the hover animation.
    btnSettings->installEventFilter(this);
    auto* bottomLayout = new QHBoxLayout(ltBottom);
    bottomLayout->setContentsMargins(20, 6, 20, 10);
    bottomLayout->setSpacing(10);
    for (auto* control :
         {btnScanFolder, btnOpenSavedScan, btnManageFolders, btnStorageSense, btnSuperFetch}) {
        bottomLayout->addWidget(control);
    }
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(btnSettings);

    // Storage Sense and SuperFetch exist only where the system has the features behind them;
    // standard folders everywhere (the XDG user directories outside Windows).
    const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    // Storage Sense needs Windows 10 or later; SuperFetch shows on any Windows.
    btnStorageSense->setVisible(windows && QOperatingSystemVersion::current() >=
                                               QOperatingSystemVersion::Windows10);
    btnSuperFetch->setVisible(windows);

    FSettingsCallout = new QWidget(this);
    FSettingsCallout->setObjectName(QStringLiteral("SettingsCallout"));
    FSettingsCallout->setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(FSettingsCallout, TStyleSheet::ssSettingsCallout);
    ltFileSize = new QWidget(FSettingsCallout);
    ltFileSize->setObjectName(QStringLiteral("ltFileSize"));
    tbFileSize = new QSlider(Qt::Horizontal, ltFileSize);
    tbFileSize->setObjectName(QStringLiteral("tbFileSize"));
    // One slider position per limit step, from 0 to kFileSizeLimitSteps - 1.
    tbFileSize->setRange(0, kFileSizeLimitSteps - 1);
    tbFileSize->setSingleStep(1);
    tbFileSize->setPageStep(1);
    tbFileSize->setTickPosition(QSlider::TicksBelow);
    txtFileSize = new QLabel(ltFileSize);
    txtFileSize->setObjectName(QStringLiteral("txtFileSize"));
    // Rich text because tbFileSizeChange sets HTML from FileSizeLimitHtml.
    txtFileSize->setTextFormat(Qt::RichText);
    txtFileSize->setFont(AppFont(TFontFace::ffInterface, 13));
    auto* fileSizeLayout = new QVBoxLayout(ltFileSize);
    fileSizeLayout->setContentsMargins(0, 0, 0, 0);
    fileSizeLayout->addWidget(txtFileSize);
    fileSizeLayout->addWidget(tbFileSize);
    cbSizeOnDisk = new QCheckBox(ltFileSize);
    cbSizeOnDisk->setObjectName(QStringLiteral("cbSizeOnDisk"));
    cbSizeOnDisk->setFont(AppFont(TFontFace::ffInterface, 13));
    fileSizeLayout->addWidget(cbSizeOnDisk);
    auto* calloutLayout = new QVBoxLayout(FSettingsCallout);
    calloutLayout->setContentsMargins(12, 10, 12, 10);
    calloutLayout->addWidget(ltFileSize);
    // The width here is only the starting value; UpdateTranslation widens it to fit the longest
    // label.
    FSettingsCallout->setFixedSize(kSettingsCalloutWidth, 104);
    FSettingsCallout->hide();
    // Escape closes the callout wherever the keyboard is on the window; the shortcut lives only
    // while the callout shows.
    auto* closeSettings = new QShortcut(QKeySequence(Qt::Key_Escape), FSettingsCallout);
    // Escape runs the same toggle as the gear; as the shortcut only acts while the callout shows,
    // that toggle always hides it.
    connect(closeSettings, &QShortcut::activated, this, &TfrDrivesFrame::btnSettingsClick);

    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(ltSystemInfo);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(14, 0, 14, 0);
    listRow->addWidget(DriveList);
    pageLayout->addLayout(listRow, 1);
    pageLayout->addWidget(ltBottom);

    FDrivePopupMenu = new QMenu(this);
    FDrivePopupMenu->setObjectName(QStringLiteral("DrivePopupMenu"));
    // Texts stay empty until DrivePopupMenuPopup sets them each time the menu opens.
    miRescan = FDrivePopupMenu->addAction(QString());
    miView = FDrivePopupMenu->addAction(QString());
    miRemove = FDrivePopupMenu->addAction(QString());
    FDrivePopupMenu->addSeparator();
    miOpen = FDrivePopupMenu->addAction(QString());
    miInfo = FDrivePopupMenu->addAction(QString());
    FElevatedSeparator = FDrivePopupMenu->addSeparator();
    miRestartElevated = FDrivePopupMenu->addAction(QString());
    // Each action checks FPopupItem because miRemoveClick clears it.
    connect(miRescan, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr) {
            StartItemScan(FPopupItem);
        }
    });
    // A scan counted otherwise than the page counts now can still be looked at.
    connect(miView, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr && FPopupItem->Entry().Result()) {
            ShowResult(FPopupItem);
        }
    });
    connect(miRemove, &QAction::triggered, this, &TfrDrivesFrame::miRemoveClick);
    connect(miRestartElevated, &QAction::triggered, this, &TfrDrivesFrame::miRestartElevatedClick);
    connect(miOpen, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr) {
            TAppDialog::ShowItemInFileManager(FPopupItem->Path());
        }
    });
    connect(miInfo, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr) {
            TAppDialog::ShowItemInFileManager(FPopupItem->Path(), true);
        }
    });

    connect(btnScanFolder, &QPushButton::clicked, this, &TfrDrivesFrame::btnScanFolderClick);
    connect(btnOpenSavedScan, &QPushButton::clicked, this, &TfrDrivesFrame::btnOpenSavedScanClick);
    connect(btnSettings, &QPushButton::clicked, this, &TfrDrivesFrame::btnSettingsClick);
    connect(tbFileSize, &QSlider::valueChanged, this, &TfrDrivesFrame::tbFileSizeChange);
    const auto sendStep = [](TCurrentStep step) {
        DefaultMessageManager().Send<TChangeStepMessage>(nullptr, step);
    };
    connect(btnManageFolders, &QPushButton::clicked, this,
            [sendStep] { sendStep(TCurrentStep::csDefaultFolders); });
    connect(btnStorageSense, &QPushButton::clicked, this,
            [sendStep] { sendStep(TCurrentStep::csStorageSense); });
    connect(btnSuperFetch, &QPushButton::clicked, this,
            [sendStep] { sendStep(TCurrentStep::csSuperFetch); });

    // One row per entry the service holds now, in the service's order.
    for (const auto& entry : FService->Entries()) {
        AddRow(*entry);
    }
    // Pushes the slider's present position to the service and writes the label.
    tbFileSizeChange();
    // Set before the toggled handler is connected, so this first setChecked does not call
    // SetMeasure.
    cbSizeOnDisk->setChecked(FService->Measure() == platform::TSizeMeasure::Allocated);
    // Switching the measure changes what scans count, so each row's out-of-date flag is read
    // again.
    connect(cbSizeOnDisk, &QCheckBox::toggled, this, [this](bool checked) {
        FService->SetMeasure(checked ? platform::TSizeMeasure::Allocated
                                     : platform::TSizeMeasure::Length);
        UpdateCounting();
    });

    if (options.ReadSystemSummary) {
        // The summary is read by a worker; ProgressTimerTimer collects it with Take.
        FSysInfo.emplace([] { return ReadSysInfo().Info; });
    }

    ProgressTimer = new QTimer(this);
    ProgressTimer->setInterval(kProgressInterval);
    connect(ProgressTimer, &QTimer::timeout, this, &TfrDrivesFrame::ProgressTimerTimer);
    // The timer runs for the whole life of the page.
    ProgressTimer->start();
    // Sets every text, fixes the button widths and sizes the callout; it needs all controls above
    // to exist.
    UpdateTranslation();
}

// Back on the page, typically after a deletion on the results page, the drives' figures are read
// again. Off the interface thread: a share may take seconds to answer.
// Given the keys as a whole, as when it is shown, the page hands them to its first entry's Scan.
void TfrDrivesFrame::focusInEvent(QFocusEvent* event) {
    // Keeps the event's reason when passing focus on, so a Tab into the page behaves like a Tab
    // onto the button.
    QWidget::focusInEvent(event);
    // With no rows the focus goes to Scan Folder.
    if (ItemCount() > 0) {
        Item(0)->ScanButton()->setFocus(event->reason());
    } else {
        btnScanFolder->setFocus(event->reason());
    }
}

void TfrDrivesFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shows the system raises on its own, such as a restored window, leave the figures as they
    // are.
    if (event->spontaneous()) {
        return;
    }
    // The first show skips the refresh, as the service has just read the drives.
    if (FShownBefore) {
        FService->RefreshDriveSpace();
    }
    FShownBefore = true;
}

void TfrDrivesFrame::AddRow(const TScanEntry& entry) {
    // A folder's entry is titled with the folder's own name; the whole path is its detail line.
    const auto caption =
        entry.IsDrive() ? QString::fromStdString(entry.Drive()->Caption)
                        : QString::fromStdString(PathToUtf8(std::filesystem::path(
                              platform::path_forms::NativeLastComponent(entry.Path().native()))));
    // Drives get an empty detail line; folders get their full path.
    auto* item = new TDriveListItem(
        entry, caption, entry.IsDrive() ? QString() : TextFromPath(entry.Path()), DriveList);
    // Tab goes down the list in its order: each entry's Scan (or Cancel), then its menu button.
    if (DriveList->count() > 0) {
        QWidget::setTabOrder(Item(DriveList->count() - 1)->PopupButton(), item->ScanButton());
    }
    QWidget::setTabOrder(item->ScanButton(), item->CancelButton());
    QWidget::setTabOrder(item->CancelButton(), item->PopupButton());
    auto* row = new QListWidgetItem(DriveList);
    row->setFlags(Qt::ItemIsEnabled);
    // A width of 0 lets the list decide the row's width; only the height is fixed.
    row->setSizeHint(QSize(0, kItemHeight));
    DriveList->setItemWidget(row, item);
    connect(item, &TDriveListItem::ScanOrViewClick, this, &TfrDrivesFrame::ScanOrViewClick);
    connect(item, &TDriveListItem::CancelClick, this, &TfrDrivesFrame::CancelItemScan);
    connect(item, &TDriveListItem::PopupClick, this, &TfrDrivesFrame::PopupButtonClick);
    // Sets the flag at once rather than waiting for the next change the service reports.
    item->SetOutOfDate(FService->OutOfDate(entry));
}

int TfrDrivesFrame::ItemCount() const {
    return DriveList->count();
}

TDriveListItem* TfrDrivesFrame::Item(int row) const {
    // Gives nullptr for a row whose widget is not a TDriveListItem; Items skips such rows.
    return qobject_cast<TDriveListItem*>(DriveList->itemWidget(DriveList->item(row)));
}

std::vector<TDriveListItem*> TfrDrivesFrame::Items() const {
    std::vector<TDriveListItem*> items;
    for (int row = 0; row < DriveList->count(); ++row) {
        if (auto* item = Item(row)) {
            items.push_back(item);
        }
    }
    return items;
}

bool TfrDrivesFrame::ShowsLaptop() const {
    // Uses isHidden, so the answer does not depend on whether the page itself is shown.
    return !imgLaptop->isHidden();
}

void TfrDrivesFrame::btnScanFolderClick() {
    QStringList folders;
    // No chooser, or a cancelled choice, leaves the list as it was.
    if (!FFolderChooser || !FFolderChooser(Tr("Select one or more folders"), folders)) {
        return;
    }
    std::vector<std::filesystem::path> paths;
    for (const auto& folder : folders) {
        paths.push_back(PathFromText(folder));
    }
    // The outcome lists ids of the folders added and, for each refusal, the folder and the link in
    // its path.
    const auto outcome = FService->AddFolders(paths);
    std::string refusals;
    for (const auto& refusal : outcome.Refused) {
        // Refusals are separated by a blank line; each gives the folder, then the message with %s
        // replaced by the link.
        refusals += (refusals.empty() ? "" : "\n\n") + TextFromPath(refusal.Folder).toStdString() +
                    "\n" +
                    Tr("%s is a symbolic link, and a scan never follows links: add the folder it "
                       "leads to instead.")
                        .replace(QStringLiteral("%s"), TextFromPath(refusal.Link))
                        .toStdString();
    }
    // Only added folders get rows; refused ones get none.
    for (const auto id : outcome.Added) {
        AddRow(*FService->Find(id));
    }
    if (!refusals.empty()) {
        TAppDialogCheckState check = TAppDialogCheckState::dcsHidden;
        // The refusals are reported after the accepted folders already have their rows.
        TAppDialog::ShowDialogEx(mtError, "This folder cannot be added", refusals, {"OK"}, 1, {},
                                 check, false);
    }
    if (!outcome.Added.empty()) {
        // New entries go to the end of the list, which may lie below its visible part.
        DriveList->scrollToItem(DriveList->item(DriveList->count() - 1));
    }
}

// A saved scan goes straight to the results page, counted with the limit set here; it takes no
// entry in the list, which holds this machine's drives and folders.
void TfrDrivesFrame::btnOpenSavedScanClick() {
    QString file;
    if (!FSavedScanChooser || !FSavedScanChooser(Tr("Open a saved scan"), file)) {
        return;
    }
    // The file is read on the interface thread, so the wait cursor shows while it loads and is
    // restored before any dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto opening = FService->OpenSavedScan(PathFromText(file));
    QApplication::restoreOverrideCursor();
    if (!opening.Result) {
        TAppDialogCheckState check = TAppDialogCheckState::dcsHidden;
        TAppDialog::ShowDialogEx(mtError, "This file cannot be opened as a saved scan",
                                 file.toStdString() + "\n" + opening.Failure, {"OK"}, 1, {}, check,
                                 false);
        return;
    }
    // The result is moved into the message; the page keeps no copy.
    DefaultMessageManager().Send<TShowResultsMessage>(this,
                                                      TResultToShow{std::move(opening.Result)});
}

void TfrDrivesFrame::ScanOrViewClick(TDriveListItem* item) {
    // The main button views only a result counted as new scans count now; with no result, or an
    // out-of-date one, it scans.
    if (item->Entry().Result() && !item->OutOfDate()) {
        ShowResult(item);
        return;
    }
    StartItemScan(item);
}

void TfrDrivesFrame::ShowResult(const TDriveListItem* item) {
    // The out-of-date flag travels with the result, so the results page can tell the user.
    DefaultMessageManager().Send<TShowResultsMessage>(
        this, TResultToShow{item->Entry().Result(), item->OutOfDate()});
}

void TfrDrivesFrame::StartItemScan(TDriveListItem* item) {
    // ShowEntries follows each service call, so the flags and the callout's state match the new
    // scan state.
    FService->Scan(item->Entry().Id());
    ShowEntries();
}

void TfrDrivesFrame::CancelItemScan(TDriveListItem* item) {
    FService->Cancel(item->Entry().Id());
    ShowEntries();
}

// Works from an entry id rather than a row and calls Rescan instead of Scan.
void TfrDrivesFrame::ScanItem(TScanEntryId entry) {
    FService->Rescan(entry);
    ShowEntries();
}

// The one place workers hand over to this thread: the system summary and the service are polled
// here, and what ended is shown; the rows animate in between.
void TfrDrivesFrame::ProgressTimerTimer() {
    // Once Take yields a value the holder is reset, so later ticks skip the summary entirely.
    if (auto info = FSysInfo ? FSysInfo->Take() : std::nullopt) {
        FSysInfo.reset();
        ShowSystemSummary(*info);
    }
    const auto poll = FService->Poll();
    // Rows are only re-read when the poll reports a change; ticking below happens on every timer
    // round.
    if (poll.Changed) {
        ShowEntries();
    }
    for (auto* item : Items()) {
        item->Tick();
    }
    // Sent after the rows are brought up to date.
    if (poll.Show) {
        DefaultMessageManager().Send<TShowResultsMessage>(this, TResultToShow{poll.Show});
    }
}

void TfrDrivesFrame::ShowEntries() {
    for (auto* item : Items()) {
        item->SetOutOfDate(FService->OutOfDate(item->Entry()));
    }
    // The slider and the check box stay disabled while the service reports a scan running.
    ltFileSize->setEnabled(!FService->Scanning());
}

void TfrDrivesFrame::UpdateCounting() {
    for (auto* item : Items()) {
        item->SetOutOfDate(FService->OutOfDate(item->Entry()));
    }
}

void TfrDrivesFrame::tbFileSizeChange() {
    const int step = tbFileSize->value();
    // A step outside the slider's range gives a limit of 0.
    FService->SetFileSizeLimit(step >= 0 && step < kFileSizeLimitSteps ? FileSizeLimitOfStep(step)
                                                                       : 0);
    // A new limit changes what scans count, so the out-of-date flags are read again.
    UpdateCounting();
    txtFileSize->setText(FileSizeLimitHtml(Tr("Min file size limit:"), FileSizeLimitColor(step),
                                           Tr(FileSizeLimitLabelOfStep(step))));
}

void TfrDrivesFrame::btnSettingsClick() {
    // If the callout holds the focus and is about to hide, the focus moves to the gear first so it
    // does not stay on a hidden control.
    if (FSettingsCallout->isVisible() &&
        FSettingsCallout->isAncestorOf(QApplication::focusWidget())) {
        btnSettings->setFocus();
    }
    FSettingsCallout->setVisible(!FSettingsCallout->isVisible());
    if (FSettingsCallout->isVisible()) {
        // The callout is outside every layout, so it is placed by hand and raised above the list
        // it overlaps.
        PlaceCallout();
        FSettingsCallout->raise();
    }
    // The resting opacity follows the callout: 1.0 while open, 0.7 while closed.
    if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(btnSettings->graphicsEffect())) {
        opacity->setOpacity(GearOpacity());
    }
}

double TfrDrivesFrame::GearOpacity() const {
    return FSettingsCallout->isVisible() ? 1.0 : 0.7;
}

// The gear brightens to full opacity in 0.2 s while the mouse is over it, from its resting value.
bool TfrDrivesFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(btnSettings->graphicsEffect());
    if (watched == btnSettings && opacity != nullptr &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        // Each Enter or Leave starts a new animation owned by the effect and deleted when it
        // stops.
        auto* animation = new QPropertyAnimation(opacity, "opacity", opacity);
        animation->setDuration(200);
        animation->setStartValue(GearOpacity());
        // Enter animates to full opacity; on Leave the start and end are both the resting value,
        // so the gear returns to it at once.
        animation->setEndValue(event->type() == QEvent::Enter ? 1.0 : GearOpacity());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // The event still goes on to the gear, so hover styling and clicks work as usual.
    return QWidget::eventFilter(watched, event);
}

void TfrDrivesFrame::PlaceCallout() {
    // Right edges aligned and 4 px above the gear: with the gear's right edge at x 776 and a 300
    // px callout, its left edge is at 476.
    const auto gear = btnSettings->mapTo(this, QPoint(btnSettings->width(), 0));
    FSettingsCallout->move(gear.x() - FSettingsCallout->width(),
                           gear.y() - FSettingsCallout->height() - 4);
}

void TfrDrivesFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FSettingsCallout->isVisible()) {
        PlaceCallout();
    }
    // Rows are styled again for the new width.
    for (auto* item : Items()) {
        item->ApplyItemStyle();
    }
}

void TfrDrivesFrame::PopupButtonClick(TDriveListItem* item, QPoint position) {
    // Remembered for the menu actions, which run after the non-blocking popup returns.
    FPopupItem = item;
    DrivePopupMenuPopup();
    FDrivePopupMenu->popup(position);
}

void TfrDrivesFrame::DrivePopupMenuPopup() {
    miRescan->setText(Tr("Rescan"));
    miView->setText(Tr("View"));
    miRemove->setText(Tr("Remove from list"));
    miOpen->setText(Tr("Open ..."));
    miInfo->setText(Tr("Get info ..."));
    miRestartElevated->setText(Tr("Restart as administrator for fast scans"));
    // Restarting is offered only for an item whose path the elevation check accepts, and only when
    // that check exists.
    const bool offered = FPopupItem != nullptr && FElevation.SpeedsUpScanOf &&
                         FElevation.SpeedsUpScanOf(FPopupItem->Path());
    FElevatedSeparator->setVisible(offered);
    miRestartElevated->setVisible(offered);
    // With no item only texts and the restart entry change; the enabled states keep their last
    // values.
    if (FPopupItem == nullptr) {
        return;
    }
    // Rescan and View need a finished result; only folders, never drives, can be removed.
    miRescan->setEnabled(FPopupItem->Entry().Result() != nullptr);
    miView->setEnabled(FPopupItem->Entry().Result() != nullptr);
    miRemove->setEnabled(!FPopupItem->IsDriveItem());
}

// The row goes before the entry it renders; the result of a finished scan lives on while the
// results page still shows it.
void TfrDrivesFrame::miRemoveClick() {
    // Cleared first, so no later menu action can reach the row being deleted.
    auto* item = FPopupItem;
    FPopupItem = nullptr;
    if (item == nullptr || item->IsDriveItem()) {
        return;
    }
    const auto id = item->Entry().Id();
    // Finds the row by its widget pointer; at most one row matches.
    for (int row = 0; row < DriveList->count(); ++row) {
        if (Item(row) == item) {
            DriveList->removeItemWidget(DriveList->item(row));
            delete DriveList->takeItem(row);
            break;
        }
    }
    // The entry is removed from the service only after its row is gone.
    FService->RemoveFolder(id);
    ShowEntries();
}

// A declined prompt leaves everything as it was; the elevated program, once it runs, takes over
// from this one.
void TfrDrivesFrame::miRestartElevatedClick() {
    // A missing restart function counts as a failure.
    switch (FElevation.Restart ? FElevation.Restart() : platform::TElevatedStart::Failed) {
    case platform::TElevatedStart::Started:
        // The running program quits so that the elevated one takes over.
        FElevation.EndProgram();
        break;
    case platform::TElevatedStart::Declined:
        break;
    case platform::TElevatedStart::Failed:
        TAppDialog::ShowMsgDialog(mtError, "The program could not be restarted as administrator.",
                                  {"OK"}, 1, false);
        break;
    }
}

void TfrDrivesFrame::ShowSystemSummary(const TSmBiosInfo& info) {
    // The content shows only for valid information, with the laptop or the desktop picture, never
    // both.
    ltSysInfoContent->setVisible(info.Valid);
    imgLaptop->setVisible(info.IsLaptop);
    imgDesktop->setVisible(!info.IsLaptop);
    const auto summary = BuildSysInfoSummary(info, platform::GetComputerNameText(),
                                             GetOSVersionText(), Tr("expandable to").toStdString());
    txtTitle->setText(QString::fromStdString(summary.Title)
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtSummary->setText(QString::fromStdString(summary.SummaryText())
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QFontMetrics metrics(txtSummary->font());
    int widest = 0;
    for (const auto* line : {&summary.OsLine, &summary.Processor, &summary.MemoryLine}) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(*line)));
    }
    // Image width, widest line, the 12 px layout spacing and 4 px slack: a 64 px image and a 300
    // px line give 380 px.
    ltSysInfoContent->setFixedWidth(imgDesktop->width() + widest + 12 + 4);
}

void TfrDrivesFrame::UpdateTranslation() {
    btnScanFolder->setText(Tr("Scan Folder"));
    btnOpenSavedScan->setText(Tr("Open a saved scan..."));
    btnManageFolders->setText(Tr("Manage Default Folders"));
    btnStorageSense->setText(Tr("Storage Sense"));
    btnSuperFetch->setText(Tr("SuperFetch"));
    for (auto* control :
         {btnScanFolder, btnOpenSavedScan, btnManageFolders, btnStorageSense, btnSuperFetch}) {
        // Each button is as wide as its translated text plus 20 px.
        control->setFixedWidth(QFontMetrics(control->font()).horizontalAdvance(control->text()) +
                               20);
    }
    for (auto* item : Items()) {
        item->ApplyItemStyle();
    }
    cbSizeOnDisk->setText(Tr("Size on disk"));
    cbSizeOnDisk->setToolTip(Tr("Count what files occupy on the disk, each hard-linked file once, "
                                "instead of their length"));
    tbFileSizeChange();
    // The callout is as wide as its longest text in this language, whatever step the slider is
    // on, so that no label is cut and the callout keeps its width while the slider moves.
    const QFontMetrics metrics(txtFileSize->font());
    // Starts from the check box's width, so it is never cut either.
    int widest = cbSizeOnDisk->sizeHint().width();
    for (int step = 0; step < kFileSizeLimitSteps; ++step) {
        widest = std::max(widest,
                          metrics.horizontalAdvance(Tr("Min file size limit:") + QLatin1Char(' ') +
                                                    Tr(FileSizeLimitLabelOfStep(step))));
    }
    const auto margins = FSettingsCallout->layout()->contentsMargins();
    // Never narrower than the English width: a widest label of 320 px with 12 px margins each side
    // gives 346 px.
    FSettingsCallout->setFixedWidth(
        std::max(kSettingsCalloutWidth, widest + margins.left() + margins.right() + 2));
    // A wider callout must be placed again to stay right-aligned with the gear.
    if (FSettingsCallout->isVisible()) {
        PlaceCallout();
    }
}

} // namespace korvane
