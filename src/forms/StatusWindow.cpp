#include "forms/StatusWindow.h"

#include <QLabel>

StatusWindow::StatusWindow(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this))
{
    setSizeGripEnabled(true);
    // The bar lies over the bottom of the panes: it paints its own background so that nothing shows through.
    setAutoFillBackground(true);
    text_->setTextFormat(Qt::PlainText);
    addWidget(text_, 1);
}

void StatusWindow::SetText(const QString& text) { text_->setText(text); }
QString StatusWindow::Text() const { return text_->text(); }
