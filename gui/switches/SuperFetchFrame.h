#pragma once

#include "gui/switches/SwitchPage.h"

#include <string>

class QButtonGroup;

namespace korvane {

// Switches the SysMain (SuperFetch) service between automatic start and disabled. The change
// waits for a restart, which the page says once the choice differs from what it found first.
class TfrSuperFetchFrame : public TSwitchPage {
    Q_OBJECT
public:
    explicit TfrSuperFetchFrame(QWidget* owner = nullptr);
    TfrSuperFetchFrame(TFeatureSwitchServices services, QWidget* owner);

    void UpdateTranslation() override;
    void UpdateWarning();

    QLabel* txtSuperFetch = nullptr;
    QLabel* txtManage = nullptr;
    QWidget* rcManage = nullptr;
    QRadioButton* rbEnable = nullptr;
    QRadioButton* rbDisable = nullptr;

protected:
    void ReadChoices() override;
    void WriteChoices() override;
    void ChoicesReadBack() override { UpdateWarning(); }

private:
    QButtonGroup* FManage = nullptr;
    std::string FInitialValue;
};

} // namespace korvane
