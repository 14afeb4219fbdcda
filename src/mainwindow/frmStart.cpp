/*
 * Chooses the start-up picture, shows it if the settings allow, and then opens the main window.
 * Load creates the one window held in g_start and runs Form_Load, whose steps build on each other:
 * the picture comes first, the window's size and position are taken from it, then visibility is
 * settled, and the main window is shown last.
 */
#include "mainwindow/frmStart.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/StepByStep.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/SettingsSchema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitResources() { Q_INIT_RESOURCE(brosskandelar); }

namespace {

// Becomes null by itself when the window is deleted, so a Load after Unload builds a new one.
QPointer<frmStart> g_start;

}

frmStart* frmStart::Load()
{
    if (!g_start) {
        // g_start is set before Form_Load runs, so a Load or Existing call made while events are
        // processed there gets this window, not a second one.
        g_start = new frmStart;
        g_start->Form_Load();
    }
    return g_start;
}

void frmStart::Unload() { delete g_start.data(); }

frmStart* frmStart::Existing() { return g_start; }

frmStart::frmStart() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), Picture1(new QLabel(this))
{
    InitResources();
    Picture1->setScaledContents(false);
}

int32_t frmStart::GetViewLogo() { return SettingsSchema::ReadValue(SettingsSchema::Gene_01::ViewLogo); }
int32_t frmStart::GetDisableLogo() { return SettingsSchema::ReadValue(SettingsSchema::Gene_01::DisableLogo); }

QString frmStart::GetUserLogoPath()
{
    const QString path = SettingsSchema::ReadText(SettingsSchema::Gene_01::UserLogoPath);
    return !path.isEmpty() && FuncMdl::PathExists(path) ? path : QString();
}

QPixmap frmStart::BuiltInLogo()
{
    InitResources();
    return QPixmap(QStringLiteral(":/brosskandelar/logo.png"));
}

void frmStart::Form_Load()
{
    StepByStep([&] { Picture1->setGeometry(0, 0, width(), height()); });
    StepByStep([&] {
        // ViewLogo 0 takes the built-in logo whatever DisableLogo says. Otherwise a picture is set
        // only when DisableLogo is 1 and the user's file exists, and a GIF gives way to the
        // built-in logo.
        if (GetViewLogo() == 0) {
            Picture1->setPixmap(BuiltInLogo());
        } else if (GetDisableLogo() == 1 && FuncMdl::PathExists(GetUserLogoPath())) {
            const QString path = GetUserLogoPath();
            if (FuncMdl::IsGifFile(path)) {
                Picture1->setPixmap(BuiltInLogo());
            } else {
                const QPixmap picture(path);
                // A picture that cannot be read leaves the box empty at the size it had.
                if (!picture.isNull())
                    Picture1->setPixmap(picture);
            }
        }
        if (!Picture1->pixmap().isNull())
            Picture1->resize(Picture1->pixmap().size());
    });
    StepByStep([&] {
        resize(Picture1->size());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    });
    StepByStep([&] {
        bool visible = false;
        if (GetViewLogo() == 0)
            visible = true;
        else if (GetDisableLogo() == 1)
            visible = FuncMdl::PathExists(GetUserLogoPath());
        setVisible(visible);
        if (visible)
            repaint();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending paint events run, so the logo can appear before the main window is brought up.
    QCoreApplication::processEvents();
    frmMain::Instance()->show();
    QApplication::restoreOverrideCursor();
    frmMain::Instance()->show();
}
