#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace korvane {

// The third-party licences: the notices the program embeds, read-only and scrollable, with OK.
class TfmLicences : public QDialog {
    Q_OBJECT
public:
    explicit TfmLicences(QWidget* parent = nullptr);

    QPlainTextEdit* Text() const { return txtNotices; }

private:
    QPlainTextEdit* txtNotices = nullptr;
};

} // namespace korvane
