#pragma once

#include "gui/base/PageInterfaces.h"
#include "gui/base/TweaksPageParts.h"
#include "tweaks/FeatureSwitches.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

class QLabel;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace korvane {

// What the Storage Sense and SuperFetch pages ask of the system; tests put their own in.
struct TFeatureSwitchServices {
    std::shared_ptr<IRegistryAccess> Registry;
    std::function<bool()> IsAdmin;
    std::string OSVersion;

    static TFeatureSwitchServices System();
};

// The page both switches stand on: the tweak pages' crumbs and "Go Back", a column that opens
// with the feature's description and ends with a warning line, and radio buttons whose choice is
// written at once and read back 100 ms later, so that they show what the system stored rather
// than what was clicked.
class TSwitchPage : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }
    const TTweaksPageParts& Parts() const { return FParts; }

    // Sets the buttons to what is stored; meanwhile their signals write nothing.
    void ReadFromRegistry();
    // Stores the buttons' choice and starts the read-back.
    void WriteToRegistry();
    void UpdateTimerTimer();

    QTimer* UpdateTimer = nullptr;
    QLabel* txtWarning = nullptr;

protected:
    // The page up to its content column, which opens with the description label.
    TSwitchPage(const char* name, const char* descriptionName, TFeatureSwitchServices services,
                QWidget* owner);

    QLabel* Description() const { return FDescription; }
    QVBoxLayout* Content() const { return FContent; }
    // Closes the column with the warning line and the bottom bar; each of choices, once checked,
    // is written.
    void FinishPage(std::initializer_list<QRadioButton*> choices);

    virtual void ReadChoices() = 0;
    virtual void WriteChoices() = 0;
    // After a read-back, what the page says may change.
    virtual void ChoicesReadBack() {}

    bool IsAdmin() const { return FServices.IsAdmin && FServices.IsAdmin(); }

    TFeatureSwitchServices FServices;
    TTweaksPageParts FParts;

private:
    QVBoxLayout* FLayout = nullptr;
    QVBoxLayout* FContent = nullptr;
    QLabel* FDescription = nullptr;
    bool FUpdating = false;
};

} // namespace korvane
