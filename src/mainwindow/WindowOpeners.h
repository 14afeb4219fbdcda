#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the main window's menus reach the windows that are built on their own (settings, version, batch). Each
// window registers its opener; until one is registered, the item says so in a box instead of doing nothing.
namespace WindowOpeners {

using Opener = std::function<void(QWidget* owner)>;
using FolderOpener = std::function<void(QWidget* owner, const QString& folder)>;

void SetSettingsOpener(Opener opener);
void SetVersionOpener(Opener opener);
void SetBatchOpener(FolderOpener opener);   // `folder` with a trailing "/": the folder to search

void OpenSettings(QWidget* owner);
void OpenVersion(QWidget* owner);
void OpenBatch(QWidget* owner, const QString& folder);

}
