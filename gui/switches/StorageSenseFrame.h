#pragma once

#include "gui/base/PageInterfaces.h"
#include "gui/base/TweaksPageParts.h"
#include "tweaks/FeatureSwitches.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QTimer;

namespace korvane {

// What the Storage Sense and SuperFetch pages ask of the system; tests put their own in.
struct TFeatureSwitchServices {
    std::shared_ptr<IRegistryAccess> Registry;
    std::function<bool()> IsAdmin;
    std::string OSVersion;

    static TFeatureSwitchServices System();
};

// Switches Storage Sense for the current user and, for an administrator, for all users. Each
// choice is written at once and read back 100 ms later, so the buttons show what is stored.
class TfrStorageSenseFrame : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    explicit TfrStorageSenseFrame(QWidget* owner = nullptr);
    TfrStorageSenseFrame(TFeatureSwitchServices services, QWidget* owner);

    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    void ReadFromRegistry();
    void WriteToRegistry();
    void UpdateTimerTimer();

    const TTweaksPageParts& Parts() const { return FParts; }
    QTimer* UpdateTimer = nullptr;
    QLabel* txtStorageSense = nullptr;
    QLabel* txtEnableForCurrent = nullptr;
    QWidget* rcCurrent = nullptr;
    QRadioButton* rbEnableCurrent = nullptr;
    QRadioButton* rbDisableCurrent = nullptr;
    QLabel* txtEnableForAll = nullptr;
    QWidget* rcAll = nullptr;
    QRadioButton* rbEnableAll = nullptr;
    QRadioButton* rbDisableAll = nullptr;
    QRadioButton* rbDefaultAll = nullptr;
    QLabel* txtWarning = nullptr;

private:
    TFeatureSwitchServices FServices;
    TTweaksPageParts FParts;
    QButtonGroup* FCurrent = nullptr;
    QButtonGroup* FAll = nullptr;
    bool FUpdating = false;
};

} // namespace korvane
