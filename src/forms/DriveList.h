#pragma once

#include <QComboBox>
#include <QString>

#include <cstdint>

// The drive list: one row per mounted volume a user cares about, by its root (mount point with a trailing "/").
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    // The root of the selected volume, with its trailing "/".
    QString Drive() const;
    // Selects the volume holding path (given a root or any path on it); fires Change when the drive differs.
    // Throws FormsError when the volume's root cannot be entered (a drive without a medium).
    void SetDrive(const QString& path);
    // Shows the volume holding path without firing Change: the folder list moved across a mount point.
    void FollowPath(const QString& path);
    // Reads the mount table again, keeping the selected drive.
    void Refresh();

    intptr_t hWnd();

signals:
    void Change();
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    int RowOfRoot(const QString& root);   // adds a row for a root that the volume list left out
    void Select(int row, bool notify);

    bool quiet_ = false;
};
