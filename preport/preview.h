// The preview window of the printed report: the document page by page with
// the page buttons (first, previous, next, last) and "Page n of N", the zoom
// buttons (whole page, page width, zoom out, the zoom shown, zoom in), the
// "Create PDF" and Cancel buttons, a status bar of its own (where a PDF was
// written, as the main window's says, which the preview covers), and the
// jump from a contents line (right click) to its heading's page. It owns the
// document while a report is built; BuildPReport fills it, then shows,
// prints or saves it. The document's page is the report's page
// (ReportPage: the printer's paper and orientation) as the window loads,
// or the page a print asks for.
#pragma once

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <array>

#include "document/document.h"
#include "platform/atomic_file.h"
#include "preport/report_page.h"

class QLabel;
class QPushButton;
class QStatusBar;

namespace doc {
class DocumentView;
}

namespace preport {

// "trace01.dat" -> "trace01.pdf": the first logfile's base name and ".pdf";
// "report.pdf" when there is no logfile.
QString ProposedPdfName();

// The page of the document that content page `contentPage` is: counted from
// the page of the first level-1 heading, else from the page after the
// `frontPages` front pages (the cover, however long, and the contents).
int DocumentPageOf(const doc::Document& document, int contentPage, int frontPages);

class FrmPReportPreview : public QDialog {
  Q_OBJECT

 public:
  // On the report's page (ReportPage).
  explicit FrmPReportPreview(QWidget* parent = nullptr);
  // On `page`: the report laid out again for a print on another page.
  explicit FrmPReportPreview(const QPageLayout& page, QWidget* parent = nullptr);
  ~FrmPReportPreview() override;

  // The page the document is laid out on.
  const QPageLayout& page() const { return page_; }

  doc::Document& document() { return document_; }
  doc::DocumentView& view() { return *view_; }

  // Asks for the file name and saves the document as PDF (WritePdfFile).
  // False when it was cancelled or could not be written.
  bool cmdPDF_Click();
  // Writes the PDF to the path without asking, and says when it could not
  // (nothing is left then: false) or when the disk reported an error while
  // its folder was flushed (the file is in place: true).
  bool WritePdfFile(const QString& path);
  // What became of the last PDF written; Failed before any.
  platform::WriteResult pdfResult() const { return pdfResult_; }
  // Writes the PDF to the path without asking or saying anything.
  platform::WriteResult SavePdf(const QString& path, QString* error);
  void cmdCancel_Click();
  // The mouse on the preview (position in twips of the shown page): a
  // right click on a contents line shows that line's page. The page shown
  // afterwards.
  int JumpToTOCEntry(Qt::MouseButton button, QPoint twips);

  // After the document was ended with its `frontPages` front pages (the
  // cover and the contents): show page 1.
  void DocumentReady(int frontPages);

  // The page buttons: 0 first, 1 previous, 2 next, 3 last.
  QPushButton* cmdPage(int index) const { return pageButtons_.at(static_cast<std::size_t>(index)); }
  // "Page n of N".
  QLabel* lblPage() const { return pageLabel_; }
  // The zoom buttons: whole page, page width, zoom in, zoom out; the zoom
  // shown ("75%").
  enum ZoomCommand { kWholePage = 0, kPageWidth = 1, kZoomIn = 2, kZoomOut = 3 };
  QPushButton* cmdZoom(ZoomCommand command) const { return zoomButtons_.at(static_cast<std::size_t>(command)); }
  QLabel* lblZoom() const { return zoomLabel_; }
  // The window's own status bar.
  QStatusBar* statusBar() const { return statusBar_; }

 private:
  // Says `text` in this window's status bar and in the main window's.
  void Say(const QString& text);
  // The page label and which page buttons can act, for the page shown.
  void ShowPageNumber(int page);
  // The zoom shown, the fit that is in force, and which zoom steps remain.
  void ShowZoom();

  QPageLayout page_;
  doc::Document document_;
  doc::DocumentView* view_ = nullptr;
  std::array<QPushButton*, 4> pageButtons_{};
  QLabel* pageLabel_ = nullptr;
  std::array<QPushButton*, 4> zoomButtons_{};
  QLabel* zoomLabel_ = nullptr;
  int frontPages_ = 0;
  QPushButton* pdfButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  platform::WriteResult pdfResult_ = platform::WriteResult::Failed;
};

}  // namespace preport
