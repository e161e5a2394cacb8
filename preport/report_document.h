// The printed document of the report, page by page: the styles and chart
// positions of a new document, section headings, the placing of charts and
// images with their notes, glossary, preface and summary pages, and at the
// end the cover, the contents, the page order, headers and footers.
//
// Headings leave hidden tags: "%PDF_HEADER|level|text" (the PDF outline)
// and "%TAG_HEADER|level|n|text" with consecutive numbers n (the contents).
// Each contents line lies in a tag "TOC|p|y1|y2" for the preview's jump.
#pragma once

#include <QImage>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "document/document.h"

namespace preport {

struct PReportSection;

struct PReportChartSlot {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// What the cover and the headings need beyond the report's sections.
struct CoverData {
  struct Interface {
    QString Name;
    QStringList DirectionLabels;
    QString FileName;
  };
  std::vector<Interface> Interfaces;
  QString StartTime;  // as printed
  QString EndTime;
  QString AReportName;  // empty: a custom report
  QImage Logo;          // null: no logo
};

// The cover data of the report in force (interfaces, trim window, the
// AutoReport's name, the logo of the layout).
CoverData CurrentCoverData();

// How the cover printed at a size tried: on how many pages, its words whole or not.
struct CoverTrial {
  int pages = 1;
  bool wordsWhole = true;
};
// Of `sizes` sizes tried largest first (`trial(i)` prints the cover at the
// i-th), the one the cover takes: the first that keeps it to one page with
// its words whole, no smaller one tried; where none does, the one with its
// words whole on the fewest pages (else, with words broken, on the fewest),
// the largest of those.
std::size_t ChosenCoverSize(std::size_t sizes, const std::function<CoverTrial(std::size_t)>& trial);

// A date value (days since 1899-12-30) in the locale's general date form
// (yyyy/MM/dd under 1041); "" for 0.
QString FormatGeneralDate(double date);

// Whether the report can be laid out on a page, with the layout in force
// (its charts per page): a page too narrow for the furniture (the lines of
// the contents, the cover's table), too low for a chart below a heading and
// above the footer, or one that would print its charts smaller than two to
// a page of A6 upright, the smallest paper the report takes, even one to a
// page (too narrow however high it were, else too low), cannot take it.
// `have` is the page's width or height at fault, `need` what the report
// needs of it: more than that.
struct PageFit {
  enum class Fault { None, TooNarrow, TooLow, TooNarrowToRead, TooLowToRead };
  Fault fault = Fault::None;
  doc::Twips have = 0;
  doc::Twips need = 0;
};

class ReportDocument {
 public:
  // How much of its room the cover takes: its gaps and its fonts (title,
  // table, dates, and the logo with them) as fractions of their own sizes,
  // and the logo made smaller again by its own fraction.
  struct CoverScale {
    double gaps = 1;
    double fonts = 1;
    double logo = 1;
  };

  // A line of the contents: the heading's tag, its text, the row that
  // shows it and the row's column that holds the heading.
  struct ContentsLine {
    doc::TagHit hit;
    QString heading;
    doc::Table table;
    std::size_t column = 0;
  };

  explicit ReportDocument(doc::Document& document);

  // How the report fits on a page of `width` x `height` twips.
  static PageFit FitOnPage(doc::Twips width, doc::Twips height);

  // Starts a new document; false (the document abandoned) when it cannot be
  // started: a page that FitOnPage finds too narrow or too low.
  bool BeginPReport();
  // The heading of section m (1-based, in gPReportSections).
  void AddPReportMeas(std::int32_t m);
  // Places element e of section m.
  void AddPReportChart(std::int32_t m, std::int32_t e);
  void AddPReportGlossary(std::int32_t m);
  // 1 the preface, 2 the summary.
  void AddPReportPreSum(std::int16_t type);
  void EndPReport(const CoverData& cover);

  // Pictures already loaded, by file; others are loaded when drawn.
  void SetPictures(std::map<QString, doc::PicturePtr> pictures) { pictures_ = std::move(pictures); }

  // The charts this document's page takes to a page (BeginPReport): the
  // layout's, or one where two would print too small to read.
  int ChartsPerPage() const { return chartsPerPage_; }
  const PReportChartSlot& Slot(int p) const { return slots_.at(static_cast<std::size_t>(p)); }
  // The position the last chart was placed in (0 below a note, 1, 2).
  int lastPosition() const { return lastPosition_; }
  std::int32_t tagCount() const { return tagCount_; }
  // The front pages of the last document ended: the cover (as many pages as
  // its title takes) and the contents.
  int frontPages() const;
  const QString& created() const { return created_; }

 private:
  void DefineStyles();
  void ResetStyle();
  QString NextTagNumber();
  void Heading(int level, const QString& text);
  void FitFont(const QString& text);
  // Whether no chart joins one at the top of its page from element `from`
  // (0-based) of the section on: none is left, or the next begins a page
  // with its note.
  static bool NoChartFollows(const PReportSection& section, std::size_t from);
  // The cover at the scale; coverPages_ and coverWordsWhole_ say how it went.
  void AddCover(const CoverData& cover, const CoverScale& scale);
  // The largest scale at which the cover keeps to one page with its words whole.
  CoverScale CoverScaleFor(const CoverData& cover) const;
  void AddContents();
  void AddContentsLine(const ContentsLine& line);
  // The page header row, laid out once for every page; none when every header is empty.
  std::optional<doc::LaidOutTable> LayOutPageHeader();
  // The settings of the page header and footer rows.
  void HeaderStyle();
  // The footer row's columns and font, the same on every page.
  void LayOutFooter(int pageCount);
  // "Page k of N" for a content page, else "".
  QString PageNumberText(int page, int pageCount) const;
  void AddHeaderFooter(int page, int pageCount, const std::optional<doc::LaidOutTable>& header);
  // At its own size made `smaller`.
  void DrawCoverLogo(const QImage& logo, double smaller);
  // Between the footer's date and page number, where the page has them.
  void DrawFooterLogo(bool dated, bool numbered);

  doc::Document& doc_;
  std::array<PReportChartSlot, 3> slots_{};
  // The position of a chart that has its page to itself: that of one chart a page.
  PReportChartSlot aloneSlot_{};
  doc::Twips textWidth_ = 0;
  QString created_;
  std::int32_t tagCount_ = 0;
  bool firstPagePending_ = false;
  bool secondSlotFree_ = false;
  bool afterHeading_ = false;
  bool coverPage_ = false;
  int coverPages_ = 1;  // of the last document ended
  bool coverWordsWhole_ = true;  // no word of the cover was broken
  std::vector<doc::TableColumn> footerColumns_;
  QString footerDate_;
  double footerPoints_ = 8;
  int lastPosition_ = 0;
  int chartsPerPage_ = 2;
  doc::PicturePtr footerLogo_;
  std::map<QString, doc::PicturePtr> pictures_;
};

}  // namespace preport
