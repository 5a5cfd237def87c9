#pragma once

#include <QDialog>

#include <filesystem>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace korvane {

class TLinkText;

// Kinds of message; each chooses the icon ("Warning", "Error", "Info", "Confirm", "Info").
enum TMsgDlgType {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

// The check box: hidden, or shown ticked or clear; on return, how the user left it.
enum class TAppDialogCheckState { dcsHidden = 0, dcsChecked = 1, dcsUnchecked = 2 };

// The program's own message box: borderless, dark and modal, with a header strip, the kind's
// icon, a header line, a body text, an optional check box, an optional "View log" link and the
// caller's buttons. The result is n for the n-th button (from 1) and 8 for the "X" mark.
class TAppDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCloseResult = 8;

    // Texts and captions are English and translated here. defBtn names the default button
    // (from 1); any other value means none. The main window is dimmed while the dialog is up.
    static int ShowDialogEx(int dlgType, const std::string& header, const std::string& text,
                            const std::vector<std::string>& buttons, int defBtn,
                            const std::string& checkText, TAppDialogCheckState& checkState,
                            bool viewLog);
    static int ShowMsgDialog(int dlgType, const std::string& text,
                             const std::vector<std::string>& buttons, int defBtn, bool viewLog);
    // Opens the day's log with the desktop's program for it, after writing out what is pending;
    // says so in a dialog when no program could be started.
    static void OpenDayLog();
    // Shows an item in the desktop's file manager, or its properties there; says so in a dialog
    // when no file manager answered.
    static void ShowItemInFileManager(const std::filesystem::path& path, bool properties = false);
    static constexpr const char* kNoFileManager =
        "No file manager answered. Install one, such as GNOME Files, to see items there.";

    TAppDialog(int dlgType, const std::string& header, const std::string& text,
               const std::vector<std::string>& buttons, int defBtn, const std::string& checkText,
               TAppDialogCheckState checkState, bool viewLog, QWidget* parent = nullptr);

    TAppDialogCheckState CheckState() const;
    // The buttons left to right.
    const std::vector<QPushButton*>& Buttons() const { return FButtons; }
    QPushButton* DefaultButton() const { return FDefBtn; }
    QPushButton* CloseButton() const { return btnClose; }
    QCheckBox* CheckBox() const { return chkCheckBox; }
    QLabel* IconPicture() const { return imgSign; }
    QLabel* HeaderText() const { return txtHeader; }
    TLinkText* ViewLogLink() const { return txtViewLog; }

protected:
    // "Escape" closes the window as its "X" mark does.
    void reject() override { done(kCloseResult); }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void btnCloseClick();
    void ButtonMouseDown();
    void txtViewLogClick();

    std::string FHeader;
    std::string FBody;
    QPushButton* FDefBtn = nullptr;
    std::vector<QPushButton*> FButtons;
    QWidget* ltCheckbox = nullptr;
    QWidget* ltMessage = nullptr;
    QLabel* imgSign = nullptr;
    QLabel* txtHeader = nullptr;
    QLabel* txtBody = nullptr;
    QCheckBox* chkCheckBox = nullptr;
    TLinkText* txtViewLog = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace korvane
