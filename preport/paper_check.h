// The report's texts against the page they print on. A text comes into the
// preface, the summary or a note only when it prints on at most
// kMaxPrintedPages pages of the page in force (TextsPage, the layout check); Printer
// Setup may choose a smaller paper, or turn it, afterwards, on which the same text
// prints on many more pages (15 000 words at 72 points: 715 Letter pages,
// 5 004 on A6). So when the page changes, each text is laid out on the new
// one, and those that would print too long are named. They are kept as
// they are: the person decides to shorten them or to choose another paper.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include "document/rich_text.h"

class QWidget;

namespace preport {

// The pages `text` prints on `paper`, as the report prints a preface: below
// a page's heading, flowing over as many pages as it needs.
int PrintedPages(const doc::RichText& text, const QPageSize& paper);

// The texts of the report (preface, summary, the notes of its elements)
// that would print on more than kMaxPrintedPages pages of `page`, named as
// the report manager names them ("Preface", "Summary", "Note on: <caption>").
QStringList TextsTooLongFor(const QPageLayout& page);

// After Printer Setup chose `page`: a message naming the page and the texts
// that would print too long on it, each kept as it is. False when there
// are none.
bool SayTextsTooLongFor(const QPageLayout& page, QWidget* parent);

}  // namespace preport
