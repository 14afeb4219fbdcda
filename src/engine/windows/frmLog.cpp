#include "engine/windows/frmLog.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmLog::frmLog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("結果"));
    Text1 = new QPlainTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setFont(QFont(QStringLiteral("Noto Sans CJK JP")));
    Cmd[0] = new QPushButton(QStringLiteral("OK"), this);
    Cmd[1] = new QPushButton(QStringLiteral("クリップボードにコピー(&C)"), this);
    Cmd[0]->setAutoDefault(false);
    Cmd[1]->setAutoDefault(false);
    Cmd[0]->setDefault(true);   // Enter closes the window wherever the focus stands

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Cmd[0]);
    buttons->addWidget(Cmd[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    resize(560, 400);

    // Esc closes through QDialog::reject, as OK does; Enter through the default button.
    connect(Cmd[0], &QPushButton::clicked, this, [this] { Cmd_Click(0); });
    connect(Cmd[1], &QPushButton::clicked, this, [this] { Cmd_Click(1); });
}

void frmLog::Cmd_Click(int index)
{
    if (index == 0) {
        accept();
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(Text1->toPlainText());
}
