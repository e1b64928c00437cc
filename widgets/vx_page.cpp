/*
 * Builds a four-tab page: tab pictures in a row, a stretched body picture below them, white
 * captions over the tabs, and one flat group box per tab over the body. The tab-switching data
 * lives in a TabState that is shared by the page and by every click connection. Clicks and showTab
 * both go through TabState::show, which swaps the tab bitmaps, marks the selected caption and
 * shows one body. Tab 0 is selected at start.
 */
#include "widgets/vx_page.h"

#include <QPointer>
#include <memory>

#include "widgets/accessible_controls.h"
#include "widgets/fonts.h"
#include "widgets/skin.h"
#include "widgets/skin_group_box.h"
#include "widgets/tag.h"
#include "widgets/three_slice.h"

namespace tavro {
namespace {

// Tab captions, which are also the accessible names of the bodies.
const char* const kTabCaptions[4] = {"Parameter", "Chart", "Calibration", "Setting"};
// The body picture starts this far below the top of the tabs.
constexpr int kTabHeight = 30;
const QColor kBodyColour(248, 248, 248);

}  // namespace

// What a tab click needs. Shared with the click connections, so a click
// still works (or does nothing) whatever becomes of the vx_page object.
struct vx_page::TabState {
  // Guarded pointers: a deleted widget reads as null and show skips it.
  std::array<QPointer<ClickableLabel>, 4> tabs;
  std::array<QPointer<ClickableLabel>, 4> captions;
  std::array<QPointer<QGroupBox>, 4> bodies;
  QPixmap active;
  QPixmap inactive;
  // The last valid index passed to show; it starts at 0 to match the constructor.
  int current = 0;

  // An out-of-range index changes nothing, current included: show(4) returns at once.
  void show(int index) {
    if (index < 0 || index >= 4) return;
    current = index;
    for (int i = 0; i < 4; ++i) {
      if (tabs[i]) {
        tabs[i]->setPixmap(i == index ? active : inactive);
        tabs[i]->update();
      }
      if (captions[i]) SetSkinTabSelected(captions[i], i == index);
    }
    // Show the new body before hiding the old one: focus stays on the page.
    if (bodies[index]) bodies[index]->setVisible(true);
    for (int i = 0; i < 4; ++i) {
      if (i != index && bodies[i]) bodies[i]->setVisible(false);
    }
  }
};

vx_page::vx_page(QWidget* ownerWidget, int top, int left, int bodyHeight, int bodyWidth)
    : owner(ownerWidget), state_(std::make_shared<TabState>()) {
  state_->active = LoadSkinBitmap(QStringLiteral("style/page_title_1st.bmp"));
  state_->inactive = LoadSkinBitmap(QStringLiteral("style/page_title_2nd.bmp"));
  for (int i = 0; i < 4; ++i) {
    pictures[i] = NewPicture(owner, i == 0 ? state_->active : state_->inactive);
    // Tabs are laid side by side at their bitmap's width: tabs 100 wide sit at left, left+100,
    // left+200 and left+300.
    pictures[i]->move(left + i * pictures[i]->width(), top);
    pictures[i]->setCursor(Qt::PointingHandCursor);
    state_->tabs[i] = pictures[i];
  }
  const QPixmap body = LoadSkinBitmap(QStringLiteral("style/page.bmp"));
  pictures[4] = NewStretchedPicture(owner, body, QSize(bodyWidth, bodyHeight));
  // The body starts 1 px left of the first tab and 30 px below the tab row, and it is raised over
  // the tabs.
  pictures[4]->move(pictures[0]->x() - 1, pictures[1]->y() + kTabHeight);
  pictures[4]->raise();

  for (int i = 0; i < 4; ++i) {
    tab_captions[i] = new ClickableLabel(owner);
    tab_captions[i]->setText(QString::fromUtf8(kTabCaptions[i]));
    tab_captions[i]->setFont(SkinFont(QStringLiteral("Calibri"), 12, true));
    QPalette palette = tab_captions[i]->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    tab_captions[i]->setPalette(palette);
    tab_captions[i]->setAlignment(Qt::AlignCenter);
    // Each caption covers its tab, moved 5 px down.
    tab_captions[i]->setGeometry(pictures[i]->geometry().translated(0, 5));
    tab_captions[i]->setCursor(Qt::PointingHandCursor);
    SetTag(tab_captions[i], i);
    MakeSkinButton(tab_captions[i], SkinRole::kPageTab);
    SetSkinTabSelected(tab_captions[i], i == 0);
    state_->captions[i] = tab_captions[i];
  }

  const QRect bodyRect = pictures[4]->geometry();
  for (int i = 0; i < 4; ++i) {
    // Flat: the page picture around the body draws its frame.
    auto* box = new SkinGroupBox(owner);
    box->setObjectName(QStringLiteral("page_body_%1").arg(i));
    box->setFlat(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, kBodyColour);
    palette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(palette);
    box->setFont(SkinFont(QStringLiteral("Calibri"), 12, true));
    // Each body is inset 5 px left and right and 4 px top and bottom: a 400 by 300 body picture
    // gives 390 by 292.
    box->setGeometry(bodyRect.x() + 5, bodyRect.y() + 4, bodyRect.width() - 10,
                     bodyRect.height() - 8);
    box->setVisible(i == 0);
    box->setAccessibleName(QString::fromUtf8(kTabCaptions[i]));
    bodies[i] = box;
    state_->bodies[i] = box;
  }

  // Each lambda holds its own copy of the shared pointer, so the state outlives the page for as
  // long as any connection lives, and each lambda captures its own i.
  std::shared_ptr<TabState> state = state_;
  for (int i = 0; i < 4; ++i) {
    for (ClickableLabel* trigger : {pictures[i], tab_captions[i]}) {
      QObject::connect(trigger, &ClickableLabel::clicked, trigger, [state, i] { state->show(i); });
    }
  }
}

// Goes through the same path as a click.
void vx_page::showTab(int index) { state_->show(index); }

int vx_page::currentTab() const { return state_->current; }

}  // namespace tavro
