#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Installed applications (freedesktop desktop entries) and the associations between file types and them, in
// place of the registry's file classes: which program opens a file, which programs could.
namespace platform {

struct DesktopApp {
    QString id;            // "org.gnome.gedit.desktop"
    QString name;          // in Japanese when the entry has a Japanese name and the locale is Japanese
    QString exec;          // the Exec line, unexpanded
    QStringList mimeTypes;
    bool terminal = false; // runs in a terminal window
    bool isValid() const { return !id.isEmpty(); }
};

// Every application entry that can be started (not hidden, TryExec found), the first of each id in the XDG
// data folders' order, sorted by name.
QList<DesktopApp> AllApplications();
DesktopApp ApplicationById(const QString& id);

// The default application for a mime type: the mimeapps.list defaults (user's first) for the type and then
// for its ancestors, else the first entry that names the type; invalid when there is none.
DesktopApp DefaultApplicationFor(const QString& mimeType);
// Entries that name the type or one of its ancestors, the default first.
QList<DesktopApp> ApplicationsFor(const QString& mimeType);

// The program and arguments of an Exec line for one file; empty when the line cannot be parsed. Field codes
// %f %F %u %U become the file as one argument (the file is added at the end when the line has none); no shell
// ever sees the line, so a file name cannot add words to it.
QStringList ExpandExec(const QString& exec, const QString& file, const QString& appName = {});

}
