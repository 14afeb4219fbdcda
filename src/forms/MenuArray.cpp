#include "forms/MenuArray.h"

#include "forms/FormsError.h"

#include <QAction>
#include <QMenu>

MenuArray::MenuArray(QMenu* menu, QAction* before, QObject* parent)
    : QObject(parent ? parent : menu), menu_(menu), before_(before)
{
}

QAction* MenuArray::Add(int index, const QString& caption, const QKeySequence& shortcut)
{
    if (items_.contains(index))
        return items_.value(index);
    auto* action = new QAction(caption, menu_);
    if (caption == QLatin1String("-")) {
        // A separator with a text is drawn as a heading: the "-" would stand beside the line.
        action->setText(QString());
        action->setSeparator(true);
    }
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu_->insertAction(InsertionPoint(index), action);
    items_.insert(index, action);
    connect(action, &QAction::triggered, this, [this, index] { emit Click(index); });
    return action;
}

QAction* MenuArray::InsertionPoint(int index) const
{
    const auto next = items_.upperBound(index);
    if (next != items_.end())
        return next.value();
    if (items_.isEmpty())
        return before_;
    // After the array's last item, whatever other items of the menu follow it.
    const QList<QAction*> actions = menu_->actions();
    const qsizetype last = actions.indexOf(items_.last());
    return last + 1 < actions.size() ? actions[last + 1] : nullptr;
}

QAction* MenuArray::Item(int index) const
{
    QAction* a = items_.value(index, nullptr);
    if (!a)
        throw FormsError(QStringLiteral("コントロール配列の要素が存在しません。"));
    return a;
}

int MenuArray::LBound() const { return items_.isEmpty() ? 0 : items_.firstKey(); }
int MenuArray::UBound() const { return items_.isEmpty() ? -1 : items_.lastKey(); }
