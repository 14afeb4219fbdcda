#pragma once

#include <QString>
#include <QStringList>

// The response file "TmpRes.lst" in the private temporary folder: one entry name per line, CR LF after each,
// UTF-8 without a byte-order mark; rewritten at every use and left in place afterwards.
class ListView;

namespace ClassMdl {

QString GetResponseFilePath();
// Rewrites the file from the list view's selected rows, in row order.
void WriteResponseFile(const ListView& listView);
// The same from the selected rows' texts.
void WriteResponseFile(const QStringList& selectedRowTexts);
// The names a response file holds (CR LF or LF between lines; empty lines dropped).
QStringList ReadResponseFile(const QString& path);

}
