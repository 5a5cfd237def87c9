#include "gui/base/ControlUtils.h"

#include "common/QuietLog.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

// The pictures and notices live in a static library, whose resources the linker keeps only when
// asked.
static void InitPictureResources() {
    Q_INIT_RESOURCE(korvane);
}

namespace korvane {

namespace {

// Each name's picture, by its file name in the build's resources, without size and extension.
constexpr std::array<std::pair<std::string_view, const char*>, 21> kPictures{{
    {"Warning", "dialog-warning"},
    {"Error", "dialog-error"},
    {"Info", "dialog-info"},
    {"Confirm", "dialog-confirm"},
    {"CloseWindow", "close-window"},
    {"Logo", "logo"},
    {"LogoHeader", "logo-header"},
    {"WelcomeBackground", "welcome-background"},
    {"en", "flag-en"},
    {"de", "flag-de"},
    {"es", "flag-es"},
    {"fr", "flag-fr"},
    {"DriveHdd", "drive-hdd"},
    {"DriveSsd", "drive-ssd"},
    {"DriveRemovable", "drive-removable"},
    {"DriveNetwork", "drive-network"},
    {"DriveRam", "drive-ram"},
    {"Folder", "folder"},
    {"Desktop", "desktop"},
    {"Laptop", "laptop"},
    {"Settings", "settings"},
}};

// The build renders every picture at these multiples of the size it is shown at.
constexpr std::array<std::pair<qreal, const char*>, 4> kScales{{
    {1.0, ""},
    {1.5, "@1.5x"},
    {2.0, "@2x"},
    {3.0, "@3x"},
}};

void EnsureResources() {
    static const bool resourcesReady = (InitPictureResources(), true);
    Q_UNUSED(resourcesReady);
}

} // namespace

QIcon PictureIcon(const QString& file, QSize size) {
    EnsureResources();
    const auto base =
        QStringLiteral(":/images/%1-%2x%3").arg(file).arg(size.width()).arg(size.height());
    QIcon icon;
    if (!QFile::exists(base + QStringLiteral(".png"))) {
        return icon;
    }
    // The icon picks the file nearest above the screen's scale and shrinks it where needed.
    for (const auto& [scale, suffix] : kScales) {
        icon.addFile(base + QLatin1String(suffix) + QStringLiteral(".png"), size * scale);
    }
    return icon;
}

QIcon NamedPictureIcon(std::string_view name, QSize size) {
    for (const auto& [pictureName, file] : kPictures) {
        if (pictureName == name) {
            return PictureIcon(QString::fromLatin1(file), size);
        }
    }
    return {};
}

void LoadBitmapFromResource(QPixmap& bitmap, std::string_view name, QSize size) {
    try {
        const auto icon = NamedPictureIcon(name, size);
        if (icon.isNull()) {
            throw std::runtime_error("no picture of " + std::to_string(size.width()) + "x" +
                                     std::to_string(size.height()));
        }
        const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
        // A picture of other proportions than the box comes centred in it.
        const auto fitted = icon.pixmap(size, ratio);
        QPixmap picture(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const QSizeF drawn = fitted.deviceIndependentSize();
        painter.drawPixmap(
            QPointF((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2),
            fitted);
        painter.end();
        bitmap = picture;
    } catch (const std::exception& e) {
        LogExceptionQuietly("Failed to load resource " + std::string(name), e);
    }
}

QString ThirdPartyNotices() {
    EnsureResources();
    QFile notices(QStringLiteral(":/notices/THIRD-PARTY-NOTICES.txt"));
    if (!notices.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(notices.readAll());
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
