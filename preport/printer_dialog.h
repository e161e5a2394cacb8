// The program's printer dialog, in two forms: Printer Setup (File menu),
// which chooses the printer and page every print starts from, and the
// report's Print, which chooses them for one print. It offers the printers
// of the system and "Print to File (PDF)" (whose file the print asks for;
// the dialog names no file and so asks nothing about one), the papers of
// the printer chosen (under the program's names for them), and the
// orientation: nothing that would not take effect. The report's Print
// refuses at OK a page the report cannot be laid out on, or on which one
// of its texts would print too long, naming the paper and why, and the
// dialog stays open; Printer Setup takes it, as a chart prints on any page.
//
// Like Qt's print dialog it works on a printer: it opens on the printer's
// printer and page, and OK writes the choice into it.
#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPageSize>

class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace preport {

class PrinterDialog : public QDialog {
  Q_OBJECT

 public:
  enum class Purpose { Setup, Print };
  PrinterDialog(Purpose purpose, QPrinter* printer, QWidget* parent = nullptr);

  QPrinter* printer() const { return printer_; }

  // What the controls show: the printer (empty: "Print to File (PDF)") and the page.
  QString chosenPrinter() const;
  QPageLayout chosenPage() const;
  // Sets the controls as a person would: the printer (empty: to file),
  // then the paper of that name (as the list shows it) and the orientation.
  // False when the printer or the paper is not offered.
  bool Choose(const QString& printerName, const QString& paperName, QPageLayout::Orientation orientation);

  QComboBox* cboPrinter() const { return printers_; }
  QComboBox* cboPaper() const { return papers_; }
  QRadioButton* optPortrait() const { return portrait_; }
  QRadioButton* optLandscape() const { return landscape_; }
  QPushButton* cmdOK() const { return ok_; }

  // Writes the choice into the printer and closes; the report's Print
  // refuses a page the report cannot be laid out on (or its texts) instead.
  void accept() override;

 private:
  // The papers of the printer shown, with `keep` chosen when it is among them.
  void ShowPapers(const QPageSize& keep);

  Purpose purpose_;
  QPrinter* printer_;
  QComboBox* printers_ = nullptr;
  QComboBox* papers_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
  QPushButton* ok_ = nullptr;
  QList<QPageSize> paperList_;
};

}  // namespace preport
