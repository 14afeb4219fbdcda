#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input dialog: archive passwords and new names. Created for one showing and destroyed after it.
class frmDialog : public QDialog {
    Q_OBJECT
public:
    explicit frmDialog(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QCheckBox* Check1 = nullptr;
    std::array<QPushButton*, 2> Cmd{};

    void Check1_Click();
    void Cmd_Click(int index);
};
