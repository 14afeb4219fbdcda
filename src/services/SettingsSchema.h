#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

// Every section and key of Brosskandelar.ini, with the form of its value and what a value outside its range
// reads as. Every reader and writer of a key goes through this table, so the rules live in one place:
//
//     if (SettingsSchema::ReadFlag(SettingsSchema::Gene_01::FormMax)) ...
//     const int32_t mode = SettingsSchema::ReadValue(SettingsSchema::Gene_02::DropMode);   // 0..3
//     SettingsSchema::WriteText(SettingsSchema::Main::ComboTxt, text);                      // "" stored as " "
//
// Nothing is cached: each call reads the file (FuncMdl::ReadIniString / ReadIniLong), so a saved change acts at
// its next use. An absent, empty or malformed value reads as 0 or "".
namespace SettingsSchema {

enum class Form {
    Flag,          // check box state: 0 off, 1 on, 2 grayed; readers act on 1 only
    OptionIndex,   // 0-based index of the chosen button of an option group
    Number,        // decimal text
    Text,
};

struct Key {
    const char* section;
    const char* name;
    Form form;
    bool ranged;            // min..max applies; a value outside reads as `outside`
    int32_t min;
    int32_t max;
    int32_t outside;
    bool blankWhenEmpty;    // empty text is written as a single blank " " (which reads back as "")

    QString sectionName() const { return QString::fromLatin1(section); }
    QString keyName() const { return QString::fromLatin1(name); }
};

constexpr Key FlagKey(const char* section, const char* name)
{
    return {section, name, Form::Flag, false, 0, 0, 0, false};
}
constexpr Key RangedFlagKey(const char* section, const char* name, int32_t outside)
{
    return {section, name, Form::Flag, true, 0, 1, outside, false};
}
constexpr Key OptionKey(const char* section, const char* name, int32_t min, int32_t max, int32_t outside)
{
    return {section, name, Form::OptionIndex, true, min, max, outside, false};
}
constexpr Key FreeOptionKey(const char* section, const char* name)
{
    return {section, name, Form::OptionIndex, false, 0, 0, 0, false};
}
constexpr Key NumberKey(const char* section, const char* name, bool blankWhenEmpty = false)
{
    return {section, name, Form::Number, false, 0, 0, 0, blankWhenEmpty};
}
constexpr Key TextKey(const char* section, const char* name, bool blankWhenEmpty)
{
    return {section, name, Form::Text, false, 0, 0, 0, blankWhenEmpty};
}

// What DropPath reads as when its value names no output folder.
inline constexpr int32_t kNoOutputFolder = -1;
// What BufSFXSize reads as outside 0..8 (including -1, no item chosen): the scan size falls back to 32767.
inline constexpr int32_t kNoScanSizeItem = -1;

// General options (the settings dialog's first tab). Written in this order.
namespace Gene_01 {
inline constexpr char Section[] = "Gene_01";
inline constexpr Key FormMax = FlagKey(Section, "FormMax");
inline constexpr Key KillTemp = FlagKey(Section, "KillTemp");            // stored and shown only
inline constexpr Key ViewLogo = RangedFlagKey(Section, "ViewLogo", 1);
inline constexpr Key DisableLogo = OptionKey(Section, "DisableLogo", 0, 1, 0);
inline constexpr Key UserLogoPath = TextKey(Section, "UserLogoPath", false);
inline constexpr Key LvLineSelect = FlagKey(Section, "LvLineSelect");
inline constexpr Key LvGlidLine = FlagKey(Section, "LvGlidLine");
inline constexpr Key OpenExplorer = FlagKey(Section, "OpenExplorer");
inline constexpr Key OpenFolder = FlagKey(Section, "OpenFolder");
inline constexpr Key NotSendDust = FlagKey(Section, "NotSendDust");
inline constexpr Key LvBackImage = FlagKey(Section, "LvBackImage");
inline constexpr Key LvBkImagePath = TextKey(Section, "LvBkImagePath", false);
inline constexpr Key BufferSFX = FlagKey(Section, "BufferSFX");
inline constexpr Key BufSFXSize = OptionKey(Section, "BufSFXSize", 0, 8, kNoScanSizeItem);
inline constexpr Key ArcFileCount = FlagKey(Section, "ArcFileCount");
inline constexpr Key ArcFileItem = FlagKey(Section, "ArcFileItem");
inline constexpr Key ExistPath = FlagKey(Section, "ExistPath");
inline constexpr const Key* Keys[] = {&FormMax,      &KillTemp,    &ViewLogo,     &DisableLogo,   &UserLogoPath,
                                      &LvLineSelect, &LvGlidLine,  &OpenExplorer, &OpenFolder,    &NotSendDust,
                                      &LvBackImage,  &LvBkImagePath, &BufferSFX,  &BufSFXSize,    &ArcFileCount,
                                      &ArcFileItem,  &ExistPath};
}

// File-list pattern and the files given on the command line.
namespace Gene_02 {
inline constexpr char Section[] = "Gene_02";
inline constexpr Key UserPattern = TextKey(Section, "UserPattern", false);
inline constexpr Key DropMode = OptionKey(Section, "DropMode", 0, 3, 0);
inline constexpr Key DropPath = OptionKey(Section, "DropPath", 0, 4, kNoOutputFolder);
inline constexpr Key UserDropPath = TextKey(Section, "UserDropPath", true);
inline constexpr Key QRMedia = RangedFlagKey(Section, "QRMedia", 0);
inline constexpr Key OpenDropFolder = RangedFlagKey(Section, "OpenDropFolder", 0);
inline constexpr const Key* Keys[] = {&UserPattern, &DropMode, &DropPath, &UserDropPath, &QRMedia, &OpenDropFolder};
}

// List files.
namespace ListFile {
inline constexpr char Section[] = "ListFile";
inline constexpr Key WriteListMode = FreeOptionKey(Section, "WriteListMode");   // stored and shown only
inline constexpr Key LineCode = OptionKey(Section, "LineCode", 0, 2, 0);
inline constexpr Key ListFileSize = OptionKey(Section, "ListFileSize", 0, 1, 0);
inline constexpr Key ListFileBufSize = NumberKey(Section, "ListFileBufSize", true);
inline constexpr Key UnlhaListMode = OptionKey(Section, "UnlhaListMode", 0, 1, 1);
inline constexpr Key UnArjListMode = OptionKey(Section, "UnArjListMode", 0, 3, 1);
inline constexpr Key UnZipListMode = OptionKey(Section, "UnZipListMode", 0, 2, 2);
inline constexpr Key OpenListFile = FlagKey(Section, "OpenListFile");              // stored and shown only
inline constexpr Key QOverWrite = RangedFlagKey(Section, "QOverWrite", 0);
inline constexpr const Key* Keys[] = {&WriteListMode, &LineCode,      &ListFileSize, &ListFileBufSize, &UnlhaListMode,
                                      &UnArjListMode, &UnZipListMode, &OpenListFile, &QOverWrite};
}

// Archive tests.
namespace ExamFile {
inline constexpr char Section[] = "ExamFile";
inline constexpr Key ExamFileMode = OptionKey(Section, "ExamFileMode", 0, 2, 0);
inline constexpr Key ExamFilePath = TextKey(Section, "ExamFilePath", true);
inline constexpr const Key* Keys[] = {&ExamFileMode, &ExamFilePath};
}

// Extraction switches for ARJ, ZIP, GCA, YZ1, CAB and BZA/GZA; a value other than 1 is 0.
namespace ArcSetting_01 {
inline constexpr char Section[] = "ArcSetting_01";
inline constexpr Key UnArjExistFile = FlagKey(Section, "UnArjExistFile");
inline constexpr Key UnArjUnExistFile = FlagKey(Section, "UnArjUnExistFile");
inline constexpr Key UnArjAllQYes = FlagKey(Section, "UnArjAllQYes");
inline constexpr Key UnArjIgnoreErr = FlagKey(Section, "UnArjIgnoreErr");
inline constexpr Key UnArjAllErrYes = FlagKey(Section, "UnArjAllErrYes");
inline constexpr Key UnZipIgnoreFolder = FlagKey(Section, "UnZipIgnoreFolder");
inline constexpr Key UnZipNotOverWrite = FlagKey(Section, "UnZipNotOverWrite");
inline constexpr Key UnZipOverWrite = FlagKey(Section, "UnZipOverWrite");
inline constexpr Key UnZipSilentInfo = FlagKey(Section, "UnZipSilentInfo");
inline constexpr Key UnGCAAllQYes = FlagKey(Section, "UnGCAAllQYes");
inline constexpr Key UnGCADialog = FlagKey(Section, "UnGCADialog");
inline constexpr Key Yz1AllQYes = FlagKey(Section, "Yz1AllQYes");
inline constexpr Key Cab32IgnoreFolder = FlagKey(Section, "Cab32IgnoreFolder");
inline constexpr Key Cab32UnExistFile = FlagKey(Section, "Cab32UnExistFile");
inline constexpr Key Cab32OverWrite = FlagKey(Section, "Cab32OverWrite");
inline constexpr Key Bga32AllElement = FlagKey(Section, "Bga32AllElement");
inline constexpr Key Bga32IgnoreFolder = FlagKey(Section, "Bga32IgnoreFolder");
inline constexpr Key Bga32UnExistFile = FlagKey(Section, "Bga32UnExistFile");
inline constexpr Key Bga32OverWrite = FlagKey(Section, "Bga32OverWrite");
inline constexpr Key Bga32SubSearch = FlagKey(Section, "Bga32SubSearch");
inline constexpr const Key* Keys[] = {
    &UnArjExistFile,  &UnArjUnExistFile, &UnArjAllQYes,      &UnArjIgnoreErr,   &UnArjAllErrYes,
    &UnZipIgnoreFolder, &UnZipNotOverWrite, &UnZipOverWrite, &UnZipSilentInfo,  &UnGCAAllQYes,
    &UnGCADialog,     &Yz1AllQYes,       &Cab32IgnoreFolder, &Cab32UnExistFile, &Cab32OverWrite,
    &Bga32AllElement, &Bga32IgnoreFolder, &Bga32UnExistFile, &Bga32OverWrite,   &Bga32SubSearch};
}

// LZH switches, joining and RAR/ACE.
namespace ArcSetting_02 {
inline constexpr char Section[] = "ArcSetting_02";
inline constexpr Key UnlhaFileElement = FlagKey(Section, "UnlhaFileElement");
inline constexpr Key UnlhaAllQYes = FlagKey(Section, "UnlhaAllQYes");
inline constexpr Key UnlhaUnExistFile = FlagKey(Section, "UnlhaUnExistFile");
inline constexpr Key UnlhaIgnoreErr = FlagKey(Section, "UnlhaIgnoreErr");
inline constexpr Key UnlhaAllErrYes = FlagKey(Section, "UnlhaAllErrYes");
inline constexpr Key UnlhaReadOnly = FlagKey(Section, "UnlhaReadOnly");
inline constexpr Key DivDialog = RangedFlagKey(Section, "DivDialog", 0);
inline constexpr Key DivForceCombine = FlagKey(Section, "DivForceCombine");   // always written "2", read by none
inline constexpr Key ArcDialog = RangedFlagKey(Section, "ArcDialog", 0);
inline constexpr const Key* Keys[] = {&UnlhaFileElement, &UnlhaAllQYes, &UnlhaUnExistFile,
                                      &UnlhaIgnoreErr,   &UnlhaAllErrYes, &UnlhaReadOnly,
                                      &DivDialog,        &DivForceCombine, &ArcDialog};
}

// Main window state, written when the window closes. Top and Left are twips.
namespace Main {
inline constexpr char Section[] = "Main";
inline constexpr Key Top = NumberKey(Section, "Top");
inline constexpr Key Left = NumberKey(Section, "Left");
inline constexpr Key Option = OptionKey(Section, "Option", 0, 1, 1);
inline constexpr Key MakeDir = FlagKey(Section, "MakeDir");
inline constexpr Key KillFile = FlagKey(Section, "KillFile");
inline constexpr Key ComboTxt = TextKey(Section, "ComboTxt", true);
inline constexpr Key LastDir = TextKey(Section, "LastDir", false);
inline constexpr const Key* Keys[] = {&Top, &Left, &Option, &MakeDir, &KillFile, &ComboTxt, &LastDir};
}

// Every section of single keys, each with its keys in writing order.
inline constexpr std::span<const Key* const> AllSections[] = {Gene_01::Keys,       Gene_02::Keys,      ListFile::Keys,
                                                              ExamFile::Keys,      ArcSetting_01::Keys,
                                                              ArcSetting_02::Keys, Main::Keys};

// Numbered lists: keys prefix0 .. prefix19; a writer writes all 20, " " for a slot without an entry.
struct NumberedList {
    const char* section;
    const char* prefix;
};
inline constexpr int kListSlots = 20;
inline constexpr NumberedList ExtractPath{"ExtractPath", "ExtDir"};           // destination history
inline constexpr NumberedList ApplicationPath{"ApplicationPath", "AppPath"};  // external viewer programs
inline constexpr NumberedList DirSearchPath{"DirSearchPath", "SearchDir"};    // batch window folders, unread

// The value as a whole number with the key's range rule applied.
int32_t ReadValue(const Key& key);
// The stored number as it stands, without the range rule (for the settings dialog's own display).
int32_t ReadRawValue(const Key& key);
// True only for the value 1 (after the range rule).
bool ReadFlag(const Key& key);
QString ReadText(const Key& key);
// The text when it names an existing file, else "" (the logo and background pictures).
QString ReadExistingFile(const Key& key);

void WriteValue(const Key& key, int32_t value);
void WriteFlag(const Key& key, bool on);
void WriteText(const Key& key, const QString& text);

QString ListKeyName(const NumberedList& list, int index);
// Entries 0..19 in order, empty ones skipped so that gaps close up.
QStringList ReadList(const NumberedList& list);
// All 20 slots: the first 20 entries, " " for an empty entry and for every slot past the end.
void WriteList(const NumberedList& list, const QStringList& entries);

// Derived values, as their readers use them.
// Bytes of an executable scanned when its type is recognised: (BufSFXSize + 1) x 32 KiB with BufferSFX on and
// BufSFXSize in 0..8, else 32767.
int32_t SfxScanSize();
// The list output buffer in bytes: 65536, or with ListFileSize = 1 the user's ListFileBufSize KiB; 0 (a value
// that is not a positive number) leaves the command object its own default.
int64_t ListBufferSize();
// The user-defined file-list pattern; "*.*" when none is stored.
QString UserPatternOrAll();
// Folder of the test-result file, ending in "/"; when none is stored the program's folder if it can be written
// to, else the user's documents folder.
QString ExamFileFolder();

}
