#pragma once
// The strip's notice (mainWindow().strip_notice): a refused click says so
// where the operator looks, for a few seconds (NoticeOnStrip).
#include <QLabel>

namespace tavro {

QLabel* NewStripNotice(QWidget* window);

}  // namespace tavro
