#include "gui/base/ControlUtils.h"

#include "common/QuietLog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

// The pictures live in a static library, whose resources the linker keeps only when asked.
static void InitPictureResources() {
    Q_INIT_RESOURCE(korvane);
}

namespace korvane {

namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 21> kPictures{{
    {"Warning", ":/images/dialog-warning.svg"},
    {"Error", ":/images/dialog-error.svg"},
    {"Info", ":/images/dialog-info.svg"},
    {"Confirm", ":/images/dialog-confirm.svg"},
    {"CloseWindow", ":/images/close-window.svg"},
    {"Logo", ":/images/logo.svg"},
    {"LogoHeader", ":/images/logo-header.svg"},
    {"WelcomeBackground", ":/images/welcome-background.svg"},
    {"en", ":/images/flag-en.svg"},
    {"de", ":/images/flag-de.svg"},
    {"es", ":/images/flag-es.svg"},
    {"fr", ":/images/flag-fr.svg"},
    {"DriveHdd", ":/images/drive-hdd.svg"},
    {"DriveSsd", ":/images/drive-ssd.svg"},
    {"DriveRemovable", ":/images/drive-removable.svg"},
    {"DriveNetwork", ":/images/drive-network.svg"},
    {"DriveRam", ":/images/drive-ram.svg"},
    {"Folder", ":/images/folder.svg"},
    {"Desktop", ":/images/desktop.svg"},
    {"Laptop", ":/images/laptop.svg"},
    {"Settings", ":/images/settings.svg"},
}};

} // namespace

QString ResourcePathOf(std::string_view name) {
    static const bool resourcesReady = (InitPictureResources(), true);
    Q_UNUSED(resourcesReady);
    for (const auto& [pictureName, path] : kPictures) {
        if (pictureName == name) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

void LoadBitmapFromResource(QPixmap& bitmap, std::string_view name, QSize size) {
    try {
        const auto path = ResourcePathOf(name);
        QSvgRenderer renderer(path);
        if (path.isEmpty() || !renderer.isValid()) {
            throw std::runtime_error("no picture " + path.toStdString());
        }
        const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Drawn at its own proportions, centred in the requested box.
        const QSizeF natural =
            renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
        const QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2,
                                                 (size.height() - fitted.height()) / 2),
                                         fitted));
        painter.end();
        bitmap = picture;
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to load resource " + std::string(name), e);
    }
}

QSize FitToScreen(QSize wanted) {
    // Title bar and borders a window manager may add around the window's client area.
    constexpr QSize kFrameRoom(16, 48);
    const auto* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return wanted;
    }
    return wanted.boundedTo(screen->availableGeometry().size() - kFrameRoom);
}

} // namespace korvane
