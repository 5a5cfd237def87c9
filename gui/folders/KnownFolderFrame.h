#pragma once

#include "tweaks/KnownFoldersManager.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvane {

// What the folder rows ask of the system; tests put their own in.
struct TKnownFolderServices {
    std::function<std::vector<TKnownFolderInfo>()> ListFolders = GetKnownFolders;
    // The picker: the chosen folder, option set to the contents choice; nothing on cancel.
    std::function<std::optional<std::filesystem::path>(const QString& displayName, unsigned& option,
                                                       QWidget* parent)>
        PickFolder;
    // The move, logged with its outcome.
    std::function<platform::TRedirectResult(const TKnownFolderInfo& folder,
                                            const std::filesystem::path& target, bool moveContents,
                                            void* parentWindow)>
        Redirect = RelocateKnownFolder;

    // The picker of the running program.
    static TKnownFolderServices System();
};

// One standard folder: its icon, name and location, and "Change" to move it elsewhere.
class TfrKnownFolderFrame : public QWidget {
    Q_OBJECT
public:
    TfrKnownFolderFrame(TKnownFolderServices services, QWidget* owner);
    // Waits for a move under way: stopping it half way would leave the folder split in two.
    ~TfrKnownFolderFrame() override;

    const TKnownFolderInfo& FolderInfo() const { return FFolderInfo; }
    void SetFolderInfo(const TKnownFolderInfo& info);
    // The contents choice of the last confirmed picker: 1 keep, 2 move; 0 before the first.
    unsigned SelectedOption() const { return FSelectedOption; }
    // True while a relocation runs beside the window.
    bool Moving() const { return FMove.joinable(); }

    // The captions at the given width, the rest of the row laid out after them.
    void UpdateTranslation(int captionWidth);
    // The caption width every row takes: the wider of the two captions, measured in the font of
    // this row, plus 10.
    int CaptionWidth() const;

    void btnChangeClick();

    QLabel* FolderImage = nullptr;
    QLabel* txtFolderName = nullptr;
    QLabel* txtDisplayName = nullptr;
    QLabel* txtCurrentLocation = nullptr;
    QLabel* txtCurrent = nullptr;
    QPushButton* btnChange = nullptr;
    // Stands in for the button while a move runs, so the row shows that it is at work.
    QProgressBar* pbMoving = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relocate(const std::filesystem::path& folder);
    void PollMove();
    void RelocationDone(const platform::TRedirectResult& result,
                        const std::filesystem::path& folder);
    void Relayout();
    QString DisplayText() const;

    TKnownFolderServices FServices;
    TKnownFolderInfo FFolderInfo;
    unsigned FSelectedOption = 0;
    QWidget* rcContent = nullptr;
    // A move off this thread hands over by polling: the worker writes the result, then the flag.
    std::thread FMove;
    platform::TRedirectResult FMoveResult;
    std::filesystem::path FMoveTarget;
    std::atomic<bool> FMoveDone{false};
    QTimer* FMovePoll = nullptr;
};

} // namespace korvane
