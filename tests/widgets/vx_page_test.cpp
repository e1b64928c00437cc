// vx_page: tab and body placement, tab switching.
#include <QTest>
#include <QWidget>

#include "skin_fixture.h"
#include "widgets/tag.h"
#include "widgets/vx_page.h"

namespace tavro {
namespace {

using VxPage = test::SkinFixture;

// The active picture is page_title_1st, filled (40,90,150), and the inactive one is grey, so one
// pixel tells them apart.
bool ShowsActiveTab(const ClickableLabel* tab) {
  return tab->pixmap().toImage().pixelColor(5, 5) == QColor(40, 90, 150);
}

TEST_F(VxPage, TabsSideBySideBodyThirtyBelowAndBodiesInsideIt) {
  WriteAll();  // tabs 100 x 30
  QWidget owner;
  vx_page page(&owner, 140, 16, 565, 715);
  for (int i = 0; i < 4; ++i) {
    // From the expectations, 140 is the tab row's y and 16 its x: tab i sits at x = 16 + 100·i,
    // for example 316 for i = 3.
    EXPECT_EQ(page.pictures[i]->geometry(), QRect(16 + 100 * i, 140, 100, 30)) << i;
    // Each caption sits 5 pixels below its picture, at y 145.
    EXPECT_EQ(page.tab_captions[i]->geometry(), QRect(16 + 100 * i, 145, 100, 30)) << i;
    EXPECT_EQ(Tag(page.tab_captions[i]), i);
    // Body = frame inset 4 left and top, 10 narrower and 8 shorter: (16+4, 170+4, 715-10, 565-8).
    EXPECT_EQ(page.bodies[i]->geometry(), QRect(20, 174, 705, 557)) << i;
    EXPECT_EQ(page.bodies[i]->palette().color(QPalette::Window), QColor(248, 248, 248));
  }
  // The frame picture starts one pixel left of the tabs and just under them, at y 140+30.
  EXPECT_EQ(page.pictures[4]->geometry(), QRect(15, 170, 715, 565));
  EXPECT_EQ(page.tab_captions[0]->text(), "Parameter");
  EXPECT_EQ(page.tab_captions[3]->text(), "Setting");
  const QObjectList& children = owner.children();
  // A later place among the owner's children means the frame picture is stacked above the fourth
  // tab picture.
  EXPECT_GT(children.indexOf(page.pictures[4]), children.indexOf(page.pictures[3]));
}

TEST_F(VxPage, ClickingATabShowsItsBodyAndMarksIt) {
  WriteAll();
  QWidget owner;
  owner.resize(738, 765);
  vx_page page(&owner, 140, 16, 565, 715);
  owner.show();
  EXPECT_EQ(page.currentTab(), 0);
  EXPECT_TRUE(ShowsActiveTab(page.pictures[0]));
  EXPECT_FALSE(ShowsActiveTab(page.pictures[1]));

  const struct {
    ClickableLabel* target;
    int tab;
  } clicks[] = {{page.tab_captions[2], 2}, {page.pictures[1], 1}, {page.tab_captions[3], 3},
                {page.pictures[0], 0}};
  for (const auto& c : clicks) {
    // The clicks alternate between captions and pictures, so both must switch the tab; (20,10)
    // lies inside the 100x30 widgets.
    QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(page.currentTab(), c.tab);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(page.bodies[i]->isVisible(), i == c.tab) << "tab " << c.tab << " body " << i;
      EXPECT_EQ(ShowsActiveTab(page.pictures[i]), i == c.tab) << "tab " << c.tab << " pic " << i;
    }
  }
}

// A click where a tab shows, delivered as the window system does: to the
// widget under the point.
void ClickAt(QWidget& owner, const QPoint& point) {
  // childAt finds only visible children, so a hidden tab's area falls through to whatever lies
  // beneath it, or to the owner.
  QWidget* under = owner.childAt(point);
  QWidget* target = under != nullptr ? under : &owner;
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&owner, point));
}

TEST_F(VxPage, HiddenTabCannotBeChosen) {
  WriteAll();
  QWidget owner;
  owner.resize(738, 765);
  vx_page page(&owner, 140, 16, 565, 715);
  // Both the picture and the caption of tab 2 are hidden, so nothing of that tab can take the
  // click.
  page.pictures[2]->hide();
  page.tab_captions[2]->hide();
  owner.show();
  // The same click on a tab that shows chooses it.
  ClickAt(owner, page.tab_captions[1]->geometry().center());
  ASSERT_EQ(page.currentTab(), 1);
  // A hidden widget keeps its geometry, so this is the point where tab 2 would show.
  ClickAt(owner, page.tab_captions[2]->geometry().center());
  EXPECT_EQ(page.currentTab(), 1);
  EXPECT_FALSE(page.bodies[2]->isVisible());
  EXPECT_TRUE(page.bodies[1]->isVisible());
}

TEST_F(VxPage, TabClicksStillWorkAfterThePageObjectIsGone) {
  WriteAll();
  QWidget owner;
  auto page = std::make_unique<vx_page>(&owner, 140, 16, 565, 715);
  ClickableLabel* caption = page->tab_captions[1];
  QGroupBox* body = page->bodies[1];
  // The vx_page object goes, but its widgets belong to owner and stay; the tab switching must not
  // rely on the page object.
  page.reset();
  owner.show();
  caption->click();
  EXPECT_TRUE(body->isVisible());
}

}  // namespace
}  // namespace tavro
