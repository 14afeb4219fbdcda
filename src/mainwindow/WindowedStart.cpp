#include "mainwindow/WindowedStart.h"

#include "engine/operations/MainMdl.h"
#include "mainwindow/WindowOpeners.h"
#include "mainwindow/frmStart.h"
#include "settings/frmSetting.h"
#include "settings/frmVersion.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace WindowedStart {

void Register()
{
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;

    const QString face = QStringLiteral("Noto Sans CJK JP");
    if (QFontDatabase::families().contains(face)) {
        QFont font = QApplication::font();
        font.setFamily(face);
        font.setPointSize(9);   // the size the design geometry of the windows is drawn for
        QApplication::setFont(font);
    }

    WindowOpeners::SetSettingsOpener(&frmSetting::ShowModal);
    WindowOpeners::SetVersionOpener(&frmVersion::ShowModal);
    MainMdl::SetStartupWindowLoaders([] { return std::make_unique<frmVersion>(); },
                                     [] { return std::make_unique<frmSetting>(); });

    MainMdl::SetWindowedStartHook([] {
        frmStart::Load();
        // The logo stays up until the start-up has returned to the event loop, then goes.
        QTimer::singleShot(0, [] { frmStart::Unload(); });
    });
}

}
