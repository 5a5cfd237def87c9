#pragma once

#include "gui/base/PageInterfaces.h"

#include <QLabel>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;

class QPushButton;

namespace korvane {

class TLinkText;

// The first page: a greeting, "Continue" to the drives page (the key focus starts there) with the
// choice not to show the page at start again and, at its foot, the recommendation to look after
// the disks whose words "click here" start the system's disk tool, worded for the tool the system
// has.
class TfrWelcomeFrame : public QWidget, public ITranslation, public IMinSize {
    Q_OBJECT
public:
    // What the application dialog says when the link finds no disk utility to start.
    static const char* const kNoDiskUtility;

    explicit TfrWelcomeFrame(QWidget* owner = nullptr);

    void UpdateTranslation() override;
    std::pair<int, int> GetMinSize() const override { return {790, 520}; }

    // Where the link words sit in the recommendation text: position from 0 (-1 when the
    // translation lacks the phrase) and length.
    int LinkPosition() const;
    int LinkLength() const;
    TLinkText* RecommendText() const { return txtWeRecommend; }
    QWidget* BackgroundPicture() const { return imgBackground; }
    QPushButton* ContinueButton() const { return btnContinue; }
    QCheckBox* DontShowAgainBox() const { return chkDontShowAgain; }
    // Ticks the box as the settings have it, without telling anyone.
    void SetShownAtStart(bool shown);

signals:
    // "Continue" was clicked.
    void ButtonClick();
    // The user ticked or cleared "Don't show this page again".
    void ShowAtStartChanged(bool show);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FrameResized();
    void txtWeRecommendClick();

    QLabel* imgBackground = nullptr;
    QLabel* txtWelcome = nullptr;
    QLabel* txtInfo = nullptr;
    QPushButton* btnContinue = nullptr;
    QCheckBox* chkDontShowAgain = nullptr;
    TLinkText* txtWeRecommend = nullptr;
    QWidget* lBottom = nullptr;
    QLabel* txtFooter = nullptr;
    QHBoxLayout* FContentLayout = nullptr;
};

} // namespace korvane
