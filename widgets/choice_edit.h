#pragma once
// The edit box of the kit's combo boxes. The skinned drop arrow's panel
// covers the right end of the box, so the text keeps clear of the last
// `arrowWidth` pixels. An item is always shown from its start: picking one
// puts the cursor at its beginning, and while the box does not have the
// focus a text too wide for the room left is elided at the right (the box's
// text itself stays whole, for the operations that read it).
#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace tavro {

class ChoiceEdit : public QLineEdit {
 public:
  ChoiceEdit(QComboBox* combo, int arrowWidth);

  // The width the text may take, in pixels.
  int room() const;
  // What the box shows of its text while it does not have the focus.
  QString shownText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int arrowWidth_;
};

// Replaces the edit of an editable combo box; returns the new edit.
ChoiceEdit* InstallChoiceEdit(QComboBox* combo, int arrowWidth);

}  // namespace tavro
