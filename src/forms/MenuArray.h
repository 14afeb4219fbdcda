#pragma once

#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

// One level of a menu as an array of items addressed by a 0-based index, which may have gaps. Items appear in
// index order inside their menu, before `before` when one is given (so that arrays share one menu). An item
// whose caption is "-" is a separator. Click carries the index of the item chosen.
class MenuArray : public QObject {
    Q_OBJECT
public:
    MenuArray(QMenu* menu, QAction* before = nullptr, QObject* parent = nullptr);

    QAction* Add(int index, const QString& caption, const QKeySequence& shortcut = {});
    bool Exists(int index) const { return items_.contains(index); }
    QAction* Item(int index) const;   // throws FormsError for an index without an item
    int LBound() const;               // 0 for an empty array
    int UBound() const;               // -1 for an empty array
    int Count() const { return int(items_.size()); }
    QMenu* Menu() const { return menu_; }

signals:
    void Click(int index);

private:
    QAction* InsertionPoint(int index) const;   // the action a new item goes before; nullptr = the end

    QMenu* menu_;
    QAction* before_;
    QMap<int, QAction*> items_;
};
