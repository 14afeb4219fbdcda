#pragma once

#include <QDialog>

#include <array>

class QPlainTextEdit;
class QPushButton;

// The result window: one whole result text, read-only, with a copy to the clipboard.
class frmLog : public QDialog {
    Q_OBJECT
public:
    explicit frmLog(QWidget* owner = nullptr);

    QPlainTextEdit* Text1 = nullptr;
    std::array<QPushButton*, 2> Cmd{};

    void Cmd_Click(int index);
};
