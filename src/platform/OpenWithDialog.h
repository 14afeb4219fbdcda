#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace platform {

// Our own "open with" chooser: the applications that know the file's type first, then every other one, and a
// button to pick any program. chosen() is a desktop id or a program path.
class OpenWithDialog : public QDialog {
    Q_OBJECT
public:
    OpenWithDialog(const QString& path, QWidget* parent = nullptr);
    QString chosen() const { return chosen_; }

private:
    void Browse();
    void Accept();

    QListWidget* list_ = nullptr;
    QString chosen_;
};

}
