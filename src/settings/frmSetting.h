#pragma once

#include <QDialog>

#include <array>
#include <span>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace SettingsSchema {
struct Key;
}

// The settings dialog: six tabs over the sections it owns (Gene_01, Gene_02, ListFile, ExamFile, ExtractPath,
// ApplicationPath, ArcSetting_01, ArcSetting_02). Each instance reads the file when it is made and keeps nothing
// afterwards; OK writes every key in one change of the file and pushes the destination list and the list-view
// options into the main window, Cancel writes nothing.
class frmSetting : public QDialog {
    Q_OBJECT
public:
    explicit frmSetting(QWidget* owner = nullptr);   // builds the controls and runs Form_Load

    // Shows a freshly loaded dialog modally over `owner` (the main window's edit menu).
    static void ShowModal(QWidget* owner);

    QTabBar* TabSet = nullptr;
    std::array<QGroupBox*, 27> fram{};
    std::array<QCheckBox*, 52> ch{};
    std::array<QRadioButton*, 32> Op{};   // 13 and 14 do not exist
    std::array<QLineEdit*, 6> txt{};
    std::array<QPushButton*, 10> Cmd{};
    std::array<QListWidget*, 2> Lst{};
    std::array<QLabel*, 6> Lb{};
    QComboBox* Combo1 = nullptr;

    void Form_Load();
    void TabSet_Click();
    void ch_Click(int index);
    void Op_Click(int index);
    void Cmd_Click(int index);
    // Key filters: `keyAscii` is the typed character's code; set to 0 to discard it.
    void Combo1_KeyPress(int& keyAscii);
    void txt_KeyPress(int index, int& keyAscii);
    void Lst_Click(int index);
    // Drops from a file manager: the local files of a text/uri-list, in order.
    void Lst_OLEDragDrop(int index, const QStringList& data);
    void txt_OLEDragDrop(int index, const QStringList& data);

    // One binding of a stored key to its control.
    struct Binding {
        enum Kind { Check, Option, Text, Combo, Fixed };
        const SettingsSchema::Key* key;
        Kind kind;
        int index;   // Check: ch; Option: Op of index 0; Text: txt; Fixed: the value written
        int step;    // Option: +1 or -1 from one index's button to the next
        int count;   // Option: number of buttons
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SizeForLargestTab();
    void BuildGeneralTab();
    void BuildSecondTab();
    void BuildListTab();
    void BuildExamTab();
    void BuildArchiveTabs();
    QRadioButton* MakeOption(int index, const QString& caption, QWidget* parent);
    QCheckBox* MakeCheck(int index, const QString& caption, QWidget* parent);
    void ConnectEvents();
    void MakeOptionGroups();

    void SetupTabStrip();
    void LoadGene01();
    void LoadGene02();
    void LoadListFile();
    void LoadExamFile();
    void LoadExtractPath();
    void LoadApplicationPath();
    void LoadArcSetting01();
    void LoadArcSetting02();
    void SaveGene01();
    void SaveGene02();
    void SaveListFile();
    void SaveExamFile();
    void SaveExtractPath();
    void SaveApplicationPath();
    void SaveArcSetting01();
    void SaveArcSetting02();
    void LoadSection(std::span<const Binding> bindings);
    void SaveSection(std::span<const Binding> bindings);
    static QString GetLvBkImagePath();
    void ApplyMainFormSettings();

    void EditCmd_Click(int index);   // the list and path buttons, 2..9
    void ShowError(const QString& description, int style);
    QRadioButton* OptionButton(const Binding& binding, int value) const;
    QString PickPicture();
    // A folder picked into the box; cancelled with the box empty, the fallback option is chosen instead.
    void PickFolderInto(QLineEdit& box, const QString& title, QRadioButton& fallback);

    std::array<QButtonGroup*, 32> groupOfOp_{};   // the option group of each button
};
