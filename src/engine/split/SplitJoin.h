#pragma once

#include "WorkFile.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// File work of the split-set joiners: reading a part's header and copying payload ranges into the joined file.
// Lengths and offsets are 64-bit; payloads are copied in bounded chunks, never held whole.
namespace SplitJoin {

// A failure of a join, with the text shown to the user.
class JoinError : public std::runtime_error {
public:
    explicit JoinError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The first length bytes of path, zero-filled where the file is shorter; throws JoinError when it cannot be read.
QByteArray ReadHeader(const QString& path, qint64 length);

// Length of a file; throws JoinError when it cannot be read.
qint64 PartSize(const QString& path);

// The joined file under construction: a work file beside the target that becomes the target only by commit(),
// synced before and after. Until then the target is untouched, so a failed, interrupted or killed join never
// leaves a partial file under its name.
class JoinedFile {
public:
    explicit JoinedFile(const QString& target);
    ~JoinedFile();  // removes the work file when it was not committed
    JoinedFile(const JoinedFile&) = delete;
    JoinedFile& operator=(const JoinedFile&) = delete;

    // Appends bytes [begin, end) of part; throws JoinError.
    void append(const QString& part, qint64 begin, qint64 end);
    // Puts the work file in place of the target (creating it when nothing was appended); throws JoinError.
    void commit();
    // Removes the work file; false when it exists and cannot be removed.
    bool discard() { return out_.discard(); }
    QString workPath() const;

private:
    QString target_;
    arc::Replacement out_;
};

}
