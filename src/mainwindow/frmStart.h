#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;

// The start-up logo: a window without border or title, centred on the screen, showing the built-in logo, the
// user's picture or nothing, as the settings say. Loading it brings up the main window.
class frmStart : public QWidget {
    Q_OBJECT
public:
    static frmStart* Load();      // creates the window and runs its load handler (once)
    static void Unload();
    static frmStart* Existing();

    QLabel* Picture1;

    static int32_t GetViewLogo();
    static int32_t GetDisableLogo();
    static QString GetUserLogoPath();
    static QPixmap BuiltInLogo();

private:
    frmStart();
    void Form_Load();
};
