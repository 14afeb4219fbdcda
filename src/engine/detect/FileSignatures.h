#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Signature tests on a file's first bytes. The texts are searched in the raw bytes: names and signatures are
// ASCII, so no code-page conversion can change what is found.
namespace FileSignatures {

// The bytes without leading and trailing blanks (0x20 only; NUL bytes stay).
QByteArray TrimBlanks(const QByteArray& bytes);

// One of the LZH method texts ("lh0" ... "lh7", "lhd", "lzs", "lz4", "lz5") occurs in text.
bool ContainsLzhMethod(QByteArrayView text);

// Kind 1 to 5 of a virtual CD/DVD image header (the file's first bytes, at least 300 of them zero-filled), 0 none.
int GetFcdHeaderKind(QByteArrayView head);

}
