/*
 * Lets the user choose a printer, a paper and an orientation for a QPrinter that the dialog is
 * given. The printer list holds the system printers plus one entry with empty data for output to a
 * PDF file, and paperList_ holds the QPageSize behind each paper row, in the same order. A change
 * of printer refills the papers through ShowPapers while trying to keep the current paper. accept
 * refuses an unusable page and keeps the dialog open; otherwise it writes the choice into the
 * QPrinter and closes.
 */
#include "preport/printer_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/text_lookup.h"
#include "document/program_printer.h"
#include "preport/paper_check.h"
#include "preport/report_page.h"
#include "settings/locale_fonts.h"

namespace preport {

PrinterDialog::PrinterDialog(Purpose purpose, QPrinter* printer, QWidget* parent)
    : QDialog(parent), purpose_(purpose), printer_(printer) {
  setObjectName(QStringLiteral("dlgPrinter"));
  setWindowTitle(GetUIString(purpose == Purpose::Setup ? 1902 : 2001));

  printers_ = new QComboBox(this);
  printers_->setObjectName(QStringLiteral("cboPrinter"));
  for (const QString& name : doc::SystemPrinterNames()) printers_->addItem(name, name);
  // The last entry carries empty data: it stands for output to a PDF file, and chosenPrinter
  // returns an empty name for it.
  printers_->addItem(GetUIString(2728), QString());
  // The printer's own name is selected only for native output with a name that the list contains.
  // Otherwise findData gives -1 and the PDF entry is selected.
  const bool toPrinter = printer_->outputFormat() == QPrinter::NativeFormat && !printer_->printerName().isEmpty();
  const int shown = toPrinter ? printers_->findData(printer_->printerName()) : -1;
  printers_->setCurrentIndex(shown >= 0 ? shown : printers_->count() - 1);

  papers_ = new QComboBox(this);
  papers_->setObjectName(QStringLiteral("cboPaper"));
  papers_->setMaxVisibleItems(20);
  ShowPapers(printer_->pageLayout().pageSize());
  // When the printer changes, paperList_ still holds the previous printer's papers. The paper that
  // was chosen is read from that list and kept if the new printer offers it.
  connect(printers_, &QComboBox::currentIndexChanged, this, [this] {
    const int at = papers_->currentIndex();
    ShowPapers(at >= 0 && at < paperList_.size() ? paperList_.at(at) : QPageSize());
  });

  portrait_ = new QRadioButton(GetUIString(2730), this);
  portrait_->setObjectName(QStringLiteral("optPortrait"));
  landscape_ = new QRadioButton(GetUIString(2731), this);
  landscape_->setObjectName(QStringLiteral("optLandscape"));
  auto* orientation = new QButtonGroup(this);
  orientation->addButton(portrait_);
  orientation->addButton(landscape_);
  (printer_->pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  auto* ways = new QHBoxLayout;
  ways->addWidget(portrait_);
  ways->addWidget(landscape_);
  ways->addStretch();

  auto* form = new QFormLayout;
  form->addRow(GetUIString(2725), printers_);
  form->addRow(GetUIString(2726), papers_);
  form->addRow(GetUIString(2727), ways);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(GetUIString(purpose == Purpose::Setup ? 300 : 2001));
  buttons->button(QDialogButtonBox::Cancel)->setText(GetUIString(301));
  connect(buttons, &QDialogButtonBox::accepted, this, &PrinterDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PrinterDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  ApplyLocaleFonts(*this);
}

void PrinterDialog::ShowPapers(const QPageSize& keep) {
  const QString printerName = chosenPrinter();
  paperList_ = doc::PapersOf(printerName);
  qsizetype at = -1;
  for (qsizetype i = 0; i < paperList_.size() && keep.isValid(); ++i) {
    if (paperList_.at(i).isEquivalentTo(keep)) {
      at = i;
      break;
    }
  }
  // For the PDF entry, a paper that is not listed is put first and chosen, so switching to file
  // output keeps the previous printer's paper.
  if (at < 0 && keep.isValid() && printerName.isEmpty()) {
    // A paper of another printer's own stays offered for a PDF file.
    paperList_.prepend(keep);
    at = 0;
  }
  // A real printer that lacks the paper falls back to its default paper. If that is missing too,
  // at stays -1 and row 0 is chosen below.
  if (at < 0 && !printerName.isEmpty()) {
    const QPageSize usual = QPrinterInfo::printerInfo(printerName).defaultPageSize();
    for (qsizetype i = 0; i < paperList_.size() && at < 0; ++i) {
      if (paperList_.at(i).isEquivalentTo(usual)) at = i;
    }
  }
  const QSignalBlocker quiet(papers_);
  papers_->clear();
  for (const QPageSize& paper : paperList_) papers_->addItem(doc::PaperName(paper));
  papers_->setCurrentIndex(static_cast<int>(std::max<qsizetype>(at, 0)));
}

QString PrinterDialog::chosenPrinter() const { return printers_->currentData().toString(); }

QPageLayout PrinterDialog::chosenPage() const {
  const int at = papers_->currentIndex();
  // An index outside paperList_ gives a default, invalid QPageSize, which accept refuses.
  const QPageSize paper = at >= 0 && at < paperList_.size() ? paperList_.at(at) : QPageSize();
  return doc::PageOf(paper, landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PrinterDialog::Choose(const QString& printerName, const QString& paperName,
                           QPageLayout::Orientation orientation) {
  // Changing the printer index emits currentIndexChanged, which refills the papers before findText
  // runs. If the index is unchanged, the list already belongs to that printer.
  const int printer = printers_->findData(printerName);
  if (printer < 0) return false;
  printers_->setCurrentIndex(printer);
  const int paper = papers_->findText(paperName);
  // A missing paper returns false, but the printer has already been changed.
  if (paper < 0) return false;
  papers_->setCurrentIndex(paper);
  (orientation == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  return true;
}

void PrinterDialog::accept() {
  const QPageLayout page = chosenPage();
  // An invalid page keeps the dialog open without a message.
  if (!page.pageSize().isValid()) return;
  // Printer Setup's page is every print's, a chart's too: one the report
  // cannot take is the caller's to speak of. The report's Print refuses a
  // page too small for the report, or for one of its texts.
  if (purpose_ == Purpose::Print &&
      (SayPageRefused(page, ChooseIn::PrintDialog, this) || SayTextsRefused(page, ChooseIn::PrintDialog, this))) {
    return;
  }
  const QString name = chosenPrinter();
  // The empty name is the PDF entry: only the format changes, and any output file name already set
  // on the printer is kept.
  if (name.isEmpty()) {
    // Its file, where one was named already, else the one the print asks for.
    printer_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    // The file name is cleared before switching to native output, so the print goes to the named
    // printer.
    printer_->setOutputFileName(QString());
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
  }
  // Paper and orientation are written for both kinds of output before QDialog::accept closes the
  // dialog as Accepted.
  printer_->setPageSize(page.pageSize());
  printer_->setPageOrientation(page.orientation());
  QDialog::accept();
}

}  // namespace preport
