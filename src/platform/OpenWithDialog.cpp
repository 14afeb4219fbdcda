#include "platform/OpenWithDialog.h"

#include "platform/DesktopEntries.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace platform {

OpenWithDialog::OpenWithDialog(const QString& path, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("プログラムから開く"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("「%1」を開くプログラムを選んでください。")
                                     .arg(QFileInfo(path).fileName()), this));
    list_ = new QListWidget(this);
    layout->addWidget(list_);

    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QSet<QString> shown;
    auto add = [this, &shown](const DesktopApp& app) {
        if (shown.contains(app.id))
            return;
        shown.insert(app.id);
        auto* item = new QListWidgetItem(app.name.isEmpty() ? app.id : app.name, list_);
        item->setData(Qt::UserRole, app.id);
    };
    for (const DesktopApp& app : ApplicationsFor(type))
        add(app);
    for (const DesktopApp& app : AllApplications())
        add(app);
    if (list_->count() > 0)
        list_->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* browse = buttons->addButton(QStringLiteral("参照..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &OpenWithDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &OpenWithDialog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &OpenWithDialog::Accept);
    resize(420, 360);
}

void OpenWithDialog::Browse()
{
    const QString program = QFileDialog::getOpenFileName(this, QStringLiteral("プログラムの選択"),
                                                         QStringLiteral("/usr/bin"));
    if (program.isEmpty())
        return;
    if (!QFileInfo(program).isExecutable() || QFileInfo(program).isDir())
        return;   // only a program can open the file
    chosen_ = program;
    QDialog::accept();
}

void OpenWithDialog::Accept()
{
    const QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    chosen_ = item->data(Qt::UserRole).toString();
    QDialog::accept();
}

}
