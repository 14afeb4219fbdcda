#pragma once

#include <QLabel>

// A label for a path: its text stays the whole path (what the routines read), a path too long for the label is
// drawn cut in the middle with "…", and the tooltip shows it whole.
class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    QString ShownText() const;   // the text as drawn at the label's width

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
