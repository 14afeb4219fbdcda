#pragma once

#include <QDialog>
#include <QString>

namespace platform {

// Our own properties view of one file or folder: name, type, place, size, dates and permissions.
class PropertiesDialog : public QDialog {
    Q_OBJECT
public:
    PropertiesDialog(const QString& path, QWidget* parent = nullptr);
};

// The permission text "rwxr-x---" of a file's mode bits.
QString PermissionText(unsigned mode);

}
