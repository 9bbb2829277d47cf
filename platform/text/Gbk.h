#pragma once

#include <QByteArray>
#include <QString>

// Text is held and measured in GBK (code page 936): a lead byte 0x81-0xFE and its trail byte form one character.
namespace vm {

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);

// Byte length of the text in GBK.
int gbkLength(const QString& text);

// True when the byte at pos starts a double-byte character (a lead byte with a byte after it).
bool isGbkLeadAt(const QByteArray& bytes, int pos);

// At most maxBytes bytes, never ending on half a character.
QByteArray cutGbk(const QByteArray& bytes, int maxBytes);
// The text up to the first character that would take it past maxBytes bytes of gbkLength (one GBK lacks counts one
// byte, for the "?" toGbk writes for it). The characters kept are kept as they are, never half of one: a surrogate
// pair is one character.
QString leftGbk(const QString& text, int maxBytes);

} // namespace vm
