#include "gui/drives/DrivesFrame.h"

#include "app/AppMessages.h"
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
#include "scan/SavedScan.h"
#include "scan/ScanSession.h"
#include "system/DriveList.h"
#include "system/DrivesPageRules.h"
#include "system/FolderChoice.h"
#include "system/SysInfoSummary.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QOperatingSystemVersion>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace korvane {

namespace {

constexpr int kProgressInterval = 25;
constexpr int kItemHeight = 64;
// The settings callout's width in English; a language with longer texts widens it.
constexpr int kSettingsCalloutWidth = 300;

// Folder keys as the list compares them: without a trailing delimiter, letter case compared as
// the system's file systems compare it.
constexpr Qt::CaseSensitivity kListKeyCase =
    platform::path_forms::kNativeNamesIgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;

QString ListKey(QString path) {
    while (path.size() > 1 &&
           (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))) {
        path.chop(1);
    }
    return path;
}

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

TfrDrivesFrame::TfrDrivesFrame(QWidget* owner)
    : TfrDrivesFrame(TOptions{GetDriveList(), true, true}, owner) {}

TfrDrivesFrame::TfrDrivesFrame(TOptions options, QWidget* owner)
    : QWidget(owner), FFolderChooser([this](const QString& title, QStringList& folders) {
          return SelectFolders(this, title, QString(), folders, true);
      }),
      FSavedScanChooser([this](const QString& title, QString& file) {
          file =
              QFileDialog::getOpenFileName(this, title, QString(),
                                           Tr("Saved scans") + QStringLiteral(" (*.json *.gz);;") +
                                               Tr("All files") + QStringLiteral(" (*)"));
          return !file.isEmpty();
      }),
      FRememberFolders(options.RememberFolders) {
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
    ltSysInfoContent->hide();

    DriveList = new QListWidget(this);
    DriveList->setObjectName(QStringLiteral("DriveList"));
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
    auto* gearOpacity = new QGraphicsOpacityEffect(btnSettings);
    gearOpacity->setOpacity(0.7);
    btnSettings->setGraphicsEffect(gearOpacity);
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
    tbFileSize->setRange(0, kFileSizeLimitSteps - 1);
    tbFileSize->setSingleStep(1);
    tbFileSize->setPageStep(1);
    tbFileSize->setTickPosition(QSlider::TicksBelow);
    txtFileSize = new QLabel(ltFileSize);
    txtFileSize->setObjectName(QStringLiteral("txtFileSize"));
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
    FSettingsCallout->setFixedSize(kSettingsCalloutWidth, 104);
    FSettingsCallout->hide();
    // Escape closes the callout wherever the keyboard is on the window; the shortcut lives only
    // while the callout shows.
    auto* closeSettings = new QShortcut(QKeySequence(Qt::Key_Escape), FSettingsCallout);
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
    miRescan = FDrivePopupMenu->addAction(QString());
    miView = FDrivePopupMenu->addAction(QString());
    miRemove = FDrivePopupMenu->addAction(QString());
    FDrivePopupMenu->addSeparator();
    miOpen = FDrivePopupMenu->addAction(QString());
    miInfo = FDrivePopupMenu->addAction(QString());
    connect(miRescan, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr) {
            StartItemScan(FPopupItem);
        }
    });
    // A scan counted otherwise than the page counts now can still be looked at.
    connect(miView, &QAction::triggered, this, [this] {
        if (FPopupItem != nullptr && FPopupItem->Session().State() == TScanState::ssDone) {
            DefaultMessageManager().Send<TShowResultsMessage>(this, FPopupItem->Info());
        }
    });
    connect(miRemove, &QAction::triggered, this, &TfrDrivesFrame::miRemoveClick);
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

    BuildDriveList(options.Drives);
    if (FRememberFolders) {
        for (const auto& folder : AppSettings().AddedFolders()) {
            AddFolder(QString::fromStdString(folder));
        }
    }
    tbFileSizeChange();
    cbSizeOnDisk->setChecked(FRememberFolders ? AppSettings().SizeOnDisk()
                                              : TAppSettings::kSizeOnDiskByDefault);
    UpdateCounting();
    connect(cbSizeOnDisk, &QCheckBox::toggled, this, [this](bool checked) {
        UpdateCounting();
        if (FRememberFolders) {
            AppSettings().SetSizeOnDisk(checked);
            AppSettings().SaveSettings();
        }
    });

    FSysInfoSubscription =
        DefaultMessageManager().Subscribe<TSysInfoMessage>([this](const TSysInfoMessage& message) {
            if (message.Value() != nullptr) {
                SysInfoMessageHandler(*message.Value());
            }
        });
    if (options.ReadSystemSummary) {
        StartReadSysInfoTask();
    }

    ProgressTimer = new QTimer(this);
    ProgressTimer->setInterval(kProgressInterval);
    connect(ProgressTimer, &QTimer::timeout, this, &TfrDrivesFrame::ProgressTimerTimer);
    ProgressTimer->start();
    UpdateTranslation();
}

// The reader touches no control: it hands the record to the interface thread, where the message
// is sent. A page gone by then has unsubscribed, and the message finds no listener.
void TfrDrivesFrame::StartReadSysInfoTask() {
    QPointer<QApplication> application(qobject_cast<QApplication*>(QApplication::instance()));
    std::thread([application] {
        auto reading = std::make_shared<const TSmBiosInfo>(ReadSysInfo().Info);
        if (application.isNull()) {
            return;
        }
        QMetaObject::invokeMethod(
            application.data(),
            [reading] { DefaultMessageManager().Send<TSysInfoMessage>(nullptr, reading); },
            Qt::QueuedConnection);
    }).detach();
}

// Back on the page, typically after a deletion on the results page, the drives' figures are read
// again. Off the interface thread: a share may take seconds to answer.
void TfrDrivesFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        return;
    }
    if (FShownBefore) {
        StartReadDriveSpaceTask();
    }
    FShownBefore = true;
}

// The reader only reads; the figures are handed to the interface thread, where a page gone by
// then is no longer found.
void TfrDrivesFrame::StartReadDriveSpaceTask() {
    std::vector<std::filesystem::path> roots;
    for (const auto* item : Items()) {
        if (item->IsDriveItem()) {
            roots.push_back(item->Path());
        }
    }
    QPointer<QApplication> application(qobject_cast<QApplication*>(QApplication::instance()));
    QPointer<TfrDrivesFrame> page(this);
    std::thread([application, page, roots = std::move(roots)] {
        std::vector<TDriveInfo> drives(roots.size());
        for (std::size_t i = 0; i < roots.size(); ++i) {
            GetDriveInfo(roots[i], drives[i]);
        }
        if (application.isNull()) {
            return;
        }
        QMetaObject::invokeMethod(
            application.data(),
            [page, roots, drives] {
                if (page.isNull()) {
                    return;
                }
                for (auto* item : page->Items()) {
                    for (std::size_t i = 0; i < roots.size(); ++i) {
                        if (item->IsDriveItem() && item->Path() == roots[i] &&
                            drives[i].TotalSpace > 0) {
                            item->SetDriveSpace(drives[i].TotalSpace, drives[i].UsedSpace,
                                                drives[i].FreeSpace);
                        }
                    }
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void TfrDrivesFrame::BuildDriveList(const std::vector<TDriveInfo>& drives) {
    for (const auto& drive : drives) {
        const auto path = TextFromPath(drive.Path);
        if (IsListed(path)) {
            continue;
        }
        AddItem(new TDriveListItem(drive.Path, std::make_shared<TDriveInfo>(drive),
                                   QString::fromStdString(drive.Caption), QString(), DriveList));
        FFolders.append(ListKey(path));
    }
}

void TfrDrivesFrame::AddItem(TDriveListItem* item) {
    // Tab goes down the list in its order: each entry's Scan (or Cancel), then its menu button.
    if (DriveList->count() > 0) {
        QWidget::setTabOrder(Item(DriveList->count() - 1)->PopupButton(), item->ScanButton());
    }
    QWidget::setTabOrder(item->ScanButton(), item->CancelButton());
    QWidget::setTabOrder(item->CancelButton(), item->PopupButton());
    auto* row = new QListWidgetItem(DriveList);
    row->setFlags(Qt::ItemIsEnabled);
    row->setSizeHint(QSize(0, kItemHeight));
    DriveList->setItemWidget(row, item);
    connect(item, &TDriveListItem::ScanOrViewClick, this, &TfrDrivesFrame::ScanOrViewClick);
    connect(item, &TDriveListItem::CancelClick, this, &TfrDrivesFrame::CancelItemScan);
    connect(item, &TDriveListItem::PopupClick, this, &TfrDrivesFrame::PopupButtonClick);
    item->SetCounting(GetFileSizeLimit(), GetSizeMeasure());
    if (FRememberFolders) {
        item->SetEarlierScan(AppSettings().ScanSummaries().Find(item->Path()));
    }
}

bool TfrDrivesFrame::IsListed(const QString& path) const {
    return FFolders.contains(ListKey(path), kListKeyCase);
}

int TfrDrivesFrame::ItemCount() const {
    return DriveList->count();
}

TDriveListItem* TfrDrivesFrame::Item(int row) const {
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
    return !imgLaptop->isHidden();
}

void TfrDrivesFrame::btnScanFolderClick() {
    QStringList folders;
    if (!FFolderChooser || !FFolderChooser(Tr("Select one or more folders"), folders)) {
        return;
    }
    bool added = false;
    std::string refusals;
    for (const auto& folder : folders) {
        // Refused here rather than left to a Scan that could never enter the folder.
        if (const auto link = LinkOnTheWay(PathFromText(folder))) {
            refusals += (refusals.empty() ? "" : "\n\n") + folder.toStdString() + "\n" +
                        Tr("%s is a symbolic link, and a scan never follows links: add the folder "
                           "it leads to instead.")
                            .replace(QStringLiteral("%s"), TextFromPath(*link))
                            .toStdString();
            continue;
        }
        added = AddFolder(folder) != nullptr || added;
    }
    if (!refusals.empty()) {
        TAppDialogCheckState check = TAppDialogCheckState::dcsHidden;
        TAppDialog::ShowDialogEx(mtError, "This folder cannot be added", refusals, {"OK"}, 1, {},
                                 check, false);
    }
    if (!added) {
        return;
    }
    // New entries go to the end of the list, which may lie below its visible part.
    DriveList->scrollToItem(DriveList->item(DriveList->count() - 1));
    RememberAddedFolders();
}

// A saved scan goes straight to the results page, counted with the limit set here; it takes no
// entry in the list, which holds this machine's drives and folders.
void TfrDrivesFrame::btnOpenSavedScanClick() {
    QString file;
    if (!FSavedScanChooser || !FSavedScanChooser(Tr("Open a saved scan"), file)) {
        return;
    }
    std::shared_ptr<const TSavedScan> saved;
    std::string failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        saved = TSavedScan::Load(PathFromText(file), GetFileSizeLimit(), GetSizeMeasure());
    } catch (const TSavedScanError& error) {
        failure = error.Message();
    } catch (const std::system_error& error) {
        failure = error.code().message();
    } catch (const std::bad_alloc&) {
        failure = std::make_error_code(std::errc::not_enough_memory).message();
    } catch (const std::exception& error) {
        // Whatever else a hostile file provokes is refused here, never left to end the program.
        failure = error.what();
    }
    QApplication::restoreOverrideCursor();
    if (!saved) {
        TAppDialogCheckState check = TAppDialogCheckState::dcsHidden;
        TAppDialog::ShowDialogEx(mtError, "This file cannot be opened as a saved scan",
                                 file.toStdString() + "\n" + failure, {"OK"}, 1, {}, check, false);
        return;
    }
    TScanItemInfo info;
    info.Path = std::filesystem::path(saved->RootPath());
    info.Status = TScanItemStatus::isScanDone;
    info.Saved = std::move(saved);
    DefaultMessageManager().Send<TShowResultsMessage>(this, info);
}

// The entry is titled with the folder's own name; the whole path is its detail line.
TDriveListItem* TfrDrivesFrame::AddFolder(const QString& folder) {
    if (folder.isEmpty() || IsListed(folder)) {
        return nullptr;
    }
    const auto path = PathFromText(folder);
    const auto name =
        std::filesystem::path(platform::path_forms::NativeLastComponent(path.native()));
    auto* item = new TDriveListItem(path, nullptr, QString::fromStdString(PathToUtf8(name)), folder,
                                    DriveList);
    AddItem(item);
    FFolders.append(ListKey(folder));
    return item;
}

// A finished scan's summary is saved at once, for the next run to show.
void TfrDrivesFrame::RememberScan(const TDriveListItem& item) {
    const auto& session = item.Session();
    if (!FRememberFolders || session.State() != TScanState::ssDone || !session.Scanner()) {
        return;
    }
    const auto counted = session.Progress();
    const auto now = platform::LocalNow();
    AppSettings().ScanSummaries().Remember(
        item.Path(),
        TScanSummary{counted.Bytes, counted.Files, counted.Folders,
                     FormatDate(DateOf(now)) + " " + FormatTime(now).substr(0, 5),
                     session.Scanner()->Measure(), session.Scanner()->FileSizeLimit()});
    AppSettings().SaveSettings();
}

// Saved at once, so that a folder outlives a program that ends without closing its window.
void TfrDrivesFrame::RememberAddedFolders() {
    if (!FRememberFolders) {
        return;
    }
    std::vector<std::string> folders;
    for (const auto* item : Items()) {
        if (!item->IsDriveItem()) {
            folders.push_back(PathToUtf8(item->Path()));
        }
    }
    AppSettings().SetAddedFolders(std::move(folders));
    AppSettings().SaveSettings();
}

void TfrDrivesFrame::ScanOrViewClick(TDriveListItem* item) {
    const auto info = item->Info();
    if (info.Status == TScanItemStatus::isScanDone && info.Scanner && !info.OutOfDate) {
        DefaultMessageManager().Send<TShowResultsMessage>(this, info);
        return;
    }
    StartItemScan(item);
}

void TfrDrivesFrame::StartItemScan(TDriveListItem* item) {
    item->StartScan(GetFileSizeLimit(), GetSizeMeasure());
    UpdateFileSizeEnabled();
}

void TfrDrivesFrame::CancelItemScan(TDriveListItem* item) {
    if (item == FRescanFromResults) {
        FRescanFromResults = nullptr;
    }
    item->CancelScan();
    UpdateFileSizeEnabled();
}

void TfrDrivesFrame::ScanItem(const TScanItemInfo& target) {
    for (auto* item : Items()) {
        if (item->Path() == target.Path) {
            StartItemScan(item);
            FRescanFromResults = item;
            return;
        }
    }
}

void TfrDrivesFrame::ProgressTimerTimer() {
    bool changed = false;
    TDriveListItem* finished = nullptr;
    for (auto* item : Items()) {
        if (item->Tick()) {
            changed = true;
            finished = item == FRescanFromResults ? item : finished;
            RememberScan(*item);
        }
    }
    if (finished != nullptr) {
        FRescanFromResults = nullptr;
        if (finished->Session().State() == TScanState::ssDone) {
            DefaultMessageManager().Send<TShowResultsMessage>(this, finished->Info());
        }
    }
    if (changed) {
        UpdateFileSizeEnabled();
    }
}

void TfrDrivesFrame::UpdateFileSizeEnabled() {
    const auto items = Items();
    const bool scanning = std::any_of(items.begin(), items.end(), [](const TDriveListItem* item) {
        return item->Session().State() == TScanState::ssScanning;
    });
    ltFileSize->setEnabled(!scanning);
}

platform::TSizeMeasure TfrDrivesFrame::GetSizeMeasure() const {
    return cbSizeOnDisk->isChecked() ? platform::TSizeMeasure::Allocated
                                     : platform::TSizeMeasure::Length;
}

std::int64_t TfrDrivesFrame::GetFileSizeLimit() const {
    const int step = tbFileSize->value();
    return step >= 0 && step < kFileSizeLimitSteps ? FileSizeLimitOfStep(step) : 0;
}

void TfrDrivesFrame::UpdateCounting() {
    for (auto* item : Items()) {
        item->SetCounting(GetFileSizeLimit(), GetSizeMeasure());
    }
}

void TfrDrivesFrame::tbFileSizeChange() {
    UpdateCounting();
    const int step = tbFileSize->value();
    txtFileSize->setText(FileSizeLimitHtml(Tr("Min file size limit:"), FileSizeLimitColor(step),
                                           Tr(FileSizeLimitLabelOfStep(step))));
}

void TfrDrivesFrame::btnSettingsClick() {
    if (FSettingsCallout->isVisible() &&
        FSettingsCallout->isAncestorOf(QApplication::focusWidget())) {
        btnSettings->setFocus();
    }
    FSettingsCallout->setVisible(!FSettingsCallout->isVisible());
    if (FSettingsCallout->isVisible()) {
        PlaceCallout();
        FSettingsCallout->raise();
    }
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
        auto* animation = new QPropertyAnimation(opacity, "opacity", opacity);
        animation->setDuration(200);
        animation->setStartValue(GearOpacity());
        animation->setEndValue(event->type() == QEvent::Enter ? 1.0 : GearOpacity());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrDrivesFrame::PlaceCallout() {
    const auto gear = btnSettings->mapTo(this, QPoint(btnSettings->width(), 0));
    FSettingsCallout->move(gear.x() - FSettingsCallout->width(),
                           gear.y() - FSettingsCallout->height() - 4);
}

void TfrDrivesFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FSettingsCallout->isVisible()) {
        PlaceCallout();
    }
    for (auto* item : Items()) {
        item->ApplyItemStyle();
    }
}

void TfrDrivesFrame::PopupButtonClick(TDriveListItem* item, QPoint position) {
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
    if (FPopupItem == nullptr) {
        return;
    }
    miRescan->setEnabled(FPopupItem->Session().State() == TScanState::ssDone);
    miView->setEnabled(FPopupItem->Session().State() == TScanState::ssDone);
    miRemove->setEnabled(!FPopupItem->IsDriveItem());
}

// A running scan of the removed folder is stopped at once rather than when the entry's widget is
// freed; the scanner of a finished one lives on while a copy of the record (the results page)
// still refers to it.
void TfrDrivesFrame::miRemoveClick() {
    auto* item = FPopupItem;
    FPopupItem = nullptr;
    if (item == nullptr || item->IsDriveItem()) {
        return;
    }
    if (item == FRescanFromResults) {
        FRescanFromResults = nullptr;
    }
    for (int row = 0; row < DriveList->count(); ++row) {
        if (Item(row) != item) {
            continue;
        }
        item->CancelScan();
        const auto key = ListKey(TextFromPath(item->Path()));
        for (int i = 0; i < FFolders.size(); ++i) {
            if (FFolders[i].compare(key, kListKeyCase) == 0) {
                FFolders.removeAt(i);
                break;
            }
        }
        if (FRememberFolders) {
            AppSettings().ScanSummaries().Forget(item->Path());
        }
        auto* listItem = DriveList->item(row);
        DriveList->removeItemWidget(listItem);
        delete DriveList->takeItem(row);
        break;
    }
    RememberAddedFolders();
    UpdateFileSizeEnabled();
}

void TfrDrivesFrame::SysInfoMessageHandler(const TSmBiosInfo& info) {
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
    int widest = cbSizeOnDisk->sizeHint().width();
    for (int step = 0; step < kFileSizeLimitSteps; ++step) {
        widest = std::max(widest,
                          metrics.horizontalAdvance(Tr("Min file size limit:") + QLatin1Char(' ') +
                                                    Tr(FileSizeLimitLabelOfStep(step))));
    }
    const auto margins = FSettingsCallout->layout()->contentsMargins();
    FSettingsCallout->setFixedWidth(
        std::max(kSettingsCalloutWidth, widest + margins.left() + margins.right() + 2));
    if (FSettingsCallout->isVisible()) {
        PlaceCallout();
    }
}

} // namespace korvane
