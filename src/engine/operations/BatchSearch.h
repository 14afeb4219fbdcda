#pragma once

#include <QSet>
#include <QString>

#include <cstdint>
#include <set>
#include <utility>

// The batch run: a walk over a folder tree that identifies every file, extracts every archive of the codes 1 to
// 12 into one destination (or one folder per archive) and reports every other file and every failed extraction
// as a row. No progress window, password prompt or progress callback is involved.
namespace ClassMdl {

// The short type name of a code ("LHA", "ZIP", ..., "" for a code without one).
QString GetArcTypeName(int32_t code);
// The archiver error text of a number, as the command object words it.
QString GetArcErrorText(int32_t number);
// Extracts one archive of the codes 1 to 12 into outDir (created as needed); 0 = success. The code text is the
// code in decimal and chooses the branch.
int32_t ExtractByType(const QString& codeText, const QString& path, intptr_t hWnd, const QString& outDir, int32_t code);
// The output folder of the archive named `name`: the destination with a trailing "/", and with perArchive the
// archive's base name and "/" after it.
QString GetBatchOutputFolder(const QString& destination, bool perArchive, const QString& name);

struct BatchRow {
    QString name;       // the file's name
    QString typeName;   // GetArcTypeName of its code
    QString folder;     // its folder, ending in "/"
    QString reason;     // why it was not extracted
};

// What the run reports to its window.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void AddRow(const BatchRow& row) = 0;
    virtual void SizeColumns() = 0;   // at the end of every folder's walk
    virtual void Yield() = 0;         // after each subfolder
};

class BatchSearch {
public:
    BatchSearch(BatchSink& sink, intptr_t hWnd, QString destination, bool perArchive);

    // pattern = folder + name pattern ("*.*" for every entry); subfolders are walked with "*.*".
    void SearchAndExtract(const QString& pattern);

private:
    using FolderId = std::pair<uint64_t, uint64_t>;   // device, inode

    void ExtractFile(const QString& folder, const QString& name);
    bool IsDestination(const FolderId& id) const;
    void AddRow(const QString& folder, const QString& name, int32_t code, const QString& reason);

    BatchSink& sink_;
    intptr_t hWnd_;
    QString destination_;
    bool perArchive_;
    std::set<FolderId> visited_;   // every real folder entered, so that a link back up is not walked again
    QSet<QString> usedOutputs_;    // per-archive folders written by this run
};

}
