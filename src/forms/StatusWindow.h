#pragma once

#include <QStatusBar>
#include <QString>

class QLabel;

// The status window: one part with a text, and a size grip.
class StatusWindow : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusWindow(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const;

private:
    QLabel* text_;
};
