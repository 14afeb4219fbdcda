#pragma once

#include "engine/detect/ArcType.h"

#include <QString>

#include <cstdint>
#include <optional>

// Facts about one file: its type code, the entry count of an archive, an executable's product name, the
// extension of a path; and writing a text file with an optional overwrite question. One instance per call.
class ClsFile {
public:
    // The type code of strFileName from its first bytes and the archiver libraries' own checks; the split-set
    // codes are never answered here. lngBufferSize bytes are scanned in a file that starts with "MZ".
    // A path whose length cannot be read throws std::system_error.
    ArcType GetArcSearch(int32_t lngBufferSize);

    void strOutPut(const QString& vData) { outPut_ = vData; }
    // Writes Buffer to strOutPut as UTF-8; asks before replacing an existing file unless blnOverWrite. Shows its
    // own failures and returns normally.
    void WriteBufferToFile(const QString& Buffer, bool blnOverWrite);
    // Reads the product name of strFileName's version data; "" stays when it has none.
    void GetExecuteInfo();
    void TargethWnd(intptr_t vData) { hWnd_ = vData; }
    void strFileName(const QString& vData) { fileName_ = vData; }
    QString Comment() const { return comment_; }

    QString GetFileExtention(const QString& strString) const;  // after the last "."; the whole text without one
    QString GetFileExtRemove(const QString& strString) const;  // before the last "."; throws without one

    // Entry counts as the libraries give them (-1 and other error answers included). A library that cannot be
    // loaded throws std::runtime_error.
    int32_t GetCountUnlha() const;
    int32_t GetCountCab() const;
    int32_t GetCountUnZip() const;
    int32_t GetCountUnRar() const;
    int32_t GetCountUnAce() const;
    int32_t GetCountBga() const;
    int32_t GetCountTar() const;
    int32_t GetCountYz1() const;
    int32_t GetCountUnGCA() const;
    int32_t GetCountUnArj() const;

private:
    ArcType SearchExecutable(int32_t lngBufferSize) const;
    ArcType SearchData(const QByteArray& headText, const QByteArray& raw) const;
    ArcType SearchSignedFamilies(const QByteArray& text) const;
    ArcType ImageKind(const QByteArray& raw) const;

    bool IsMsCompressFile() const;
    bool IsFileUnreadable() const;
    bool IsIshArchive() const;
    int32_t CheckRarArchive(int32_t mode) const;
    int32_t CheckAceArchive() const;
    bool IsTarArchive() const;
    int32_t CountRarFiles() const;
    int32_t CountAceFiles() const;

    // A common-interface family: the library is found, exports PCheckArchive, and it answers non-zero.
    bool LibraryAccepts(const char* logicalName, const char* checkEntry) const;
    // The answer of PCheckArchive(path, 0); 0 when the library or the entry point is missing.
    int32_t LibraryCheckAnswer(const char* logicalName, const char* checkEntry) const;
    // PGetFileCount(path); nothing when the library or the entry point is missing.
    std::optional<int32_t> LibraryFileCount(const char* logicalName, const char* countEntry) const;
    int32_t RequiredFileCount(const char* logicalName, const char* countEntry) const;  // throws when missing

    QString fileName_;
    QString outPut_;
    QString comment_;
    intptr_t hWnd_ = 0;
};
