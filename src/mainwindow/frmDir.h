#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class ImageList;
class ListView;
class MenuArray;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

// The batch window: searches a folder tree and extracts every archive in it into one destination (or one folder
// per archive); files that were not extracted stay as rows, with the usual file actions on them. Shown modally
// over the main window; loaded afresh at each opening.
class frmDir : public QDialog {
    Q_OBJECT
public:
    explicit frmDir(QWidget* owner = nullptr);
    ~frmDir() override;

    // Opens the window over `owner` with `folder` (ending in "/") as the folder to search, until it is closed.
    static void Open(QWidget* owner, const QString& folder);

    intptr_t hWnd();

    std::array<QLabel*, 3> Lb;
    std::array<QComboBox*, 2> Cmb;   // 0 the folder to search, 1 the destination
    QCheckBox* Check1;               // a folder of its own for each archive
    std::array<QPushButton*, 3> Cmd; // 0 run, 1 close, 2 pick the destination
    ListView* Lv;
    ImageList* ImageList1;
    QMenu* mnu_File_frmDir;
    MenuArray* mnu_Files;
    QMenu* mnu_Exviewer;
    MenuArray* mnu_Exviewers;
    MenuArray* mnu_Filess;

    void Form_Load();
    void Form_Unload();
    void Cmd_Click(int index);
    void Lv_Click();
    void Lv_DblClick();
    void Lv_KeyDown(int keyCode, int shift);
    void Lv_MouseUp(int button, int shift, int x, int y);
    void Lv_AfterLabelEdit(bool& cancel, const QString& newText);
    void mnu_Files_Click(int index);
    void mnu_Exviewers_Click(int index);
    void mnu_Filess_Click(int index);

    int GetItemCount() const;
    QString GetSelectedItemPath() const;    // "" when no row is selected
    QString GetSelectedItemPaths() const;   // every selected row's path and NUL, then one more NUL
    QString GetSelectedFolder() const { return selectedFolder_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void LoadBatchViewerMenu();
    void LoadBatchDestinationHistory();
    void SaveSearchDirHistory();
    void SetSelectedFolder(const QString& folder) { selectedFolder_ = folder; }
    void RunSearch();
    void AddKeepingText(QComboBox* combo, const QString& item);
    void Guarded(const char* handler, const std::function<void()>& body);

    QString selectedFolder_;
    bool running_ = false;
    bool unloaded_ = false;
};
