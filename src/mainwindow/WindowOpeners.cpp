#include "mainwindow/WindowOpeners.h"

#include "mainwindow/frmDir.h"
#include "platform/MessageBox.h"

namespace WindowOpeners {
namespace {
Opener g_settings;
Opener g_version;
FolderOpener g_batch = &frmDir::Open;

void ShowNotAvailable()
{
    platform::ShowMessageBox(QStringLiteral("この機能はこの版では使えません。"), 64, QString());
}
}

void SetSettingsOpener(Opener opener) { g_settings = std::move(opener); }
void SetVersionOpener(Opener opener) { g_version = std::move(opener); }
void SetBatchOpener(FolderOpener opener) { g_batch = std::move(opener); }

void OpenSettings(QWidget* owner)
{
    if (g_settings)
        g_settings(owner);
    else
        ShowNotAvailable();
}

void OpenVersion(QWidget* owner)
{
    if (g_version)
        g_version(owner);
    else
        ShowNotAvailable();
}

void OpenBatch(QWidget* owner, const QString& folder)
{
    if (g_batch)
        g_batch(owner, folder);
    else
        ShowNotAvailable();
}

}
