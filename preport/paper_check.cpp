#include "preport/paper_check.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStringList>

#include "core/conversions.h"
#include "core/text_lookup.h"
#include "document/document.h"
#include "document/layout_probe.h"
#include "document/program_printer.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"

namespace preport {

namespace {

// The texts too long for `page`, found under the busy pointer: each text
// is laid out on it.
std::vector<LongText> FindTextsTooLongFor(const QPageLayout& page) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
  return TextsTooLongFor(page);
}

// `said` (text 2684, 2685 or 2686) with the page, the most pages a text
// prints on, and the texts, a line each: "Preface (1,882 pages)".
QString AboutTexts(std::int32_t said, const QPageLayout& page, const std::vector<LongText>& texts) {
  QStringList lines;
  for (const LongText& text : texts) lines << GetUIString(2687).arg(text.name, core::CountText(text.pages));
  return GetUIString(said).arg(PageName(page), core::CountText(doc::kMaxPrintedPages),
                               lines.join(QStringLiteral("\r\n")));
}

void Say(const QString& text, QWidget* parent) {
  platform::ui::MsgBox(text, platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
}

}  // namespace

int PrintedPages(const doc::RichText& text, const QPageSize& paper) {
  doc::Document document;
  doc::LayOutAsPreface(document, text, paper);
  return document.pageCount();
}

std::vector<LongText> TextsTooLongFor(const QPageLayout& page) {
  std::vector<LongText> texts;
  const ReportManager* manager = CurrentReportManager();
  if (manager == nullptr || !page.pageSize().isValid()) return texts;
  const QPageSize paper = doc::PageAsPaper(page);
  const auto judge = [&](const doc::RichText& text, const QString& name) {
    if (text.IsBlank()) return;
    const int pages = PrintedPages(text, paper);
    if (pages > doc::kMaxPrintedPages) texts.push_back({name, pages});
  };
  for (std::int16_t type = 1; type <= 2; ++type) {
    judge(manager->PrefaceSummary(type), GetUIString(type == 1 ? 1715 : 1716));
  }
  // The notes of the elements the report prints (a note still open prints
  // as it stands: the manager closes it before it builds).
  for (const PReportSection& section : gPReportSections) {
    if (section.Excluded != 0) continue;
    for (const PReportElement& element : section.Elements) {
      if (element.Excluded == 0) judge(manager->Note(element.Tile), NoteName(element.Caption));
    }
  }
  return texts;
}

bool SayTextsTooLongFor(const QPageLayout& page, QWidget* parent) {
  const std::vector<LongText> texts = FindTextsTooLongFor(page);
  if (texts.empty()) return false;
  Say(AboutTexts(2684, page, texts), parent);
  return true;
}

std::optional<QString> TextsRefusal(const QPageLayout& page, ChooseIn where) {
  const std::vector<LongText> texts = FindTextsTooLongFor(page);
  if (texts.empty()) return std::nullopt;
  return AboutTexts(where == ChooseIn::PrintDialog ? 2686 : 2685, page, texts);
}

bool SayTextsRefused(const QPageLayout& page, ChooseIn where, QWidget* parent) {
  const std::optional<QString> refusal = TextsRefusal(page, where);
  if (refusal) Say(*refusal, parent);
  return refusal.has_value();
}

}  // namespace preport
