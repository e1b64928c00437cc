#pragma once
// What the skinned controls are to the keyboard and to assistive
// technology (a screen reader, a line's automation through the desktop's
// accessibility bus). A skinned button is a caption label over pictures, a
// gauge a plain painted widget: without this they would be read as labels
// and graphics with nothing to press.
#include <QLabel>
#include <QWidget>

#include "widgets/clickable_label.h"

namespace tavro {

enum class SkinRole {
  kButton,   // a push button named by its caption
  kPageTab,  // the caption of a page's tab
};

// Makes `caption` the face of a button (or a page tab): it takes the focus
// from the keyboard (Tab), Space or Enter presses it, the skin draws a focus
// frame around it while it has the focus, and the accessibility tree shows
// it as a push button (page tab) named by its caption, whatever the caption
// becomes, with a "press" action that does what a click does.
void MakeSkinButton(ClickableLabel* caption, SkinRole role = SkinRole::kButton);

// Marks a page tab's caption as the selected tab or not.
void SetSkinTabSelected(ClickableLabel* caption, bool selected);

// The skin's focus frame on a field's edit box or a choice's box: a
// read-only field shows no text cursor, so the frame shows where the focus is.
void MarkFocus(QWidget* control);

// The interfaces of the kit's own widgets (skinned buttons and tabs, bar
// gauges, the echo chart with the fields drawn on it). Idempotent; the main
// window installs it before it builds anything.
void InstallSkinAccessibility();

// Names `edit` (or a combo box) by its own label rather than by the group
// it stands in, with the unit as its description, and ties the label to it.
void NameByLabel(QWidget* control, QLabel* label, const QString& name,
                 const QString& description = QString());

}  // namespace tavro
