#include "engine/windows/frmDialog.h"

#include "engine/operations/MainMdl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmDialog::frmDialog(QWidget* owner) : QDialog(owner)
{
    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText);
    Text1 = new QLineEdit(this);
    Check1 = new QCheckBox(QStringLiteral("パスワードにマスクをかける"), this);
    Cmd[0] = new QPushButton(QStringLiteral("OK"), this);
    Cmd[1] = new QPushButton(QStringLiteral("Cancel"), this);
    Cmd[0]->setDefault(true);
    Cmd[0]->setAutoDefault(true);
    Cmd[1]->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Check1);
    buttons->addStretch();
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
    connect(Cmd[0], &QPushButton::clicked, this, [this] { Cmd_Click(0); });
    // Esc reaches QDialog::reject, which is the Cancel button's action.
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd_Click(1); });
}

void frmDialog::Check1_Click()
{
    Text1->setEchoMode(Check1->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
}

void frmDialog::Cmd_Click(int index)
{
    if (index == 0) {
        MainMdl::SetDialogInputText(Text1->text());
        accept();
    } else {
        reject();
    }
}
