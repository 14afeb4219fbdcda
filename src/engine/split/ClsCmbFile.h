#pragma once

#include "engine/detect/ArcType.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Split-file sets: the recogniser and the six joiners. One instance per call: set the properties, call one
// method, let it go.
class ClsCmbFile {
public:
    void TargethWnd(intptr_t vData) { hWnd_ = vData; }   // caption shows the joining progress; 0 = none
    void strFileName(const QString& vData) { fileName_ = vData; }

    // Each joiner writes the payloads of the set's parts, in order, into strOutPut. It reports its own failure
    // in message boxes and returns normally; a failed join leaves no joined file behind.
    void FileCombine();
    void FileCombineJydiv1();
    void FileCombineJydiv2();
    void FileCombineJydiv3();
    void FileCombineRiz();
    void FileCombineBunkatsuKun();

    void strOutPut(const QString& vData) { outPut_ = vData; }

    // 50 to 58 for a part of a recognised split set, else 0 (also for an empty file). A file whose length cannot
    // be read, or a set header that cannot be read or has no number where one is due, throws.
    ArcType DivCheckFile();

private:
    // The byte range [begin, end) of a part that goes into the joined file; throws when there is none.
    using PayloadOf = std::function<std::pair<qint64, qint64>(const QString& part, qint64 size, bool first)>;
    void Join(const QStringList& parts, bool skipEmptyParts, const PayloadOf& payloadOf);

    bool IsPokonyaFile() const;
    int GetJdivType() const;
    bool IsRizSet() const;
    bool IsBKunSet() const;
    bool IsNormalSet000() const;
    bool IsNormalSet001() const;
    bool IsNormalSet0() const;
    bool IsNormalSet1() const;
    // The selected name ends in ending (lower-cased) and base & sibling exists.
    bool EndsWithAndHas(const char* ending, const char* sibling) const;

    QString fileName_;
    QString outPut_;
    intptr_t hWnd_ = 0;
};
