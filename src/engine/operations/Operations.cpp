#include "engine/operations/Operations.h"

#include "engine/detect/ArcType.h"
#include "engine/commands/CallBackProcMdl.h"
#include "engine/commands/ClsArcCmd.h"
#include "engine/split/ClsCmbFile.h"
#include "engine/detect/ClsFile.h"
#include "engine/commands/CommandLines.h"
#include "engine/operations/ExtractRunner.h"
#include "engine/detect/FileFacts.h"
#include "engine/operations/MainMdl.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"
#include "services/SettingsSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ClassMdl {

int32_t CurrentFileType = 0;

namespace {

int32_t g_lastTestError = 0;

const QString kTitle = QStringLiteral("Brosskandelar");

// Every line end becomes CR LF; one already written as CR LF stays one (not CR CR LF).
QString unixToCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

bool makesNoFolder(int32_t type) { return type == 0 || type == 20 || type == 200; }

constexpr int32_t kIshOwner = 8;  // the owner-window number of Ish32 (CallBackProcMdl)

// The password prompt registered with a library for one command run, when the type's library takes one.
// The owner-window number of a type's library for the progress callback, 0 for none (TAR, RAR and ACE report
// their progress otherwise, GCA not at all).
int32_t progressOwner(int32_t type)
{
    switch (type) {
    case ArcTypeLzh: return 1;
    case ArcTypeZip: return 2;
    case ArcTypeCab: return 3;
    case ArcTypeBga: return 4;
    case ArcTypeArj: return 6;
    case ArcTypeYz1: return 7;
    default: return 0;
    }
}

// The password prompt (ZIP, ARJ) registered for hWnd while a run lasts; with `Progress::Shown` also the
// progress callback, through which the progress window's abort stops the library.
class PromptForRun {
public:
    enum class Progress { None, Shown };
    PromptForRun(intptr_t hWnd, int32_t type, Progress progress = Progress::None)
        : hWnd_(hWnd), owner_(progress == Progress::Shown ? progressOwner(type)
                              : type == ArcTypeZip             ? 2
                              : type == ArcTypeArj             ? 6
                                                               : 0)
    {
        if (owner_ && progress == Progress::Shown)
            CallBackProcMdl::SetDllOwnerWindow(hWnd_, owner_);
        else if (owner_)
            CallBackProcMdl::SetDllPasswordPrompt(hWnd_, owner_);
    }
    ~PromptForRun()
    {
        if (owner_)
            CallBackProcMdl::KillDllOwnerWindow(hWnd_, owner_);
    }
    PromptForRun(const PromptForRun&) = delete;
    PromptForRun& operator=(const PromptForRun&) = delete;

private:
    intptr_t hWnd_;
    int32_t owner_;
};

// The output folder and the parents that a run makes for it. A run that failed and left them empty (every entry
// refused, a password cancelled) takes them away again; folders that were there before are never touched.
class MadeOutputFolder {
public:
    explicit MadeOutputFolder(const QString& dir)
    {
        for (QString d = QDir::cleanPath(dir); !d.isEmpty() && d != QLatin1String("/") && !QFileInfo::exists(d);
             d = QFileInfo(d).path())
            missing_.append(d);
    }
    void DropIfEmpty(int32_t error) const
    {
        if (error == 0)
            return;
        for (const QString& d : missing_)   // innermost first; rmdir takes only an empty folder
            if (!QDir().rmdir(d))
                break;
    }

private:
    QStringList missing_;
};

struct OwnedCommand {
    const char* fixed;       // the dropped-files mode's fixed command
    QString (*fromSettings)();
    void (ClsArcCmd::*run)();
};

// Common-interface extraction per type code.
const OwnedCommand* commandFor(int32_t type)
{
    static const OwnedCommand lzh{"x -m1 -x1 -jf0 -a1 -n1 -gp0 -jc1", &GetUnlhaExtractCmd, &ClsArcCmd::CommandUnlha};
    static const OwnedCommand zip{"-x --i", &GetUnZipExtractCmd, &ClsArcCmd::CommandUnZip};
    static const OwnedCommand cab{"-x -i", &GetCabExtractCmd, &ClsArcCmd::CommandCab};
    static const OwnedCommand bga{"x -i", &GetBgaExtractCmd, &ClsArcCmd::CommandBga};
    static const OwnedCommand yz1{"x -i", &GetYz1ExtractCmd, &ClsArcCmd::CommandYz1};
    static const OwnedCommand arj{"x -i+ -jr+", &GetUnArjExtractCmd, &ClsArcCmd::CommandUnArj};
    static const OwnedCommand gca{"e -sx1", &GetUnGcaExtractCmd, &ClsArcCmd::CommandUnGca};
    static const OwnedCommand tar{"-x -v -f", &GetTarExtractCmd, &ClsArcCmd::CommandTar};
    switch (type) {
    case ArcTypeLzh: return &lzh;
    case ArcTypeZip: return &zip;
    case ArcTypeCab: return &cab;
    case ArcTypeBga: return &bga;
    case ArcTypeYz1: return &yz1;
    case ArcTypeArj: return &arj;
    case ArcTypeGca: return &gca;
    case ArcTypeTar: return &tar;
    default: return nullptr;
    }
}

const QString kPasswordTitle = QStringLiteral("パスワード入力");
const QString kPasswordPrompt = QStringLiteral("パスワードを入力してください");

}

QString AskArchivePassword(bool wrongBefore)
{
    const QString prompt = wrongBefore ? QStringLiteral("パスワードが違います。\n") + kPasswordPrompt : kPasswordPrompt;
    return MainMdl::ShowInputDialog(kPasswordTitle, prompt, true, QString());
}

int32_t RunWholeExtraction(const QString& file, intptr_t hWnd, const QString& outDir, int32_t type,
                           CommandSource source, QString* errorText)
{
    const bool settings = source != CommandSource::Fixed;
    const bool batch = source == CommandSource::Batch;
    if (IsSplitSetType(type)) {
        const intptr_t owner = settings && GetDivDialogSetting() == 1 ? 0 : hWnd;
        if (!makesNoFolder(type))
            FuncMdl::MakeDirectories(outDir);
        JoinSplitFile(file, owner, outDir + FuncMdl::GetBaseName(file), type);
        if (errorText)
            errorText->clear();
        return 0;
    }

    ClsArcCmd cmd;
    const MadeOutputFolder made(outDir);
    if (!makesNoFolder(type))
        FuncMdl::MakeDirectories(outDir);
    cmd.strFileName(file);
    cmd.strOutPut(FuncMdl::QuotePath(outDir));
    cmd.TargethWnd(hWnd);

    if (const OwnedCommand* c = commandFor(type)) {
        cmd.strCommand(settings ? c->fromSettings() : QString::fromLatin1(c->fixed));
        const int32_t owner = batch ? 0 : progressOwner(type);
        if (owner)
            CallBackProcMdl::SetDllOwnerWindow(hWnd, owner);
        (cmd.*(c->run))();
        if (owner)
            CallBackProcMdl::KillDllOwnerWindow(hWnd, owner);
    } else {
        switch (type) {
        case ArcTypeRar:
        case ArcTypeAce: {
            if (settings && GetArcDialogSetting() == 1)
                cmd.TargethWnd(0);
            const bool rar = type == ArcTypeRar;
            const QString password = !batch && (rar ? cmd.IsRarPass(0) == 2 : cmd.IsAcePass() == 131)
                                         ? AskArchivePassword()
                                         : QString();
            cmd.strOutPut(outDir);
            if (rar)
                cmd.CommandUnrar(password);
            else
                cmd.CommandUnAce(password);
            break;
        }
        case ArcTypeIsh:
            cmd.strFileName(FuncMdl::GetShortPathText(file));
            cmd.strOutPut(FuncMdl::GetShortPathText(outDir));
            cmd.strCommand(QStringLiteral("/f="));
            // A long text reaches the progress window's abort through the callback, as the other libraries do.
            if (!batch)
                CallBackProcMdl::SetDllOwnerWindow(hWnd, kIshOwner);
            cmd.CommandIsh();
            if (!batch)
                CallBackProcMdl::KillDllOwnerWindow(hWnd, kIshOwner);
            break;
        case ArcTypeMsCompress:
            cmd.strOutPut(outDir);
            cmd.CommandLz();
            break;
        default:
            break;
        }
    }
    made.DropIfEmpty(cmd.GetErrorNumber());
    if (errorText)
        *errorText = cmd.GetErrorNumber() == 0 ? QString() : cmd.GetErrorString();
    return cmd.GetErrorNumber();
}

void ListArchiveToFile(const QString& file, intptr_t hWnd, const QString& outFile, int32_t type)
{
    ClsArcCmd cmd;
    cmd.BufferSize(GetListBufferSize());
    cmd.strFileName(file);
    cmd.strOutPut(QString());
    cmd.TargethWnd(hWnd);
    switch (type) {
    case ArcTypeLzh: cmd.strCommand(GetUnlhaListCmd()); cmd.CommandUnlha(); break;
    case ArcTypeZip: cmd.strCommand(GetUnZipListCmd()); cmd.CommandUnZip(); break;
    case ArcTypeCab: cmd.strCommand(GetCabListCmd()); cmd.CommandCab(); break;
    case ArcTypeArj: cmd.strCommand(GetUnArjListCmd()); cmd.CommandUnArj(); break;
    default: return;
    }
    QString text = cmd.ResultBuffer();
    if (text.isEmpty())
        return;
    FuncMdl::MakeDirectories(FuncMdl::GetParentPath(outFile));
    if (type == ArcTypeZip) {
        switch (GetLineCodeSetting()) {
        case 0: text = unixToCrLf(text); break;
        case 2: text.replace(QLatin1Char('\n'), QLatin1Char('\r')); break;
        default: break;
        }
    }
    WriteTextFile(text, outFile, GetQOverWriteSetting() == 0);
}

QString MakeTestReportBlock(const QString& file, const QString& report)
{
    QString block = QStringLiteral("【") + file + QStringLiteral("】\r\n");
    if (report.isEmpty())
        return block + QStringLiteral("→正当性検査は出来ません。\r\n");
    return block + unixToCrLf(report) + QStringLiteral("\r\n");
}

QString TestArchiveReport(const QString& file, intptr_t hWnd, int32_t type)
{
    ClsArcCmd cmd;
    cmd.strFileName(file);
    cmd.strOutPut(QString());
    cmd.TargethWnd(hWnd);
    // Encrypted entries are tested with the password typed, as they are extracted with it; a test decodes as
    // much as an extraction, so the progress window's abort must reach it the same way.
    CallBackProcMdl::SetCallbackFileType(type);   // the callback reads "stop" by the family's convention
    const PromptForRun prompt(hWnd, type, PromptForRun::Progress::Shown);
    switch (type) {
    case ArcTypeLzh: cmd.TestUnlha(); break;
    case ArcTypeZip: cmd.TestUnZip(); break;
    case ArcTypeCab: cmd.TestCab(); break;
    case ArcTypeBga: cmd.TestBga(); break;
    case ArcTypeArj: cmd.TestArj(); break;
    case ArcTypeTar: cmd.TestTar(); break;
    case ArcTypeRar: {
        const QString password = cmd.IsRarPass(0) == 2 ? AskArchivePassword() : QString();
        cmd.TestRar(password);
        break;
    }
    case ArcTypeAce: {
        const QString password = cmd.IsAcePass() == 131 ? AskArchivePassword() : QString();
        cmd.TestAce(password);
        break;
    }
    default: break;
    }
    g_lastTestError = cmd.GetErrorNumber();
    return MakeTestReportBlock(file, cmd.ResultBuffer());
}

void JoinSplitFile(const QString& file, intptr_t hWnd, const QString& outFile, int32_t type)
{
    if (!IsSplitSetType(type))
        return;
    ClsCmbFile joiner;
    joiner.TargethWnd(hWnd);
    joiner.strFileName(file);
    joiner.strOutPut(outFile);
    switch (type) {
    case ArcTypeJydiv1: joiner.FileCombineJydiv1(); break;
    case ArcTypeJydiv2: joiner.FileCombineJydiv2(); break;
    case ArcTypeJydiv3: joiner.FileCombineJydiv3(); break;
    case ArcTypeRiz: joiner.FileCombineRiz(); break;
    case ArcTypeBunkatsuKun: joiner.FileCombineBunkatsuKun(); break;
    default: joiner.FileCombine(); break;
    }
}

QString ExtractWholeArchive(const QString& file, intptr_t hWnd, const QString& outDir, int32_t type, int32_t* error)
{
    if (error)
        *error = 0;
    if (!((type >= ArcTypeLzh && type <= ArcTypeMsCompress) || IsSplitSetType(type)))
        return QString();
    QString text;
    const int32_t number = RunWholeExtraction(file, hWnd, outDir, type, CommandSource::Settings, &text);
    if (error)
        *error = number;
    return text;
}

QString ExtractMatchingEntries(const QString& file, intptr_t hWnd, const QString& outDir, const QString& wildcard,
                               int32_t* error)
{
    if (error)
        *error = 0;
    const int32_t type = CurrentFileType;
    ClsArcCmd cmd;
    // The folder arrives quoted when it holds a blank; the folder made is the one the quotes enclose.
    const MadeOutputFolder made(FuncMdl::UnquotePath(outDir));
    if (!makesNoFolder(type))
        FuncMdl::MakeDirectories(FuncMdl::UnquotePath(outDir));
    cmd.strFileName(file);
    cmd.strOutPut(outDir);
    cmd.strWildCard(wildcard);
    cmd.TargethWnd(hWnd);
    // Encrypted entries ask for their password here too; no progress is shown for chosen entries.
    const PromptForRun prompt(hWnd, type);
    switch (type) {
    case ArcTypeLzh: cmd.strCommand(QStringLiteral("e -a1 -x0 -m1 -u0")); cmd.CommandUnlha(); break;
    case ArcTypeZip: cmd.strCommand(QStringLiteral("-x -j -o")); cmd.CommandUnZip(); break;
    case ArcTypeCab: cmd.strCommand(QStringLiteral("-x -j -o")); cmd.CommandCab(); break;
    case ArcTypeBga: cmd.strCommand(QStringLiteral("x -a -j -o")); cmd.CommandBga(); break;
    case ArcTypeArj: cmd.strCommand(QStringLiteral("e")); cmd.CommandUnArj(); break;
    case ArcTypeIsh: cmd.strCommand(QStringLiteral("/Y ") + wildcard + QStringLiteral(" /f=")); cmd.CommandIsh(); break;
    case ArcTypeTar: cmd.strCommand(QStringLiteral("-x")); cmd.CommandTar(); break;
    default:
        FuncMdl::ShowMessage(QStringLiteral("申し訳ありませんがまだサポートされていません。ｍ(_ _)ｍ"), 64, kTitle);
        return QString();
    }
    made.DropIfEmpty(cmd.GetErrorNumber());
    if (error)
        *error = cmd.GetErrorNumber();
    return cmd.GetErrorNumber() == 0 ? QString() : cmd.GetErrorString();
}

int32_t GetArchiveEntryCount(const QString& file, intptr_t hWnd)
{
    ClsFile facts;
    facts.strFileName(file);
    facts.TargethWnd(hWnd);
    switch (CurrentFileType) {
    case ArcTypeLzh: return facts.GetCountUnlha();
    case ArcTypeZip: return facts.GetCountUnZip();
    case ArcTypeCab: return facts.GetCountCab();
    case ArcTypeRar: return facts.GetCountUnRar();
    case ArcTypeBga: return facts.GetCountBga();
    case ArcTypeYz1: return facts.GetCountYz1();
    case ArcTypeAce: return facts.GetCountUnAce();
    case ArcTypeArj: return facts.GetCountUnArj();
    case ArcTypeGca: return facts.GetCountUnGCA();
    case ArcTypeTar: return facts.GetCountTar();
    case ArcTypeMsCompress: return 1;
    default: return 0;
    }
}

int32_t GetLastTestError() { return g_lastTestError; }

int32_t GetQOverWriteSetting() { return SettingsSchema::ReadValue(SettingsSchema::ListFile::QOverWrite); }

}
