#include "app/main_window/strip_notice.h"

namespace tavro {

QLabel* NewStripNotice(QWidget* window) {
  auto* notice = new QLabel(window);
  notice->setObjectName(QStringLiteral("strip_notice"));
  notice->setAccessibleName(QStringLiteral("Notice"));
  notice->setAlignment(Qt::AlignCenter);
  // Between the strip and the pages, dark on the light band.
  notice->setStyleSheet(QStringLiteral("color: rgb(176, 64, 0); font-weight: bold;"));
  notice->setGeometry(20, 114, 698, 20);
  notice->hide();
  return notice;
}

}  // namespace tavro
