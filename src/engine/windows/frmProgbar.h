#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

// The progress window: archive, its folder, the entry in hand, the output folder, the bytes written, a progress
// bar, and the abort button with its three-way question. One instance, loaded when first used and unloaded
// (destroyed) when closed, so every showing starts from the fixed layout.
class frmProgbar : public QWidget {
    Q_OBJECT
public:
    static frmProgbar* Instance();      // loads the window when it is not loaded
    static frmProgbar* Loaded();        // nullptr while not loaded
    static void Unload();

    std::array<QLabel*, 10> Lb{};
    QWidget* Picture1 = nullptr;
    QPushButton* Command1 = nullptr;

    intptr_t hWnd() const { return hWnd_; }

    // The abort question; answers the box's code (6 Yes, 7 No, 2 Cancel).
    int Command1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmProgbar();
    ~frmProgbar() override;
    void Form_Load();
    void Form_Unload();

    intptr_t hWnd_ = 0;
};
