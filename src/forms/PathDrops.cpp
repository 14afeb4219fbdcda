#include "forms/PathDrops.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace PathDrops {
namespace {

class DropFilter : public QObject {
public:
    DropFilter(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (handler_ && !LocalPaths(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            else
                Refuse(drag);
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList paths = LocalPaths(drop->mimeData());
            if (!handler_ || paths.isEmpty()) {
                Refuse(drop);
                return true;
            }
            drop->acceptProposedAction();
            QTimer::singleShot(0, this, [this, paths] { handler_(paths); });
            return true;
        }
        default: return false;
        }
    }

private:
    // An ignored drag event goes on to the parents, up to the window, which takes files: a refusal is an event
    // taken with no action, which ends there and shows the no-drop cursor.
    static void Refuse(QDropEvent* event)
    {
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }

    Handler handler_;
};

void Install(QWidget* target, const Handler& handler)
{
    QWidget* receiver = target;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        receiver = area->viewport();
    receiver->setAcceptDrops(true);
    receiver->installEventFilter(new DropFilter(target, handler));
    // An editable combo's text field takes dropped text itself; it is the same target.
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit()) {
        combo->lineEdit()->setAcceptDrops(true);
        combo->lineEdit()->installEventFilter(new DropFilter(target, handler));
    }
}

}

void Accept(QWidget* target, Handler handler) { Install(target, handler); }

void Refuse(QWidget* target) { Install(target, Handler()); }

QStringList LocalPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

}
