#pragma once

#include <QDialog>
#include <QPalette>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

// The version window: the archiver libraries found with their versions, the system and the program's date, a
// copy of that list to the clipboard, and three links (home page, mail, the archiver libraries' page). Each
// instance fills itself when it is made, so a library installed meanwhile shows at the next opening.
class frmVersion : public QDialog {
    Q_OBJECT
public:
    explicit frmVersion(QWidget* owner = nullptr);   // builds the controls and runs Form_Load

    static void ShowModal(QWidget* owner);

    // The link targets: web or file addresses the build was configured with, else the program's README (beside
    // the program when it runs from its build folder, else installed); the mail address may be "".
    static QString HomePageTarget();
    static QString MailAddress();
    static QString ArchiverProjectTarget();

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;   // home page link
    QLabel* Label2 = nullptr;   // message
    QLabel* Label3 = nullptr;   // mail link
    QPushButton* Command1 = nullptr;   // OK
    QPushButton* Command2 = nullptr;   // copy

    QString VersionText() const { return versionText_; }
    void SetVersionText(const QString& text) { versionText_ = text; }

    // "v1.82" for a library whose version call answers 182, fixed texts for three, "未導入" when the library or
    // its call is missing, "" for a number outside 1..12.
    static QString GetDllVersion(int i);

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Label1_Click();
    void Label3_Click();
    void List1_DblClick();
    void Label1_MouseMove();
    void Label3_MouseMove();
    void Other_MouseMove();   // the window, Label2, List1 and the buttons
    // Asks, then opens the target; one that cannot be opened is shown in a box with its address.
    void OpenLink(const QString& question, const QString& target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // backColor: QPalette::Dark stands for the button-shadow colour, QPalette::Button for the button face.
    static void SetLinkStyle(QLabel* label, bool underline, QPalette::ColorRole backColor);

    QString versionText_;
};
