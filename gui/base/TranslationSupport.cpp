/*
 * Passes English texts through the language controller as Qt text, and translates again, in place,
 * the labels and buttons of a widget tree.
 */
#include "gui/base/TranslationSupport.h"

#include "common/LanguageController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace korvane {

namespace {

QString Translated(const QString& text) {
    auto translated = QString::fromStdString(TranslateText(text.toStdString()));
    translated.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return translated;
}

void TranslateOne(QWidget* widget) {
    // Only labels and QAbstractButton subclasses (push, radio and check buttons) are handled;
    // empty texts are left as they are.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->textFormat() != Qt::RichText && !label->text().isEmpty()) {
            label->setText(Translated(label->text()));
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!button->text().isEmpty()) {
            button->setText(Translated(button->text()));
        }
    }
}

} // namespace

QString Tr(std::string_view english) {
    // The explicit size lets a string_view without a terminating zero convert correctly; the const
    // char* and std::string overloads both end here.
    return Translated(QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size())));
}

QString Tr(const QString& english) {
    return Translated(english);
}

QString Tr(const char* english) {
    return Tr(std::string_view(english));
}

QString Tr(const std::string& english) {
    return Tr(std::string_view(english));
}

void TranslateTextObjects(QWidget* root) {
    if (root == nullptr) {
        return;
    }
    TranslateOne(root);
    // findChildren searches recursively, so widgets at any depth are reached; root is not among
    // them, hence the separate call above.
    for (auto* child : root->findChildren<QWidget*>()) {
        TranslateOne(child);
    }
}

} // namespace korvane
