#pragma once
// Reading and writing whole text files the way the suite's files are found in the field: UTF-8
// (with or without a byte-order mark), UTF-16 with a mark, or older Windows-1252 / Latin-1 files.
// Writes go through a temporary file that replaces the target only when complete.

#include <QByteArray>
#include <QString>

enum class TTextEncoding { UTF8, UTF8BOM, UTF16LE, Windows1252 };

/// Decodes file content: a byte-order mark wins; otherwise valid UTF-8 is UTF-8, anything else
/// Windows-1252. `detected` (optional) receives what was found.
QString DecodeText(const QByteArray& bytes, TTextEncoding* detected = nullptr);
/// Encodes for a file; characters Windows-1252 cannot hold make the text UTF-8 instead.
QByteArray EncodeText(const QString& text, TTextEncoding encoding);

/// The whole file as text. Raises EFOpenError "Cannot open file \"path\". reason".
QString ReadTextFile(const QString& path, TTextEncoding* detected = nullptr);
/// Replaces the file atomically. Raises EFCreateError "Cannot create file \"path\". reason".
void WriteTextFile(const QString& path, const QString& text, TTextEncoding encoding = TTextEncoding::UTF8);
