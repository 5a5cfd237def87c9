/*
 * Builds the third-party licences dialog: one read-only text view in the system's fixed-width
 * font, filled from ThirdPartyNotices, above a single OK button that accepts the dialog.
 */
#include "gui/about/LicencesDialog.h"

#include "gui/base/ControlUtils.h"
#include "gui/base/TranslationSupport.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr QSize kSize(640, 520);

} // namespace

TfmLicences::TfmLicences(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmLicences"));
    setWindowTitle(Tr("Third-party licences"));
    // Starts from 640 by 520 passed through FitToScreen; resize sets only the first size, so the
    // user can still resize the dialog.
    resize(FitToScreen(kSize));
    auto* layout = new QVBoxLayout(this);
    txtNotices = new QPlainTextEdit(this);
    txtNotices->setReadOnly(true);
    // The licence texts are laid out for a fixed-width font, as Debian ships them.
    txtNotices->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping each fixed-width line stays whole, and long lines scroll sideways.
    txtNotices->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtNotices->setPlainText(ThirdPartyNotices());
    // Stretch 1 gives the text all the spare height.
    layout->addWidget(txtNotices, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace korvane
