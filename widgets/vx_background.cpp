/*
 * Dresses an existing window in the skin. The constructor makes the window borderless, lays ten
 * frame bitmaps around and behind it, and builds the title strip: an ID edit, a baud-rate box and
 * a port box with arrow panels, and four captioned buttons, the last of which closes the window.
 * It then adds a progress bar in the footer. Each strip piece is placed from the right edge of the
 * piece before it, so the order of creation sets the layout. Every part is a child of the window
 * (or of an arrow panel), so Qt deletes it with its parent, and any unreadable bitmap makes
 * LoadSkinBitmap throw out of the constructor.
 */
#include "widgets/vx_background.h"

#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "widgets/accessible_controls.h"
#include "widgets/choice_edit.h"
#include "widgets/fonts.h"
#include "widgets/press_effect.h"
#include "widgets/skin.h"
#include "widgets/strip_captions.h"
#include "widgets/tag.h"
#include "widgets/three_slice.h"
#include "widgets/window_shape.h"

namespace tavro {
namespace {

// Index into kFrameFiles and frame_pictures, and the tag each frame picture gets, so its order
// must match kFrameFiles.
enum Frame {
  kTopEdge,
  kCentre,
  kBottomEdge,
  kTopLeft,
  kLeftEdge,
  kBottomLeft,
  kTopRight,
  kRightEdge,
  kBottomRight,
  kLogo,
};

// One file per Frame value, in the same order; the loading loop reads exactly these ten.
const char* const kFrameFiles[10] = {
    "style/center_up_2.bmp", "style/center.bmp",       "style/center_down.bmp",
    "style/left_up_2.bmp",   "style/left_center.bmp",  "style/left_down.bmp",
    "style/right_up_2.bmp",  "style/right_center.bmp", "style/right_down.bmp",
    "style/logo.bmp",
};

// Items of the baud-rate box in list order; the strip shows "9600" at start.
const char* const kBaudRates[8] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};

// Size of both strip boxes. An arrow panel of 18 by 21 covers the right end of each box, and the
// same width is passed to InstallChoiceEdit.
constexpr int kStripComboWidth = 70;
constexpr int kStripComboHeight = 20;
constexpr int kArrowPanelWidth = 18;
constexpr int kArrowPanelHeight = 21;

// The first x to the right of w in its parent's coordinates: a widget at x 20 that is 30 wide
// gives 50.
int RightEdge(const QWidget* w) { return w->x() + w->width(); }

// The progress bar stands in front of everything, including what the
// window builds after the strip. The filter lives and dies with the bar.
class KeepInFront : public QObject {
 public:
  // The filter is a child of the bar, so it is deleted with the bar, but it watches the window the
  // bar sits in.
  KeepInFront(QWidget* window, QWidget* front) : QObject(front), front_(front) {
    window->installEventFilter(this);
  }

 protected:
  // A newly added child is stacked above its siblings and could hide the bar, so the bar is raised
  // again on every ChildAdded from its parent. Once the bar is gone, front_ is null and nothing
  // happens. Returning false lets every event carry on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && front_ && watched == front_->parent()) {
      front_->raise();
    }
    return false;
  }

 private:
  QPointer<QWidget> front_;
};

// The label is sized to its text, so RightEdge of the label gives the place where the control
// after it starts.
QLabel* NewStripLabel(QWidget* window, const QString& text, int top, int left) {
  auto* label = new QLabel(text, window);
  label->setFont(SkinFont(QStringLiteral("Calibri"), 12, true));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// NoInsert keeps typed text out of the list: a port typed by hand is shown but not added as an
// item.
QComboBox* NewStripCombo(QWidget* window, int top, int left) {
  auto* combo = new QComboBox(window);
  combo->setEditable(true);
  InstallChoiceEdit(combo, kArrowPanelWidth);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setFrame(false);
  combo->setFont(SizedFont(window->font(), 8, true));
  QPalette palette = combo->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Button, Qt::white);
  combo->setPalette(palette);
  combo->setGeometry(left, top, kStripComboWidth, kStripComboHeight);
  return combo;
}

}  // namespace

// W and H are read once, so the window must already have its final size. Nothing here moves the
// parts if it is resized later.
vx_background::vx_background(QWidget* dressed) : window(dressed) {
  MakeBorderless(window);
  const int W = window->width();
  const int H = window->height();

  // The bitmaps are kept at their natural size for the layout below, while the labels stretch them
  // to whatever geometry they get.
  std::array<QPixmap, 10> pix;
  for (int i = 0; i < 10; ++i) {
    pix[i] = LoadSkinBitmap(QString::fromUtf8(kFrameFiles[i]));
    frame_pictures[i] = new ClickableLabel(window);
    frame_pictures[i]->setPixmap(pix[i]);
    frame_pictures[i]->setScaledContents(true);
    // Each frame picture's tag is its Frame index.
    SetTag(frame_pictures[i], i);
  }
  // Corners keep their bitmap size and the edges stretch between them: with W 800 and top corners
  // 40 wide, the top edge starts at 40 and is 720 wide.
  const QSize tl = pix[kTopLeft].size(), bl = pix[kBottomLeft].size();
  const QSize tr = pix[kTopRight].size(), br = pix[kBottomRight].size();
  const int leftEdgeW = pix[kLeftEdge].width(), rightEdgeW = pix[kRightEdge].width();
  const int topEdgeH = pix[kTopEdge].height(), bottomEdgeH = pix[kBottomEdge].height();

  frame_pictures[kTopLeft]->setGeometry(0, 0, tl.width(), tl.height());
  frame_pictures[kBottomLeft]->setGeometry(0, H - bl.height(), bl.width(), bl.height());
  frame_pictures[kTopRight]->setGeometry(W - tr.width(), 0, tr.width(), tr.height());
  frame_pictures[kBottomRight]->setGeometry(W - br.width(), H - br.height(), br.width(),
                                            br.height());
  frame_pictures[kLeftEdge]->setGeometry(0, tl.height(), leftEdgeW,
                                         H - tl.height() - bl.height());
  frame_pictures[kRightEdge]->setGeometry(W - rightEdgeW, tr.height(), rightEdgeW,
                                          H - tr.height() - br.height());
  frame_pictures[kTopEdge]->setGeometry(tl.width(), 0, W - tl.width() - tr.width(), topEdgeH);
  frame_pictures[kBottomEdge]->setGeometry(bl.width(), H - bottomEdgeH,
                                           W - bl.width() - br.width(), bottomEdgeH);
  frame_pictures[kCentre]->setGeometry(leftEdgeW, topEdgeH, W - leftEdgeW - rightEdgeW,
                                       H - topEdgeH - bottomEdgeH);
  // The logo is centred across the top: W 800 and a logo 200 wide give x 300.
  frame_pictures[kLogo]->setGeometry((W - pix[kLogo].width()) / 2, 0, pix[kLogo].width(),
                                     pix[kLogo].height());
  // The corners and edges overlap the centre; they lie over it.
  for (int i : {kTopEdge, kBottomEdge, kLeftEdge, kRightEdge, kTopLeft, kBottomLeft, kTopRight,
                kBottomRight, kLogo}) {
    frame_pictures[i]->raise();
  }
  ShapeWindowByPictures(window, std::vector<QLabel*>(frame_pictures.begin(), frame_pictures.end()));

  // The lambdas hold a guarded pointer, so a press that comes after the window is gone does
  // nothing.
  QPointer<QWidget> dragged = window;
  // The logo and the three top pieces form the title area, and pressing any of them drags the
  // window.
  for (int i : {kLogo, kTopLeft, kTopEdge, kTopRight}) {
    QObject::connect(frame_pictures[i], &ClickableLabel::pressed, frame_pictures[i], [dragged] {
      if (dragged) StartWindowDrag(dragged);
    });
  }

  // The strip row sits two thirds of the way down the top-left corner, rounded down by integer
  // division: a corner 61 high gives 40.
  stripRow_ = tl.height() * 2 / 3;
  const int row = stripRow_;

  strip_labels[0] = NewStripLabel(window, QStringLiteral("ID:"), row, 20);
  strip_labels[1] = NewStripLabel(window, QStringLiteral("BaudRate:"), row, 132);

  // The backings sit 6 px above the row: one starts at the ID label's right edge, one at the baud
  // label's right edge, and the third 3 px past the second.
  const QPixmap backing = LoadSkinBitmap(QStringLiteral("style/title_edit.bmp"));
  backing_pictures[0] = NewPicture(window, backing);
  backing_pictures[0]->move(RightEdge(strip_labels[0]), row - 6);
  backing_pictures[1] = NewPicture(window, backing);
  backing_pictures[1]->move(RightEdge(strip_labels[1]), row - 6);
  backing_pictures[2] = NewPicture(window, backing);
  backing_pictures[2]->move(RightEdge(backing_pictures[1]) + 3, row - 6);

  // The ID edit starts at "1" and sits 10 px right of its label and 2 px below the row.
  edit = new QLineEdit(QStringLiteral("1"), window);
  edit->setFrame(false);
  edit->setFont(SizedFont(window->font(), 10, true));
  QPalette editPalette = edit->palette();
  editPalette.setColor(QPalette::Text, Qt::black);
  editPalette.setColor(QPalette::Base, Qt::white);
  edit->setPalette(editPalette);
  edit->setGeometry(RightEdge(strip_labels[0]) + 10, row + 2, 50, 16);

  // The baud box starts 7 px right of its label, and the port box starts 18 px right of the baud
  // box.
  combos[0] = NewStripCombo(window, row, RightEdge(strip_labels[1]) + 7);
  for (const char* rate : kBaudRates) combos[0]->addItem(QString::fromUtf8(rate));
  combos[0]->setCurrentText(QStringLiteral("9600"));
  combos[1] = NewStripCombo(window, row, RightEdge(combos[0]) + 18);
  // The port box lists COM1 to COM99 and shows COM1.
  for (int n = 1; n <= 99; ++n) combos[1]->addItem(QStringLiteral("COM%1").arg(n));
  combos[1]->setCurrentText(QStringLiteral("COM1"));
  NameByLabel(edit, strip_labels[0], strip_labels[0]->text());
  NameByLabel(combos[0], strip_labels[1], strip_labels[1]->text());
  // The port box has no label of its own, so it gets its name text directly.
  NameByLabel(combos[1], nullptr, QStringLiteral("Port"));
  for (QWidget* control : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combos[0]),
                           static_cast<QWidget*>(combos[1])}) {
    MarkFocus(control);
  }

  // Each arrow panel is a white 18 by 21 panel over the right end of its box, on the same row. The
  // arrow is centred in it: an arrow 8 wide sits at x 5.
  const QPixmap arrow = LoadSkinBitmap(QStringLiteral("style/arrow.bmp"));
  for (int i = 0; i < 2; ++i) {
    arrow_panels[i] = new QFrame(window);
    arrow_panels[i]->setFrameShape(QFrame::NoFrame);
    arrow_panels[i]->setAutoFillBackground(true);
    QPalette palette = arrow_panels[i]->palette();
    palette.setColor(QPalette::Window, Qt::white);
    arrow_panels[i]->setPalette(palette);
    arrow_panels[i]->setGeometry(RightEdge(combos[i]) - kArrowPanelWidth, row, kArrowPanelWidth,
                                 kArrowPanelHeight);
    arrow_pictures[i] = NewPicture(arrow_panels[i], arrow);
    arrow_pictures[i]->move((kArrowPanelWidth - arrow.width()) / 2,
                            (kArrowPanelHeight - arrow.height()) / 2);
    arrow_pictures[i]->setCursor(Qt::PointingHandCursor);
    // Guarded, so a click after the box is deleted does nothing.
    QPointer<QComboBox> box = combos[i];
    QObject::connect(arrow_pictures[i], &ClickableLabel::clicked, arrow_pictures[i], [box] {
      // A disabled box must not change: its list stays closed.
      if (!box || !box->isEnabled()) return;
      // The box takes focus first, so the list opens from a focused box.
      box->setFocus(Qt::MouseFocusReason);
      box->showPopup();
    });
  }

  const QPixmap button = LoadSkinBitmap(QStringLiteral("style/button.bmp"));
  // The buttons are spaced 85 px apart, starting 18 px past the port box: a port box ending at 400
  // puts them at 418, 503, 588 and 673.
  for (int i = 0; i < 4; ++i) {
    const int left = RightEdge(combos[1]) + 18 + 85 * i;
    button_pictures[i] = NewPicture(window, button);
    button_pictures[i]->move(left, row - 6);
    // Picture and caption share the tag i. Per strip_captions.h, i follows StripButton order, and
    // index 3 is Exit.
    SetTag(button_pictures[i], i);
    button_captions[i] = new ClickableLabel(window);
    button_captions[i]->setText(kStripStartCaptions[i]);
    button_captions[i]->setFont(SkinFont(QStringLiteral("Calibri"), 12, true));
    QPalette palette = button_captions[i]->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    // Disabled captions turn grey, and enabled ones stay black.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 134, 140));
    button_captions[i]->setPalette(palette);
    button_captions[i]->setAlignment(Qt::AlignCenter);
    // The caption covers its picture exactly, so the click lands on the caption.
    button_captions[i]->setGeometry(button_pictures[i]->geometry());
    button_captions[i]->setCursor(Qt::PointingHandCursor);
    SetTag(button_captions[i], i);
    MakeSkinButton(button_captions[i]);
    AttachPressEffect(button_captions[i], {button_pictures[i], button_captions[i]},
                      {button_pictures[i], button_captions[i]});
  }
  // Both the picture and the caption of Exit close the window. The connections are stored so that
  // replaceExitHandler can remove exactly these two.
  for (ClickableLabel* trigger : {button_pictures[3], button_captions[3]}) {
    exitConnections_.push_back(
        QObject::connect(trigger, &ClickableLabel::clicked, trigger, [dragged] {
          if (dragged) dragged->close();
        }));
  }

  // Edit, boxes and arrows lie over their backing pictures.
  edit->raise();
  for (int i = 0; i < 2; ++i) {
    combos[i]->raise();
    arrow_panels[i]->raise();
  }

  // The bar runs from 0 to 10 with no text and starts empty.
  progress_bar = new QProgressBar(window);
  progress_bar->setRange(0, 10);
  progress_bar->setValue(0);
  progress_bar->setTextVisible(false);
  // Groove and bar in the footer's slate and the skin's accent.
  QPalette barPalette = progress_bar->palette();
  barPalette.setColor(QPalette::Base, QColor(44, 56, 70));
  barPalette.setColor(QPalette::Window, QColor(44, 56, 70));
  barPalette.setColor(QPalette::Highlight, QColor(72, 150, 210));
  // The plain bar of the classic style: the live monitor steps it every
  // 10 ms, and the rounded, shaded bar costs ten times as much to paint,
  // which lengthened every wait by 5 %. Its frame takes the groove's slate.
  if (QStyle* plain = QStyleFactory::create(QStringLiteral("Windows"))) {
    plain->setParent(progress_bar);
    progress_bar->setStyle(plain);
    for (QPalette::ColorRole role : {QPalette::Light, QPalette::Midlight, QPalette::Mid,
                                     QPalette::Dark, QPalette::Shadow, QPalette::Button}) {
      barPalette.setColor(role, QColor(44, 56, 70));
    }
  }
  progress_bar->setPalette(barPalette);
  // The bar starts 20 px right of the bottom-left corner, ends 20 px short of the right edge and
  // sits 32 px above the bottom, 15 px high: with W 800 and the corner at x 0, it spans 20 to 780.
  const int barLeft = frame_pictures[kBottomLeft]->x() + 20;
  progress_bar->setGeometry(barLeft, H - 32, W - barLeft - 20, 15);
  progress_bar->raise();
  // The filter is owned by the bar, so no pointer to it is kept.
  new KeepInFront(window, progress_bar);
}

// The handler replaces whatever is connected now, the close handler included, so after this call
// Exit only runs the handler. The new connections are stored, so a later call replaces them in
// turn. Each connection is tied to its trigger and ends when that trigger is deleted.
void vx_background::replaceExitHandler(const std::function<void()>& handler) {
  for (const QMetaObject::Connection& connection : exitConnections_) {
    QObject::disconnect(connection);
  }
  exitConnections_.clear();
  for (ClickableLabel* trigger : {button_pictures[3], button_captions[3]}) {
    exitConnections_.push_back(
        QObject::connect(trigger, &ClickableLabel::clicked, trigger, handler));
  }
}

}  // namespace tavro
