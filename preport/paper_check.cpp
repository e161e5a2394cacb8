#include "preport/paper_check.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>

#include "core/text_lookup.h"
#include "document/document.h"
#include "document/layout_probe.h"
#include "document/program_printer.h"
#include "platform/ui_seam.h"
#include "preport/preport_state.h"
#include "preport/report_page.h"

namespace preport {

int PrintedPages(const doc::RichText& text, const QPageSize& paper) {
  doc::Document document;
  doc::LayOutAsPreface(document, text, paper);
  return document.pageCount();
}

QStringList TextsTooLongFor(const QPageLayout& page) {
  QStringList names;
  const ReportManager* manager = CurrentReportManager();
  if (manager == nullptr || !page.pageSize().isValid()) return names;
  const QPageSize paper = doc::PageAsPaper(page);
  const auto tooLong = [&paper](const doc::RichText& text) {
    return !text.IsBlank() && PrintedPages(text, paper) > doc::kMaxPrintedPages;
  };
  for (std::int16_t type = 1; type <= 2; ++type) {
    if (tooLong(manager->PrefaceSummary(type))) names << GetUIString(type == 1 ? 1715 : 1716);
  }
  for (const PReportSection& section : gPReportSections) {
    for (const PReportElement& element : section.Elements) {
      if (tooLong(manager->Note(element.Tile))) names << NoteName(element.Caption);
    }
  }
  return names;
}

bool SayTextsTooLongFor(const QPageLayout& page, QWidget* parent) {
  QStringList names;
  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto normal = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    names = TextsTooLongFor(page);
  }
  if (names.isEmpty()) return false;
  platform::ui::MsgBox(GetUIString(2684).arg(PageName(page), QString::number(doc::kMaxPrintedPages),
                                             names.join(QStringLiteral("\r\n"))),
                       platform::ui::kOkOnly | platform::ui::kExclamation, {}, parent);
  return true;
}

}  // namespace preport
