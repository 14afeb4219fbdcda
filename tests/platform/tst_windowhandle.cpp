#include "platform/WindowHandle.h"

#include <QTest>
#include <QWidget>

#include <memory>

using namespace platform;

class TestWindowHandle : public QObject {
    Q_OBJECT

private slots:
    void registerLookUpAndCaption()
    {
        QWidget window;
        const WindowHandle handle = RegisterWindow(&window);
        QVERIFY(handle != 0);
        QCOMPARE(RegisterWindow(&window), handle);
        QCOMPARE(HandleOfWindow(&window), handle);
        QCOMPARE(WindowFromHandle(handle), &window);

        window.setWindowTitle(QStringLiteral("結合中"));
        QCOMPARE(GetWindowCaption(handle), QStringLiteral("結合中"));
        QVERIFY(SetWindowCaption(handle, QStringLiteral("12%")));
        QCOMPARE(window.windowTitle(), QStringLiteral("12%"));

        UnregisterWindow(handle);
        QCOMPARE(WindowFromHandle(handle), nullptr);
        QCOMPARE(HandleOfWindow(&window), WindowHandle(0));
        const WindowHandle again = RegisterWindow(&window);
        QVERIFY(again != handle);   // handles are never reused
        UnregisterWindow(again);
    }

    void goneWindowsAndNoWindow()
    {
        auto window = std::make_unique<QWidget>();
        const WindowHandle handle = RegisterWindow(window.get());
        window.reset();
        QCOMPARE(WindowFromHandle(handle), nullptr);
        QCOMPARE(GetWindowCaption(handle), QString());
        QCOMPARE(SetWindowCaption(handle, QStringLiteral("x")), false);

        QCOMPARE(RegisterWindow(nullptr), WindowHandle(0));
        QCOMPARE(WindowFromHandle(0), nullptr);
        QCOMPARE(HandleOfWindow(nullptr), WindowHandle(0));
        QCOMPARE(SetWindowCaption(0, QStringLiteral("x")), false);
        QCOMPARE(WindowFromHandle(-5), nullptr);
    }
};

QTEST_MAIN(TestWindowHandle)
#include "tst_windowhandle.moc"
