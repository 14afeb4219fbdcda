// A box stays until it is answered, also when the window it came up over goes away meanwhile: under a real
// window manager the window that is active when the box comes up is hidden and destroyed while the box waits.
// Exit status 0 when the box was still on the screen afterwards and was answered by its button.
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QPointer<QWidget> owner = new QWidget;
    owner->setWindowTitle(QStringLiteral("処理状況"));
    owner->resize(320, 120);
    owner->show();
    QElapsedTimer waited;
    waited.start();
    while (!owner->isActiveWindow() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!owner->isActiveWindow()) {
        std::fprintf(stderr, "the window never became active (no window manager?)\n");
        return 2;
    }

    bool shownAfterwards = false;
    QTimer::singleShot(300, [&] {
        if (owner) {
            owner->hide();
            owner->deleteLater();
        }
    });
    QTimer::singleShot(1500, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            shownAfterwards = box->windowHandle() && box->windowHandle()->isExposed();
            box->buttons().front()->click();
        }
    });
    // Whatever happened, the run ends.
    QTimer::singleShot(6000, [] {
        std::fprintf(stderr, "the box was never answered\n");
        std::_Exit(3);
    });
    const int32_t answer = platform::ShowMessageBox(QStringLiteral("処理が終了しました。"), 64, QStringLiteral("Brosskandelar"));
    if (!shownAfterwards || answer != platform::kAnswerOk) {
        std::fprintf(stderr, "the box did not stay until it was answered (answer %d)\n", int(answer));
        return 1;
    }
    return 0;
}
