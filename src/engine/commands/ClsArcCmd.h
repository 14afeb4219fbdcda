#pragma once

#include <QString>
#include <cstdint>

namespace ArcProbe {
struct Library;
}

// One operation of one archiver library: inputs through properties, a probe for the library and its entry point
// (a missing one shows its message and the member does nothing else), the command line, the call, and the
// library's result number, report and command line kept for the caller. One instance per operation.
class ClsArcCmd {
public:
    QString DebugString() const { return debugString_; }

    void CommandUnAce(const QString& strPassWord);
    void CommandYz1();
    void CommandBga();
    void CommandUnrar(const QString& strPassWord);
    bool CommandLz();
    void CommandIsh();
    void CommandUnGca();
    void CommandTar();
    void CommandUnArj();
    void CommandCab();
    void CommandUnZip();
    void CommandZip();
    void CommandUnlha();

    void DeleteFileUnlha();
    void DeleteFileBga32();
    void DeleteFileZip();
    void DeleteFileCab();
    void DeleteFileTar();
    void DeleteFileIsh();
    void RenameFileUnlha();
    void RenameFileBga();

    void TestUnlha();
    void TestUnZip();
    void TestCab();
    void TestBga();
    void TestArj();
    void TestTar();
    void TestAce(const QString& strPassWord);
    // The password, when given, opens encrypted entries and headers for the test.
    void TestRar(const QString& strPassWord = QString());

    QString ResultBuffer() const { return resultBuffer_; }
    void strWildCard(const QString& vData) { wildCard_ = vData; }
    void strCommand(const QString& vData) { command_ = vData; }
    int32_t GetErrorNumber() const { return errorNumber_; }
    void GetErrorNumber(int32_t vData) { errorNumber_ = vData; }
    QString GetErrorString() const { return ErrorText(errorNumber_); }
    void strOutPut(const QString& vData) { outPut_ = vData; }
    void strFileName(const QString& vData) { fileName_ = vData; }
    void BufferSize(int32_t vData) { bufferSize_ = vData; }
    void TargethWnd(intptr_t vData) { hWnd_ = vData; }

    int32_t IsRarPass(int32_t iMode);   // 2: the first file entry is encrypted; 1: not; else a raw library code
    int32_t IsAcePass();                // 131: a password is needed

    // The one table of archiver error messages: "0" for 0, a text for 0x8005..0x8040, a fallback otherwise.
    static QString ErrorText(int32_t number);
    // "setup.ex_" -> "setup.exe": the name an MS-COMPRESS file expands to (name only, folder dropped).
    static QString GuessExpandedName(const QString& packedName);
    // RAR library result -> archiver error number (0 for codes without one).
    static int32_t MapRarError(int32_t rarCode);
    // The Tar32 create command that packs a TAR archive again in its own compression ("-c -J9 ", ...); "" when
    // that compression cannot be written (deleting entries is then refused before anything is done).
    static QString TarRepackHead(const QString& archive);

private:
    bool probe(const ArcProbe::Library& p) const;
    // Command function of the common interface: probe, assemble "head archive tail", call, keep the result.
    void runCommand(const ArcProbe::Library& p, const QString& head, const QString& tail, int32_t bufferLength,
                    bool keepReport);
    int32_t callCommand(const ArcProbe::Library& p, const QString& line, int32_t bufferLength, QString* report);
    QString commonTail() const;
    void deleteByRepack(const ArcProbe::Library& p, const QString& extractHead, const QString& packHead, bool tarFamily);
    bool testRarPassword(const QString& password);

    QString fileName_;
    QString outPut_;
    QString command_;
    QString wildCard_;
    int32_t bufferSize_ = 0;
    intptr_t hWnd_ = 0;
    int32_t errorNumber_ = 0;
    QString resultBuffer_;
    QString debugString_;
};
