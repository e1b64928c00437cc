/*
 * Builds a labelled skin combo box from a field label, a three-slice edit frame, an editable
 * QComboBox fitted to the frame's inner span, and a white arrow panel over the box's right end
 * that opens the list. Everything is done in the constructor, with each part a child of parent. A
 * hook on the box's model stops Qt from picking the first item when items are added to a box with
 * no selection, so the initial text survives filling.
 */
#include "widgets/vx_combobox.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <memory>
#include <utility>

#include "widgets/accessible_controls.h"
#include "widgets/choice_edit.h"
#include "widgets/field_label.h"
#include "widgets/fonts.h"
#include "widgets/skin.h"
#include "widgets/three_slice.h"

namespace tavro {
namespace {

// The arrow panel is a 19 px square set 1 px below the box's top, inside the box's 20 px height.
constexpr int kComboHeight = 20;
constexpr int kArrowPanelSize = 19;

// Qt selects the first item of an empty box as soon as one is added; the
// toolkit's box keeps no selection (and its text) until one is made.
void KeepNoSelectionWhenFilled(QComboBox* combo) {
  // Index and text before an insertion, shared by both lambdas; -1 means nothing was selected.
  auto before = std::make_shared<std::pair<int, QString>>(-1, QString());
  QAbstractItemModel* model = combo->model();
  QPointer<QComboBox> box = combo;
  QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, combo, [box, before] {
    // Records the state before each insertion, so the lambda below can tell whether Qt made the
    // selection.
    if (box) *before = {box->currentIndex(), box->currentText()};
  });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, [box, before] {
    // It acts only when nothing was selected before and something is selected now, so a box that
    // had a selection keeps it.
    if (!box || before->first != -1 || box->currentIndex() == -1) return;
    box->setCurrentIndex(-1);
    // Clearing the index also clears the edit text, so the recorded text is put back: a box
    // showing "abc" still shows "abc" after its first addItem, with no item selected.
    box->setEditText(before->second);
  });
}

}  // namespace

vx_combobox::vx_combobox(QWidget* parent, int top, int left, int middleWidth, int gap,
                         const QString& labelText, const QString& initialText) {
  label = NewFieldLabel(parent, labelText, top, left);
  // The frame starts 3 px above top and gap px right of the label's left.
  frame_pictures = BuildEditFrame(parent, top - 3, left + gap, middleWidth);
  const InnerSpan span = InnerSpanOf(frame_pictures);
  const QPixmap arrow = LoadSkinBitmap(QStringLiteral("style/arrow.bmp"));

  combo = new QComboBox(parent);
  // The toolkit's combo box takes typed text as well as list items.
  combo->setEditable(true);
  InstallChoiceEdit(combo, kArrowPanelSize);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setFrame(false);
  combo->setFont(SizedFont(parent->font(), 8));
  QPalette comboPalette = combo->palette();
  comboPalette.setColor(QPalette::Text, Qt::black);
  comboPalette.setColor(QPalette::Base, Qt::white);
  comboPalette.setColor(QPalette::Button, Qt::white);
  combo->setPalette(comboPalette);
  combo->setGeometry(span.left, top, span.width, kComboHeight);
  // The text is set before the hook is installed and before any items exist.
  combo->setEditText(initialText);
  KeepNoSelectionWhenFilled(combo);
  NameByLabel(combo, label, labelText);
  MarkFocus(combo);

  arrow_panel = new QFrame(parent);
  arrow_panel->setFrameShape(QFrame::NoFrame);
  arrow_panel->setAutoFillBackground(true);
  QPalette panelPalette = arrow_panel->palette();
  panelPalette.setColor(QPalette::Window, Qt::white);
  arrow_panel->setPalette(panelPalette);
  // The panel covers the box's last 19 px: a box at x 100 that is 120 wide puts it at 201.
  arrow_panel->setGeometry(combo->x() + combo->width() - kArrowPanelSize, top + 1, kArrowPanelSize,
                           kArrowPanelSize);
  arrow_panel->raise();

  arrow_picture = NewPicture(arrow_panel, arrow);
  arrow_picture->move((kArrowPanelSize - arrow.width()) / 2, (kArrowPanelSize - arrow.height()) / 2);
  arrow_picture->setCursor(Qt::PointingHandCursor);

  QPointer<QComboBox> box = combo;
  QObject::connect(arrow_picture, &ClickableLabel::clicked, arrow_picture, [box] {
    // Clicks on a deleted or disabled box are ignored, so its list stays closed.
    if (!box || !box->isEnabled()) return;
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
  });
}

}  // namespace tavro
