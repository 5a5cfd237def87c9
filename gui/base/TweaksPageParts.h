#pragma once

#include <QString>

#include <initializer_list>
#include <string_view>
#include <utility>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace korvane {

class TCalloutLabel;

// What the three tweak pages share: the crumbs "Disks and Folders" and the page's own name at
// the top, the "Go Back" button at the bottom right, both leading back to the drives page.
struct TTweaksPageParts {
    QWidget* ltNavigation = nullptr;
    QPushButton* crDisksAndFolders = nullptr;
    TCalloutLabel* lbRootPath = nullptr;
    QWidget* ltBottom = nullptr;
    QPushButton* btnGoBack = nullptr;
};

// Gives page its background and style, and a top-to-bottom layout with the crumbs first; the
// caller adds its content and then calls AddBottomBar.
QVBoxLayout* BuildTweaksPage(QWidget* page, TTweaksPageParts& parts);
void AddBottomBar(QWidget* page, QVBoxLayout* layout, TTweaksPageParts& parts);

// The two switch pages: their content column, opened by the info picture beside the page's
// description, a wrapped label named `name` handed back in `description`.
QVBoxLayout* BuildSwitchPageContent(QWidget* page, const char* name, QLabel*& description);
// A framed row of radio buttons, one exclusive group.
QWidget* MakeRadioBox(const char* name, QWidget* parent,
                      std::initializer_list<std::pair<const char*, QRadioButton**>> radios,
                      QButtonGroup*& group);
// Checks the button, or leaves all unchecked for null; the group stays exclusive for the user.
void CheckOnly(QButtonGroup* group, QRadioButton* button);

// Sets the crumbs' and the button's texts and widths from the current language.
void TranslateTweaksPage(TTweaksPageParts& parts, std::string_view rootCaption);

// The width of a text in a control's font, on one line.
int TextWidth(const QWidget* control, const QString& text);

// A radio button as wide as its text needs.
void SizeRadioToText(QRadioButton* radio);

// A description whose first characters (the feature's name) show in white.
void SetLeadColouredText(QLabel* label, const QString& text, int leadLength);

} // namespace korvane
