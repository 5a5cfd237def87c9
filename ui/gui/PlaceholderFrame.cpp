/*
 * A page with a translated title and, optionally, a button back to the drives step. All
 * translatable text is set in UpdateTranslation, which the constructor calls once.
 */
#include "ui/gui/PlaceholderFrame.h"

#include "common/gui/TranslationSupport.h"
#include "ui/gui/AppStyle.h"
#include "ui/gui/GuiMessages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace korvane {

TfrPlaceholderFrame::TfrPlaceholderFrame(std::string title, QWidget* owner, bool withWayBack)
    : QWidget(owner), FTitle(std::move(title)) {
    setAttribute(Qt::WA_StyledBackground);
    SetStyleSheet(this, TStyleSheet::ssPlaceholderPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    // Without the way back the button stays null, which UpdateTranslation checks.
    if (withWayBack) {
        btnDisksAndFolders = new QPushButton(this);
        SetKvxButtonStyle(btnDisksAndFolders);
        btnDisksAndFolders->setFont(AppFont(TFontFace::ffWayBack, 14));
        connect(btnDisksAndFolders, &QPushButton::clicked, this, [this] {
            DefaultMessageManager().Send<TChangeStepMessage>(this, TCurrentStep::csDrives);
        });
        layout->addWidget(btnDisksAndFolders, 0, Qt::AlignLeft);
    }
    lbTitle = new QLabel(this);
    lbTitle->setFont(AppFont(TFontFace::ffTitle, 32));
    lbTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbTitle, 1);
    UpdateTranslation();
}

void TfrPlaceholderFrame::UpdateTranslation() {
    // FTitle keeps the untranslated text, so each language change translates from the source
    // rather than from a previous translation.
    lbTitle->setText(Tr(FTitle));
    if (btnDisksAndFolders != nullptr) {
        btnDisksAndFolders->setText(Tr("Disks and Folders"));
    }
}

} // namespace korvane
