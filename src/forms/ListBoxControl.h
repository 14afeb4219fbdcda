#pragma once

#include <QListWidget>

#include <cstdint>

// What the list-box controls (folder list, file list) share: the focus, key and mouse events as their handlers
// take them (virtual-key codes, mouse positions in twips), and the window handle.
class ListBoxControl : public QListWidget {
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr) : QListWidget(parent) {}

    intptr_t hWnd();

signals:
    void GotFocus();
    void KeyUp(int keyCode, int shift);
    void MouseUp(int button, int shift, int xTwips, int yTwips);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
