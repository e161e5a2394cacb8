// The report's texts against the page they print on. A text comes into the
// preface, the summary or a note only when it prints on at most
// kMaxPrintedPages pages of the page in force (TextsPage, the layout check); Printer
// Setup may choose a smaller paper, or turn it, afterwards, on which the same text
// prints on many more pages (15 000 words at 72 points: 715 Letter pages,
// 5 004 on A6). So when the page changes, each text is laid out on the new
// one, and those that would print too long are named. They are kept as
// they are: the person decides to shorten them or to choose another paper.
// Until then the report is not laid out on that page: its preview, Print
// and Create PDF refuse it, naming the same texts, as they refuse a page
// too small for the report itself.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <optional>
#include <vector>

#include "document/rich_text.h"
#include "preport/report_page.h"

class QWidget;

namespace preport {

// The pages `text` prints on `paper`, as the report prints a preface: below
// a page's heading, flowing over as many pages as it needs.
int PrintedPages(const doc::RichText& text, const QPageSize& paper);

// A text of the report that would print on more pages than the report
// prints of a text: its name, as the report manager names it ("Preface",
// "Summary", "Note on: <caption>"), and the pages it would print on.
struct LongText {
  QString name;
  int pages = 0;
};

// The texts the report prints (its preface, its summary, the notes of the
// elements it prints) that would print on more than kMaxPrintedPages pages
// of `page`.
std::vector<LongText> TextsTooLongFor(const QPageLayout& page);

// After Printer Setup chose `page`: a message naming the page and the texts
// that would print too long on it, each kept as it is, and what that means
// for the report. False when there are none.
bool SayTextsTooLongFor(const QPageLayout& page, QWidget* parent);

// Why the report cannot be laid out on `page` for its texts: those that
// would print too long on it, named with their pages, and what to do (where
// to choose a larger paper); nothing when none would.
std::optional<QString> TextsRefusal(const QPageLayout& page, ChooseIn where = ChooseIn::PrinterSetup);
// Says the refusal, if any, in a message box; true when it did.
bool SayTextsRefused(const QPageLayout& page, ChooseIn where = ChooseIn::PrinterSetup, QWidget* parent = nullptr);

}  // namespace preport
