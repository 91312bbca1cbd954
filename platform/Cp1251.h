#pragma once

#include <QByteArray>
#include <QString>

// Every file the programs read or write is in code page 1251; inside they work in Unicode.
namespace platform {

// Every byte has its character, so a file read and written again keeps its bytes; byte 0x98,
// which the code page leaves unassigned, reads as U+0098.
QString decodeCp1251(QByteArrayView bytes);
// The same into `out`, which takes bytes.size() characters.
void decodeCp1251(QByteArrayView bytes, QChar* out);

// A character the code page cannot hold is written as '?'.
QByteArray encodeCp1251(QStringView text);

}  // namespace platform
