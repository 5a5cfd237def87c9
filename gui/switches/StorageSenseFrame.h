/*
 * Declares the Storage Sense page, with its labels and radios public by name and its two button
 * groups private.
 */
#pragma once

#include "gui/switches/SwitchPage.h"

// A forward declaration is enough, because only pointers are held.
class QButtonGroup;

namespace korvane {

// Switches Storage Sense for the current user and, for an administrator, for all users.
class TfrStorageSenseFrame : public TSwitchPage {
    Q_OBJECT
public:
    explicit TfrStorageSenseFrame(QWidget* owner = nullptr);
    TfrStorageSenseFrame(TFeatureSwitchServices services, QWidget* owner);

    void UpdateTranslation() override;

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

protected:
    void ReadChoices() override;
    void WriteChoices() override;

private:
    // Groups the current-user pair; ReadChoices briefly lifts its exclusivity.
    QButtonGroup* FCurrent = nullptr;
    // Groups the three all-users radios.
    QButtonGroup* FAll = nullptr;
};

} // namespace korvane
