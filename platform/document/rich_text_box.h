// A rich-text box: an editable text with fonts, sizes, weights, slants,
// underlines, colours and paragraph alignment, whose content is RichText.
// It loads a text file (RTF, or plain text in a given code page) and saves
// its content as RTF, or as plain text into a ".txt" file.
#pragma once

#include <QString>
#include <QTextEdit>

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/document/rich_text.h"

namespace platform::doc {

class RichTextBox final : public QTextEdit {
 public:
  explicit RichTextBox(QWidget* parent = nullptr);

  // The format typed text and plain-text files take.
  void SetDefaultFormat(const CharFormat& format);
  const CharFormat& DefaultFormat() const { return default_; }

  RichText Rich() const;
  void SetRich(const RichText& text);
  // True when the box holds no character but white space.
  bool IsBlank() const;

  // Replaces the content with the file's text. Files larger than kMaxFileBytes,
  // texts of more than kMaxFileParagraphs paragraphs (error file_too_large)
  // and anything but a regular file are not read. False (the content
  // unchanged, the reason in `error`) when the file cannot be read.
  bool LoadFile(const QString& path, int plainCodePage, std::error_code& error);
  // Writes the content: plain text (UTF-8 with a byte-order mark) when the
  // name ends in ".txt", RTF otherwise; the old file stays whole on failure
  // (see atomic_file.h). Only a regular file or a new name in an existing
  // folder is written (CheckOutputFile).
  WriteResult SaveFile(const QString& path, int codePage, std::error_code& error) const;

  static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

 private:
  CharFormat default_;
};

}  // namespace platform::doc
