/*
 * Shows a row of overlapping callout crumbs: a fixed "Disks and Folders" button, the root crumb,
 * then one crumb for each folder on the path. SetPath replaces the folder crumbs and Relayout
 * places them. When the crumbs would run past the bar's width, the leading ones hide behind an
 * ellipsis crumb whose menu lists them, and the last crumb shrinks if needed. A crumb and its menu
 * entry both emit CrumbClicked with the same index.
 */
#include "gui/results/BreadcrumbBar.h"

#include "gui/base/AppStyle.h"
#include "gui/base/TranslationSupport.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace korvane {

namespace {

constexpr int kHeight = 23;
// Each crumb starts under the tip of the one before it.
constexpr int kOverlap = 10;
constexpr int kCrumbPadding = 50;
constexpr int kButtonPadding = 40;
// A crumb of a long name is cut to this width (its tool tip has the whole path); the last one
// shrinks further rather than leave the bar.
constexpr int kWidestCrumb = 240;
constexpr int kNarrowestCrumb = 60;
constexpr int kWidestMenuText = 420;

TCalloutLabel* MakeCrumb(const QString& text, QWidget* parent) {
    auto* crumb = new TCalloutLabel(text, parent);
    crumb->setFixedHeight(kHeight);
    return crumb;
}

// For example, text 100 pixels wide gives a crumb of 150 pixels, and text 300 pixels wide is
// capped at 240.
int CrumbWidth(const TCalloutLabel* crumb) {
    return std::min(crumb->fontMetrics().horizontalAdvance(crumb->text()) + kCrumbPadding,
                    kWidestCrumb);
}

} // namespace

TBreadcrumbBar::TBreadcrumbBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    crDisksAndFolders = new QPushButton(this);
    crDisksAndFolders->setObjectName(QStringLiteral("crDisksAndFolders"));
    crDisksAndFolders->setCursor(Qt::PointingHandCursor);
    crDisksAndFolders->setFixedHeight(kHeight);
    connect(crDisksAndFolders, &QPushButton::clicked, this,
            &TBreadcrumbBar::DisksAndFoldersClicked);
    lbRootPath = MakeCrumb(QString(), this);
    connect(lbRootPath, &TCalloutLabel::Click, this, &TBreadcrumbBar::RootClicked);
    lbMore = MakeCrumb(QStringLiteral("\u2026"), this);
    lbMore->setObjectName(QStringLiteral("lbMore"));
    lbMore->hide();
    connect(lbMore, &TCalloutLabel::Click, this, &TBreadcrumbBar::ShowHiddenCrumbs);
    FHiddenMenu = new QMenu(this);
    FHiddenMenu->setObjectName(QStringLiteral("HiddenCrumbsMenu"));
    FHiddenMenu->setToolTipsVisible(true);
}

void TBreadcrumbBar::SetPath(const QString& rootCaption, const TNativeString& rootPath,
                             const std::vector<TCrumb>& crumbs) {
    lbRootPath->setText(rootCaption);
    lbRootPath->setToolTip(QString::fromStdString(TResultsModel::ItemPath(rootPath)));
    for (auto* crumb : FCrumbs) {
        // deleteLater defers the deletion to the event loop, so a SetPath reached from a crumb's
        // own click does not destroy that crumb inside its signal.
        crumb->deleteLater();
    }
    FCrumbs.clear();
    for (std::size_t i = 0; i < crumbs.size(); ++i) {
        auto* label = MakeCrumb(QString::fromStdString(crumbs[i].Text), this);
        label->FTarget = crumbs[i].Target;
        label->setToolTip(QString::fromStdString(TResultsModel::ItemPath(crumbs[i].Target)));
        connect(label, &TCalloutLabel::Click, this,
                [this, index = static_cast<int>(i)] { emit CrumbClicked(index); });
        FCrumbs.push_back(label);
    }
    Relayout();
}

void TBreadcrumbBar::UpdateTranslation() {
    crDisksAndFolders->setText(Tr("Disks and Folders"));
    lbMore->setToolTip(Tr("Folders in between"));
    Relayout();
}

void TBreadcrumbBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void TBreadcrumbBar::Relayout() {
    const auto& metrics = lbRootPath->fontMetrics();
    crDisksAndFolders->setFixedWidth(metrics.horizontalAdvance(crDisksAndFolders->text()) +
                                     kButtonPadding);
    crDisksAndFolders->move(0, 0);
    lbRootPath->setFixedWidth(CrumbWidth(lbRootPath));
    lbRootPath->move(crDisksAndFolders->width() + kOverlap, 0);

    const int count = static_cast<int>(FCrumbs.size());
    std::vector<int> widths;
    for (const auto* crumb : FCrumbs) {
        widths.push_back(CrumbWidth(crumb));
    }
    // The right end of the crumbs from `first` on when they start at `left`.
    const auto end = [&](int first, int left) {
        // Each crumb adds its width less the overlap, and the last overlap is added back at the
        // end. For example, left 200 with widths 100 and 150 gives 200 + 90 + 140 + 10 = 440.
        for (int i = first; i < count; ++i) {
            left += widths[static_cast<std::size_t>(i)] - kOverlap;
        }
        return left + kOverlap;
    };
    // The first crumb starts kOverlap pixels before the root crumb's right edge, under its tip.
    int left = lbRootPath->geometry().right() + 1 - kOverlap;
    FHiddenCount = 0;
    // The ellipsis appears only when all crumbs together would pass the right edge, and it always
    // hides at least the first crumb.
    if (count > 0 && end(0, left) > width()) {
        lbMore->setFixedWidth(metrics.horizontalAdvance(lbMore->text()) + kButtonPadding);
        lbMore->move(left, 0);
        left += lbMore->width() - kOverlap;
        FHiddenCount = 1;
        // Crumbs are hidden from the front, but the last crumb always stays visible.
        while (FHiddenCount < count - 1 && end(FHiddenCount, left) > width()) {
            ++FHiddenCount;
        }
        auto& last = widths.back();
        // What still overflows is taken off the last crumb, down to 60 pixels. A last crumb of 240
        // that is 50 over becomes 190; one that is 200 over becomes 60, and the row still runs
        // past the edge.
        last = std::max(kNarrowestCrumb, last - std::max(0, end(FHiddenCount, left) - width()));
    }
    lbMore->setVisible(FHiddenCount > 0);

    // Each crumb lies under the one before it, whose tip points into it.
    std::vector<QWidget*> order{lbRootPath};
    if (FHiddenCount > 0) {
        order.push_back(lbMore);
    }
    for (int i = 0; i < count; ++i) {
        auto* crumb = FCrumbs[static_cast<std::size_t>(i)];
        crumb->setVisible(i >= FHiddenCount);
        if (i < FHiddenCount) {
            continue;
        }
        crumb->setFixedWidth(widths[static_cast<std::size_t>(i)]);
        crumb->move(left, 0);
        left += crumb->width() - kOverlap;
        order.push_back(crumb);
    }
    // Raising from last to first leaves the root on top and each crumb above the one after it, so
    // each tip covers the start of the next crumb.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->raise();
    }
}

void TBreadcrumbBar::ShowHiddenCrumbs() {
    FHiddenMenu->clear();
    // The menu lists only the hidden crumbs, in path order.
    for (int i = 0; i < FHiddenCount; ++i) {
        const auto* crumb = FCrumbs[static_cast<std::size_t>(i)];
        const auto text =
            FHiddenMenu->fontMetrics().elidedText(crumb->text(), Qt::ElideMiddle, kWidestMenuText);
        auto* action =
            FHiddenMenu->addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setToolTip(crumb->toolTip());
        connect(action, &QAction::triggered, this, [this, i] { emit CrumbClicked(i); });
    }
    // The menu opens just below the ellipsis crumb.
    FHiddenMenu->popup(lbMore->mapToGlobal(QPoint(0, lbMore->height())));
}

} // namespace korvane
