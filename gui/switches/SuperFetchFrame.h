#pragma once

#include "gui/switches/StorageSenseFrame.h"

namespace korvane {

// Switches the SysMain (SuperFetch) service between automatic start and disabled. The change
// waits for a restart, which the page says once the choice differs from what it found first.
class TfrSuperFetchFrame : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    explicit TfrSuperFetchFrame(QWidget* owner = nullptr);
    TfrSuperFetchFrame(TFeatureSwitchServices services, QWidget* owner);

    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    void ReadFromRegistry();
    void WriteToRegistry();
    void UpdateTimerTimer();
    void UpdateWarning();

    const TTweaksPageParts& Parts() const { return FParts; }
    QTimer* UpdateTimer = nullptr;
    QLabel* txtSuperFetch = nullptr;
    QLabel* txtManage = nullptr;
    QWidget* rcManage = nullptr;
    QRadioButton* rbEnable = nullptr;
    QRadioButton* rbDisable = nullptr;
    QLabel* txtWarning = nullptr;

private:
    TFeatureSwitchServices FServices;
    TTweaksPageParts FParts;
    QButtonGroup* FManage = nullptr;
    bool FUpdating = false;
    std::string FInitialValue;
};

} // namespace korvane
