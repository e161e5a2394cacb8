// File names as the file system holds them: bytes, which need not be UTF-8
// (a name written in Latin-1 holds "é" as the single byte 0xE9). Qt decodes
// names as UTF-8 text, which turns such a byte into U+FFFD; the name no
// longer leads to the file, and Qt's own directory listings leave it out.
//
// Names that travel through a QString (the command line, the logfile
// selection, a logfile entry's path) keep every byte that is not part of
// UTF-8 text as one of the lone surrogates U+DC80..U+DCFF (byte 0x80 + n as
// U+DC80 + n), which no decoded text holds; FileNameBytes gives the bytes
// back for the file system. A name that is UTF-8 reads as it always did.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The name of these bytes, each byte outside UTF-8 text kept as a surrogate.
QString FileNameFromBytes(std::string_view bytes);
// The bytes of a name made by FileNameFromBytes (any other text: its UTF-8).
std::string FileNameBytes(const QString& name);
std::filesystem::path FileSystemPath(const QString& name);

// The program's arguments, argv[0] first, with their bytes kept as above
// (QCoreApplication::arguments() decodes them and loses the bytes).
QStringList ArgumentsFromBytes(int argc, const char* const* argv);

// A name a file dialog handed back after decoding it (a byte it could not
// decode became U+FFFD): when no file has that name but exactly one entry of
// its folder decodes to it, that entry's name; otherwise the name as given.
QString RecoverFileName(const QString& name);

}  // namespace platform
