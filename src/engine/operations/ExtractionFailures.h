#pragma once

#include <QString>
#include <cstdint>

// The files an extraction run could not extract, each with its reason, said once in one box at the end of the
// run. The dropped-files mode and the main window's extraction commands both report through it: our libraries
// show no boxes of their own, so without it a partial extraction would look like a complete one.
class ExtractionFailures {
public:
    // An archiver error number of `file`; 0 (success) and a stop by the user are no failure.
    void Add(const QString& file, int32_t error);
    // A failure with a reason of its own (a join that made no file).
    void AddText(const QString& file, const QString& reason);
    bool IsEmpty() const { return lines_.isEmpty(); }
    // The box, when anything failed; nothing on full success.
    void Show() const;

private:
    QString lines_;
};
