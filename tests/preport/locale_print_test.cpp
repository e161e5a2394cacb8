// The paper and the dates of the printed report follow the locale and the
// program printer: the paper Printer Setup chose, else the locale's usual
// paper (A4 under 1041, Letter under 1033), the same in the preview, the
// print dialog and the PDF; the cover's and footer's dates in the locale's
// general date form.
#include <QPrinter>
#include <QRegularExpression>

#include "document/program_printer.h"
#include "platform/registry.h"
#include "platform/ui_seam_scripted.h"
#include "preport/preport_main.h"
#include "preport/preview.h"
#include "preport/printer_dialog.h"
#include "preport/report_page.h"
#include "preport_fixture.h"

namespace {

using namespace preport_fixture;
namespace reg = platform::registry;

class LocalePrintTest : public ReportFixture {
 protected:
  LocalePrintTest() { FullReport(); }
  ~LocalePrintTest() override { doc::ResetProgramPrinter(); }

  static void SetLocale(std::uint32_t lcid) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, "Software\\Velmora\\Lumivar", "LCID", reg::DwordValue(lcid)),
              reg::kSuccess);
  }

  // What Printer Setup leaves when the person picks this paper (upright, as
  // it opens) and OK.
  static void ChooseInPrinterSetup(QPageSize::PageSizeId paper) {
    doc::ChooseProgramPrinter(QString(), doc::PageOf(QPageSize(paper), QPageLayout::Portrait));
  }
};

TEST_F(LocalePrintTest, ThePaperIsPrinterSetupsChoiceElseTheLocalesAndTheSameEverywhere) {
  const struct {
    std::uint32_t lcid;
    std::optional<QPageSize::PageSizeId> chosen;  // in Printer Setup
    QPageSize::PageSizeId paper;
    const char* pdfSize;
  } cases[] = {
      {1033, std::nullopt, QPageSize::Letter, "612 x 792 pts (letter)"},
      {1041, std::nullopt, QPageSize::A4, "595.3 x 841.9 pts (A4)"},
      {1033, QPageSize::A4, QPageSize::A4, "595.3 x 841.9 pts (A4)"},
      {1041, QPageSize::Letter, QPageSize::Letter, "612 x 792 pts (letter)"},
      {1041, QPageSize::Legal, QPageSize::Legal, "612 x 1008 pts"},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.lcid) + (c.chosen ? " with a choice" : " without a choice");
    SetLocale(c.lcid);
    doc::ResetProgramPrinter();
    if (c.chosen) ChooseInPrinterSetup(*c.chosen);
    EXPECT_EQ(preport::ReportPage().pageSize().id(), c.paper) << label;
    const QSizeF twips = QPageSize(c.paper).size(QPageSize::Millimeter) * 1440 / 25.4;

    platform::ui::ScriptedSeam seam;
    platform::ui::ScopedSeam installed(seam);
    // The preview shows pages of that paper, upright.
    seam.HandleModal([&](QDialog& dialog) {
      auto* preview = dynamic_cast<preport::FrmPReportPreview*>(&dialog);
      EXPECT_NE(preview, nullptr) << label;
      if (!preview) return 0;
      EXPECT_EQ(preview->document().pageWidth(), qRound(twips.width())) << label;
      EXPECT_EQ(preview->document().pageHeight(), qRound(twips.height())) << label;
      return 0;
    });
    EXPECT_TRUE(preport::BuildPReport(preport::Output::Preview)) << label;
    // The print dialog offers it.
    seam.HandleModal([&](QDialog& dialog) {
      const QPageLayout layout = dynamic_cast<preport::PrinterDialog&>(dialog).printer()->pageLayout();
      EXPECT_EQ(layout.pageSize().id(), c.paper) << label;
      EXPECT_EQ(layout.orientation(), QPageLayout::Portrait) << label;
      return 0;
    });
    EXPECT_FALSE(preport::BuildPReport(preport::Output::Print)) << label;
    // Create PDF writes it.
    const QString path = File("paper.pdf");
    seam.ChooseFilesAnswer(QStringList{path});
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf)) << label;
    const QString info = RunTool("pdfinfo", {path}).out;
    EXPECT_TRUE(info.contains(c.pdfSize)) << label << info.toStdString();
    EXPECT_EQ(seam.pendingSteps(), 0u) << label;
  }
}

TEST_F(LocalePrintTest, CoverAndFooterDatesTakeTheLocalesDateForm) {
  const struct {
    std::uint32_t lcid;
    const char* start;
    const char* end;
    const char* footer;  // the date and time the report was made
  } cases[] = {
      {1033, "Start Time: 3/2/2026 8:00:00 AM", "End Time: 3/5/2026 12:00:00 PM",
       "^ *\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2} (AM|PM)(\\s|$)"},
      {1041, "Start Time: 2026/03/02 8:00:00", "End Time: 2026/03/05 12:00:00",
       "^ *\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}:\\d{2}(\\s|$)"},
  };
  for (const auto& c : cases) {
    SetLocale(c.lcid);
    const QString path = File("dates.pdf");
    ASSERT_TRUE(preport::BuildPReport(preport::Output::Pdf, path));
    const QString cover = PageText(path, 1);
    EXPECT_TRUE(cover.contains(c.start)) << c.lcid << "\n" << cover.toStdString();
    EXPECT_TRUE(cover.contains(c.end)) << c.lcid;
    // Every page's footer, the cover's too, begins with the date.
    for (int page = 1; page <= 10; ++page) {
      QStringList lines = PageText(path, page).split('\n');
      lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_TRUE(lines.last().contains(QRegularExpression(c.footer)))
          << c.lcid << " page " << page << ": " << lines.last().toStdString();
    }
  }
}

}  // namespace
