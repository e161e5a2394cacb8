// A rich-text box: an editable text with fonts, sizes, weights, slants,
// underlines, colours and paragraph alignment, whose content is RichText.
// It loads a text file (RTF, or plain text in a given code page) and saves
// its content as RTF, or as plain text into a ".txt" file.
//
// Whatever comes in (a file, a paste, a drop, typing) keeps within what a
// text may cost: the file limits of rtf.h and the length of text_extent.h,
// checked before the box lays anything out. A box is never narrower than
// the lines that length is measured in.
#pragma once

#include <QString>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/document/rich_text.h"

namespace platform::doc {

// Why a text was not taken: the file is too large, the text past a limit of
// ReadRichTextFile or of what it lays out (text_extent.h).
enum class RichTextError {
  TooLarge = 1,
  TooManyParagraphs,
  TooManyRuns,
  TooManyCharacters,
  TooManyFonts,
  TooLong,
  TooManyGlyphs
};
const std::error_category& RichTextErrorCategory();
std::error_code make_error_code(RichTextError e);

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

  // Replaces the content with the file's text. Files larger than
  // kMaxFileBytes, texts past a limit of ReadRichTextFile (more paragraphs,
  // runs, characters or fonts than a text may have) or past what it may lay
  // out (longer than kMaxTextPages pages, more than kMaxTextGlyphs
  // characters in its fonts; errors of RichTextErrorCategory, whose messages
  // say which) and anything but a regular file are not read. False (the content
  // unchanged, the reason in `error`) when the file cannot be read.
  bool LoadFile(const QString& path, int plainCodePage, std::error_code& error);
  // The limit the text goes past (an error of RichTextErrorCategory); none
  // when a box may hold it.
  static std::error_code CheckText(const RichText& text);

  // Told why a paste or drop was refused (the content stays as it was).
  std::function<void(std::error_code)> onInsertRefused;
  // Writes the content: plain text (UTF-8 with a byte-order mark) when the
  // name ends in ".txt", RTF otherwise; the old file stays whole on failure
  // (see atomic_file.h). Only a regular file or a new name in an existing
  // folder is written (CheckOutputFile).
  WriteResult SaveFile(const QString& path, int codePage, std::error_code& error) const;

  static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
  // A box holding a word longer than this (characters without a space)
  // wraps only between words: breaking a word anywhere makes Qt measure the
  // rest of the word again for every line, which costs the square of its
  // length. Such a word runs past the box's edge; the printed text breaks it.
  static constexpr qsizetype kLongestBrokenWord = 1000;

 protected:
  // A paste or drop: the text it brings (its HTML read without fetching
  // the style sheets or pictures it names) is taken in the formats RichText
  // holds, when the content with it keeps within the limits.
  void insertFromMimeData(const QMimeData* source) override;
  // A key that would type past the length a text may have is refused.
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::optional<RichText> FromMimeData(const QMimeData* source, std::error_code& error) const;
  bool RoomToType(bool newParagraph);
  // Never narrower than the lines a text's length is measured in.
  void KeepMeasuredWidth();

  CharFormat default_;
  // The length of the content (twips, kMeasureWidth wide) when it was last
  // measured, plus the most each key typed since may have added; negative
  // when something else changed the content.
  double length_ = -1;
  bool typing_ = false;
};

}  // namespace platform::doc

template <>
struct std::is_error_code_enum<platform::doc::RichTextError> : std::true_type {};
