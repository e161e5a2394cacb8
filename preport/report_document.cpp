#include "preport/report_document.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "charting/areport_state.h"
#include "charting/time_align.h"
#include "core/glossary_explanation.h"
#include "core/report_model.h"
#include "core/text_lookup.h"
#include "document/table_fit.h"
#include "preport/preport_state.h"
#include "settings/locale_fonts.h"
#include "settings/locale_forms.h"
#include "settings/report_logo.h"

namespace preport {

using doc::Align;
using doc::FitColumns;
using doc::FittedTable;
using doc::LaidOutTable;
using doc::Picture;
using doc::PictureFit;
using doc::Table;
using doc::TableBorder;
using doc::TableColumn;
using doc::Twips;

namespace {

constexpr int kTitleShrinkSteps = 8;
constexpr Twips kSlotGap = 360;

const QString kPdfHeader = QStringLiteral("%PDF_HEADER|");
const QString kTagHeader = QStringLiteral("%TAG_HEADER|");

// The gap between the page header row and the top margin.
constexpr Twips kHeaderGap = 180;

// The smallest the header and footer rows' font is made so that their
// words fit whole.
constexpr double kSmallestFurniturePoints = 6;

// The cover's sizes tried, in order, until it fits on one page with every
// word whole: its gaps, then its fonts (title, table, dates) and logo as
// fractions of their own sizes, then the logo alone and last the gaps
// left out. At 60 % the table's text is 6 points, as small as the footer's
// may be made, and the title 14.4 (a Japanese cover on A6 needs about
// that); a cover that does not fit so, as a Japanese one of eight logfiles
// on a page across (A5 landscape), has a smaller logo and no gaps.
constexpr std::array<ReportDocument::CoverScale, 16> kCoverScales = {{{1, 1, 1},
                                                                     {0.75, 1, 1},
                                                                     {0.5, 1, 1},
                                                                     {0.25, 1, 1},
                                                                     {0.25, 0.95, 1},
                                                                     {0.25, 0.9, 1},
                                                                     {0.25, 0.85, 1},
                                                                     {0.25, 0.8, 1},
                                                                     {0.25, 0.75, 1},
                                                                     {0.25, 0.7, 1},
                                                                     {0.25, 0.65, 1},
                                                                     {0.25, 0.6, 1},
                                                                     {0.25, 0.6, 0.75},
                                                                     {0.25, 0.6, 0.5},
                                                                     {0.25, 0.6, 0.25},
                                                                     {0, 0.6, 0.25}}};

Twips Whole(double value) { return static_cast<Twips>(std::floor(value)); }

// Rounds halves to even, as the single-precision picture height asks.
std::int32_t RoundEven(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

// The narrowest text (page width less the side margins) the report's
// furniture has room in: a contents line of the second level stands 720 in
// from either margin, and beside its text an indent of 1000 and the page
// number's column of 500.
constexpr Twips kNarrowestText = 2 * 720 + 1000 + 500;

// The smallest paper the report takes upright, A6 (105 x 148 mm), in whole
// twips less than any rounding of it: its charts, two to a page, are the
// smallest that can still be read (their smallest words a little over two
// points high). A page that would print them smaller takes one to a page
// where that is no smaller, else none.
constexpr Twips kSmallestPaperWidth = 5952;
constexpr Twips kSmallestPaperHeight = 8390;
// Higher than any paper: the chart positions of a page of endless height.
constexpr Twips kEndlessHeight = 200 * doc::kTwipsPerInch;

// The first chart position on a page of that size with the Normal style's
// margins: below the top margin and the heading's room, above the bottom
// margin, half of that (less the gap) with two charts per page, never more
// than three times as wide as high and, when less than 1.1 times as wide,
// 0.9 times as high as wide. Nothing when it has no width or no height.
std::optional<PReportChartSlot> FirstChartSlot(Twips pageWidth, Twips pageHeight, const doc::Settings& s,
                                               int chartsPerPage) {
  PReportChartSlot first;
  first.Left = s.marginLeft;
  first.Top = s.marginTop + 1440;
  first.Width = pageWidth - s.marginRight - first.Left;
  first.Height = pageHeight - s.marginBottom - first.Top;
  if (chartsPerPage == 2) first.Height = RoundEven(first.Height / 2.0 - kSlotGap);
  if (first.Width <= 0 || first.Height <= 0) return std::nullopt;
  if (static_cast<float>(first.Width) / static_cast<float>(first.Height) > 3.0f) first.Width = 3 * first.Height;
  if (static_cast<float>(first.Width) / static_cast<float>(first.Height) < 1.1f) {
    first.Height = Whole(first.Width * 0.9);
  }
  if (first.Height <= 0) return std::nullopt;
  return first;
}

// The layout's charts to a page: one or two.
int LayoutChartsPerPage() { return gPReportLayout.ChartsPerPage == 1 ? 1 : 2; }

// How much smaller than its own size a chart of the usual size prints in the
// position: the lesser of its two scales, which its smallest words follow.
double PrintScale(const PReportChartSlot& slot) {
  return std::min(static_cast<double>(slot.Width) / kExportWidth, static_cast<double>(slot.Height) / kExportHeight);
}

// The charts a page of that size takes to a page, at most the layout's
// number: as many as print no smaller than two to a page of the smallest
// paper upright; none where even one would print smaller (or has no room).
int ReadableChartsPerPage(Twips pageWidth, Twips pageHeight, const doc::Settings& s, int layoutPerPage) {
  const std::optional<PReportChartSlot> smallest = FirstChartSlot(kSmallestPaperWidth, kSmallestPaperHeight, s, 2);
  const double least = smallest ? PrintScale(*smallest) : 0;
  for (int perPage = layoutPerPage; perPage >= 1; --perPage) {
    const std::optional<PReportChartSlot> slot = FirstChartSlot(pageWidth, pageHeight, s, perPage);
    if (slot && PrintScale(*slot) >= least) return perPage;
  }
  return 0;
}

// The greatest length from `have` up that `takes` refuses, where it takes
// every length above some (more room is never less): the report needs more
// than that. The greatest twips there are where no length is taken.
Twips LargestRefused(Twips have, const std::function<bool(Twips)>& takes) {
  Twips low = have;
  Twips high = std::max<Twips>(have, 1);
  while (!takes(high)) {
    low = high;
    if (high > std::numeric_limits<Twips>::max() / 2) return std::numeric_limits<Twips>::max();
    high *= 2;
  }
  while (high - low > 1) {
    const Twips mid = low + (high - low) / 2;
    (takes(mid) ? high : low) = mid;
  }
  return low;
}

// The leader that follows a contents line's heading where it fits.
const QString kLeader = QStringLiteral(" . . . . . . . . .").repeated(8);

// The indent of a contents line of the second level: 1000, but no more than
// an eighth of the line's room, so that on small paper (A6) the heading
// keeps most of the line and is cut less often.
Twips ContentsIndent(Twips room) { return std::min<Twips>(1000, room / 8); }

// A contents line for the heading's tag, "%TAG_HEADER|level|n|text" (the
// text everything after the number, "|" included): the heading in a
// one-line column, followed by the leader or cut to end with "…", and the
// page number. A page number wider than its column of 500 takes its room
// from the heading's.
ReportDocument::ContentsLine ContentsLineOf(const doc::TagHit& hit, Twips textWidth, const doc::CharFormat& format) {
  const QString rest = hit.name.mid(kTagHeader.size());
  const qsizetype levelEnd = rest.indexOf(u'|');
  const qsizetype numberEnd = rest.indexOf(u'|', levelEnd + 1);
  ReportDocument::ContentsLine line{hit, numberEnd < 0 ? QString() : rest.mid(numberEnd + 1), {}, 0};
  const Twips room = textWidth - 1440;
  Table table;
  if (rest.left(levelEnd) == QStringLiteral("1")) {
    table.columns = {TableColumn{room - 500, Align::Left, true, kLeader}, TableColumn{500, Align::Right, false}};
    table.body = {{line.heading, QString::number(hit.page)}};
  } else {
    const Twips indent = ContentsIndent(room);
    table.columns = {TableColumn{indent, Align::Right, false}, TableColumn{room - indent - 500, Align::Left, true, kLeader},
                     TableColumn{500, Align::Right, false}};
    table.body = {{QString(), line.heading, QString::number(hit.page)}};
    line.column = 1;
  }
  line.table = FitColumns(table, 0, format).table;
  return line;
}

// What the line shows of its heading, as the page lays it out.
QString ShownHeading(const doc::Document& document, const ReportDocument::ContentsLine& line) {
  Twips from = 0;
  for (std::size_t i = 0; i < line.column; ++i) from += line.table.columns[i].width;
  const Twips to = from + line.table.columns[line.column].width;
  for (const doc::Item& item : document.LayOutTable(line.table).items) {
    const auto* text = std::get_if<doc::TextItem>(&item);
    if (text && text->box.left() >= from && text->box.left() < to) return text->text;
  }
  return {};
}

// The text cut in its middle to `width`: a beginning, "…" and an ending,
// each cut where a letter ends, the ending given what the beginning leaves.
QString CutInMiddle(const QString& text, const doc::TwipMetrics& metrics, Twips width) {
  const QString ellipsis(QChar(0x2026));
  const std::vector<std::pair<qsizetype, qreal>> letters = doc::LetterAdvances(text, metrics);
  for (qreal room = width - metrics.horizontalAdvance(ellipsis); room > 0; room -= metrics.horizontalAdvance(ellipsis)) {
    std::size_t head = 0;
    qreal used = 0;
    while (head < letters.size() && used + letters[head].second <= room / 2) used += letters[head++].second;
    std::size_t tail = letters.size();
    while (tail > head && used + letters[tail - 1].second <= room) used += letters[--tail].second;
    const qsizetype headEnd = head == 0 ? 0 : letters[head - 1].first;
    const qsizetype tailStart = tail == 0 ? 0 : letters[tail - 1].first;
    const QString cut = text.left(headEnd).trimmed() + ellipsis + text.mid(tailStart).trimmed();
    if (metrics.horizontalAdvance(cut) <= width) return cut;
  }
  return ellipsis;
}

// Lines whose headings differ but would show the same beginning cut to end
// with "…" show them cut in their middle instead, so that their ends tell
// them apart ("Peak Line Utilization…" twice becomes "Peak Line…Link 1" and
// "Peak Line…Link 2").
void TellApart(const doc::Document& document, std::vector<ReportDocument::ContentsLine>& lines) {
  std::map<QString, std::vector<std::size_t>> byShown;
  for (std::size_t i = 0; i < lines.size(); ++i) byShown[ShownHeading(document, lines[i])].push_back(i);
  const doc::TwipMetrics metrics(document.settings().Format());
  for (const auto& [shown, same] : byShown) {
    const bool differ = std::any_of(same.begin(), same.end(),
                                    [&](std::size_t i) { return lines[i].heading != lines[same.front()].heading; });
    if (!differ) continue;
    for (const std::size_t i : same) {
      ReportDocument::ContentsLine& line = lines[i];
      const Twips inner = line.table.columns[line.column].width - 2 * doc::kCellPadding;
      line.table.body.front()[line.column] = CutInMiddle(line.heading, metrics, inner);
    }
  }
}

}  // namespace

QString FormatGeneralDate(double date) {
  if (date == 0 || !std::isfinite(date)) return {};
  const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  const QDateTime when = base.addMSecs(static_cast<qint64>(std::llround(date * 86400000.0)));
  return settings::LocaleGeneralDate(when);
}

CoverData CurrentCoverData() {
  CoverData cover;
  for (const core::ReportInterface& item : gReportInterfaces) {
    CoverData::Interface row;
    row.Name = item.DisplayName;
    row.DirectionLabels << item.DirectionLabel1;
    if (item.DirectionCount >= 2) row.DirectionLabels << item.DirectionLabel2;
    row.FileName = item.FileName;
    cover.Interfaces.push_back(row);
  }
  cover.StartTime = FormatGeneralDate(gTimeAlign.TrimStart);
  cover.EndTime = FormatGeneralDate(gTimeAlign.TrimEnd);
  cover.AReportName = gRunAReport.Name;
  // The logo of the layout in force now, whatever a dialog last showed.
  if (!gPReportLayout.Logo.isEmpty()) cover.Logo = settings::LogoPicture(gPReportLayout.Logo);
  return cover;
}

ReportDocument::ReportDocument(doc::Document& document) : doc_(document) {}

void ReportDocument::ResetStyle() {
  doc::Settings& s = doc_.settings();
  const Twips top = s.marginTop;  // the top margin is the page's own
  s = doc::Settings{};
  s.marginTop = top;
  s.fontName = LocaleFontName(QStringLiteral("Arial"));
  s.charset = LocaleCharset();
  s.fontSize = 10;
  s.marginLeft = 720;
  s.marginRight = 720;
  s.marginBottom = 1800;
}

void ReportDocument::DefineStyles() {
  doc::Settings& s = doc_.settings();
  ResetStyle();
  doc_.DefineStyle(QStringLiteral("Normal"));
  ResetStyle();
  s.fontSize = 8;
  s.marginBottom = -1000;
  doc_.DefineStyle(QStringLiteral("Header"));
  ResetStyle();
  s.align = Align::Center;
  s.bold = true;
  s.fontSize = 24;
  doc_.DefineStyle(QStringLiteral("CoverTitle1"));
  ResetStyle();
  s.align = Align::Center;
  s.bold = true;
  s.tableBorder = TableBorder::Grid;
  doc_.DefineStyle(QStringLiteral("TableHeaderPol"));
  ResetStyle();
  s.bold = true;
  s.fontSize = 14;
  s.paragraphSpacing = 100;
  doc_.DefineStyle(QStringLiteral("GlossaryLabel"));
  ResetStyle();
  s.fontSize = 11;
  s.indent = 720;
  s.paragraphSpacing = 150;
  doc_.DefineStyle(QStringLiteral("GlossaryBody"));
  ResetStyle();
  s.textColor = QColor(0, 0, 150);
  doc_.DefineStyle(QStringLiteral("TOC"));
  ResetStyle();
}

QString ReportDocument::NextTagNumber() {
  ++tagCount_;
  return QString::number(tagCount_) + u'|';
}

void ReportDocument::FitFont(const QString& text) {
  for (int i = 0; i < kTitleShrinkSteps && doc_.MeasureText(text) > textWidth_; ++i) {
    doc_.settings().fontSize -= 1;
  }
}

void ReportDocument::Heading(int level, const QString& text) {
  doc_.ApplyStyle(QStringLiteral("CoverTitle1"));
  doc_.SetCurrentY(doc_.settings().marginTop + 360);
  const QString levelText = QString::number(level) + u'|';
  doc_.AddTag(kPdfHeader + levelText + text);
  doc_.OpenTag(kTagHeader + levelText + NextTagNumber() + text);
  FitFont(text);
  doc_.PrintParagraph(text);
  doc_.CloseTag();
  doc_.ApplyStyle(QStringLiteral("Normal"));
}

PageFit ReportDocument::FitOnPage(Twips width, Twips height) {
  doc::Document scratch;
  scratch.SetPageSize(width, height);
  ReportDocument report(scratch);
  report.DefineStyles();
  scratch.ApplyStyle(QStringLiteral("Normal"));
  const doc::Settings s = scratch.settings();
  const int perPage = LayoutChartsPerPage();
  const Twips sides = s.marginLeft + s.marginRight;
  if (width - sides <= kNarrowestText) return {PageFit::Fault::TooNarrow, width, sides + kNarrowestText};
  const auto takes = [&](Twips w, Twips h) { return ReadableChartsPerPage(w, h, s, perPage) > 0; };
  if (takes(width, height)) return {};
  // However high, a page this narrow prints its charts too small: its width is at fault.
  if (!takes(width, kEndlessHeight)) {
    return {PageFit::Fault::TooNarrowToRead, width,
            LargestRefused(width, [&](Twips w) { return takes(w, kEndlessHeight); })};
  }
  const Twips need = LargestRefused(height, [&](Twips h) { return takes(width, h); });
  if (!FirstChartSlot(width, height, s, 1)) return {PageFit::Fault::TooLow, height, need};
  return {PageFit::Fault::TooLowToRead, height, need};
}

bool ReportDocument::NoChartFollows(const PReportSection& section, std::size_t from) {
  for (std::size_t k = from; k < section.Elements.size(); ++k) {
    if (section.Elements[k].Excluded == 0) return section.Elements[k].HasNote == -1;
  }
  return true;
}

bool ReportDocument::BeginPReport() {
  tagCount_ = 0;
  DefineStyles();
  doc_.SetName(gPReportLayout.Title);
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  doc_.StartDoc();
  firstPagePending_ = true;
  coverPage_ = false;
  afterHeading_ = false;
  created_ = settings::LocaleGeneralDate(QDateTime::currentDateTime());
  const doc::Settings& s = doc_.settings();
  textWidth_ = doc_.pageWidth() - s.marginLeft - s.marginRight;

  chartsPerPage_ = ReadableChartsPerPage(doc_.pageWidth(), doc_.pageHeight(), s, LayoutChartsPerPage());
  if (textWidth_ <= kNarrowestText || chartsPerPage_ == 0) {
    doc_.KillDoc();
    return false;
  }
  const PReportChartSlot first = *FirstChartSlot(doc_.pageWidth(), doc_.pageHeight(), s, chartsPerPage_);
  // One to a page is no smaller than two: there is room for it.
  aloneSlot_ = *FirstChartSlot(doc_.pageWidth(), doc_.pageHeight(), s, 1);
  slots_[1] = first;
  slots_[2] = first;
  if (ChartsPerPage() == 2) slots_[2].Top = first.Top + first.Height + kSlotGap;
  slots_[0] = first;
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  secondSlotFree_ = false;
  return true;
}

void ReportDocument::AddPReportMeas(std::int32_t m) {
  const PReportSection& section = gPReportSections.at(static_cast<std::size_t>(m - 1));
  secondSlotFree_ = false;
  if (firstPagePending_) {
    firstPagePending_ = false;
  } else {
    doc_.NewPage();
  }
  Heading(1, section.Title);
  doc_.SetPosition(0, 0);
  afterHeading_ = true;
}

void ReportDocument::AddPReportChart(std::int32_t m, std::int32_t e) {
  const PReportSection& section = gPReportSections.at(static_cast<std::size_t>(m - 1));
  const PReportElement& element = section.Elements.at(static_cast<std::size_t>(e - 1));
  if (element.Excluded != 0) return;
  const bool twoPerPage = ChartsPerPage() == 2;
  const bool hasNote = element.HasNote == -1;
  if (hasNote) secondSlotFree_ = false;

  int p = 1;
  if (afterHeading_) {
    afterHeading_ = false;
  } else if (secondSlotFree_ && twoPerPage) {
    p = 2;
  } else {
    doc_.NewPage();
  }
  const bool standard = element.Aspect == kStandardAspect;
  auto heightIn = [&](int position) {
    const PReportChartSlot& slot = slots_[static_cast<std::size_t>(position)];
    return standard ? slot.Height : RoundEven(static_cast<double>(element.Aspect) * slot.Width);
  };
  const Twips bottomLimit = doc_.pageHeight() - doc_.settings().marginBottom;

  if (hasNote) {
    doc_.SetPosition(slots_[1].Left, slots_[1].Top);
    const ReportManager* manager = CurrentReportManager();
    if (manager) doc_.PrintRichText(manager->Note(element.Tile));
    const Twips limit = twoPerPage ? slots_[2].Top : bottomLimit;
    if (doc_.currentY() > limit) {
      doc_.NewPage();
      secondSlotFree_ = false;
      p = 1;
    } else {
      slots_[0] = slots_[1];
      slots_[0].Top = doc_.currentY() + kSlotGap;
      secondSlotFree_ = true;
      p = 0;
    }
  }
  if (p == 0 || p == 2) {
    const Twips from = p == 0 ? doc_.currentY() : doc_.drawRect().bottom();
    if (from + heightIn(p) + kSlotGap > bottomLimit) {
      doc_.NewPage();
      secondSlotFree_ = false;
      p = 1;
    }
  }
  PReportChartSlot slot = slots_[static_cast<std::size_t>(p)];
  Twips h = heightIn(p);
  if (p == 1) {
    // A chart at the top of a page of two that no other will join (the
    // last of its section, one before a chart with a note, which begins a
    // page, or one too tall to leave room below it for another) has the
    // page to itself. On a page low and across, where two to a page are
    // narrower than the text (three times as wide as high at most), it
    // takes the room of a page of one chart; elsewhere two to a page are
    // as wide as the text already, and a chart keeps its place.
    const bool roomBelow = slot.Top + h - 1 + kSlotGap + slots_[2].Height <= bottomLimit;
    if (twoPerPage && slot.Width < aloneSlot_.Width &&
        (!roomBelow || NoChartFollows(section, static_cast<std::size_t>(e)))) {
      slot = aloneSlot_;
      h = standard ? slot.Height : RoundEven(static_cast<double>(element.Aspect) * slot.Width);
      secondSlotFree_ = true;  // turned below: no second position follows on this page
    }
    // A chart taller than the page's room for it keeps its proportions
    // within that room, narrower.
    const Twips room = bottomLimit - slot.Top;
    if (!standard && h > room && room > 0) {
      slot.Width = std::min(slot.Width, Whole(room / static_cast<double>(element.Aspect)));
      h = room;
    }
  }
  // QRect's bottom is top + height - 1; the rectangle below is top + h.
  doc_.SetDrawRect(QRect(slot.Left, slot.Top, slot.Width, h));
  doc_.SetPosition(slot.Left, slot.Top);

  const QString level = QStringLiteral("2|");
  doc_.AddTag(kPdfHeader + level + element.Caption);
  doc_.OpenTag(kTagHeader + level + NextTagNumber() + element.Caption);
  doc_.PrintParagraph(QStringLiteral(" "));
  doc_.CloseTag();

  const auto loaded = pictures_.find(element.PictureFile);
  const doc::PicturePtr picture =
      loaded != pictures_.end() && loaded->second ? loaded->second : Picture::Load(element.PictureFile);
  if (element.Kind == ElementKind::Chart) {
    doc_.DrawPicture(picture, QRect(slot.Left, slot.Top, slot.Width, h), PictureFit::Stretch);
  } else {
    doc_.DrawPicture(picture, QRect(slot.Left, slot.Top, slot.Width, slot.Height), PictureFit::Contain);
  }
  lastPosition_ = p;
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  secondSlotFree_ = twoPerPage ? !secondSlotFree_ : false;
}

void ReportDocument::AddPReportGlossary(std::int32_t m) {
  if (gPReportLayout.IncludeGlossary == 0) return;
  const PReportSection& section = gPReportSections.at(static_cast<std::size_t>(m - 1));
  if (firstPagePending_) {
    firstPagePending_ = false;
  } else {
    doc_.NewPage();
  }
  Heading(2, GetUIString(1711));
  // The heights of a statistic's name and explanation as they print here,
  // measured on a page of this width and no end.
  doc::Document scratch;
  scratch.SetPageSize(doc_.pageWidth(), kEndlessHeight);
  ReportDocument measure(scratch);
  measure.DefineStyles();
  scratch.StartDoc();
  const auto printedHeight = [&scratch](const QString& style, const QString& text) {
    scratch.ApplyStyle(style);
    const Twips top = scratch.settings().marginTop;
    scratch.SetCurrentY(top);
    scratch.PrintParagraph(text);
    return scratch.currentY() - top;
  };
  const QString label = QStringLiteral("GlossaryLabel");
  const QString body = QStringLiteral("GlossaryBody");
  scratch.ApplyStyle(body);
  const auto twoLines = static_cast<Twips>(2 * std::lround(doc::TwipMetrics(scratch.settings().Format()).height()));
  std::set<std::int32_t> explained;
  for (const PReportElement& element : section.Elements) {
    if (element.Excluded != 0) continue;
    for (std::size_t k = 0; k < element.StatNameIds.size() && k < element.GlossaryIds.size(); ++k) {
      const std::int32_t nameId = element.StatNameIds[k];
      const std::int32_t glossaryId = element.GlossaryIds[k];
      if (explained.contains(nameId)) continue;
      // A statistic without a readable name and explanation is left out.
      if (glossaryId == kNoId) continue;
      const std::int32_t shownId = nameId != kNoId ? nameId : glossaryId;
      const QString name = GetUIString(shownId);
      if (name.trimmed().isEmpty() || name == QString::number(shownId)) continue;
      const std::optional<QString> text = core::GlossaryExplanation(glossaryId);
      if (!text) continue;
      // The name begins a page with the first lines of its explanation
      // where they do not fit below the text: never alone at a page's foot.
      const Twips kept = printedHeight(label, name) + std::min(printedHeight(body, *text), twoLines);
      doc_.ApplyStyle(label);
      doc_.KeepTogether(kept);
      doc_.PrintParagraph(name);
      doc_.ApplyStyle(body);
      doc_.PrintParagraph(*text);
      explained.insert(nameId);
    }
  }
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
}

void ReportDocument::AddPReportPreSum(std::int16_t type) {
  const ReportManager* manager = CurrentReportManager();
  if (!manager) return;
  const doc::RichText text = manager->PrefaceSummary(type);
  if (text.IsBlank()) return;
  if (firstPagePending_) {
    firstPagePending_ = false;
  } else {
    doc_.NewPage();
  }
  Heading(1, GetUIString(type == 1 ? 1715 : 1716));
  doc_.PrintRichText(text);
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
}

void ReportDocument::DrawCoverLogo(const QImage& logo, double smaller) {
  if (logo.isNull()) return;
  const doc::PicturePtr picture = Picture::FromImage(logo, QStringLiteral("logo"));
  const QSizeF natural = picture->sizeTwips();
  if (natural.width() <= 0 || natural.height() <= 0) return;
  // At its own size, but never wider than the text nor higher than a third
  // of the page, and made smaller with the cover's fonts.
  const double scale =
      smaller * std::min({1.0, textWidth_ / natural.width(), (doc_.pageHeight() / 3.0) / natural.height()});
  const Twips width = Whole(natural.width() * scale);
  const Twips height = Whole(natural.height() * scale);
  const Twips x = (doc_.pageWidth() - width) / 2;
  doc_.DrawPicture(picture, QRect(x, doc_.currentY(), width, height), PictureFit::Stretch);
  doc_.SetCurrentY(doc_.currentY() + height);
}

void ReportDocument::DrawFooterLogo(bool dated, bool numbered) {
  if (!footerLogo_) return;
  const doc::Settings& s = doc_.settings();
  QRect box(s.marginLeft, doc_.pageHeight() - s.marginBottom + 200, textWidth_, 720);
  // The logo keeps out of the footer's date and page number: where, drawn
  // across the text width, it would reach into their columns, it is drawn
  // between them.
  const QSizeF natural = footerLogo_->sizeTwips();
  if (footerColumns_.size() == 3 && natural.width() > 0 && natural.height() > 0) {
    const Twips left = dated ? box.left() + footerColumns_[0].width : box.left();
    const Twips right = numbered ? box.left() + footerColumns_[0].width + footerColumns_[1].width
                                 : box.left() + box.width();
    const double drawn = std::min<double>(box.width(), natural.width() * box.height() / natural.height());
    const double from = box.left() + (box.width() - drawn) / 2;
    if (from < left || from + drawn > right) box = QRect(left, box.top(), std::max<Twips>(right - left, 1), box.height());
  }
  doc_.DrawPicture(footerLogo_, box, PictureFit::Contain);
}

void ReportDocument::AddCover(const CoverData& cover, const CoverScale& scale) {
  const auto gap = [&scale](Twips twips) { return static_cast<Twips>(std::lround(twips * scale.gaps)); };
  doc_.NewPage();
  const int first = doc_.pageCount();
  coverPage_ = true;
  coverWordsWhole_ = true;
  const auto print = [this](const QString& text) {
    coverWordsWhole_ = coverWordsWhole_ && doc::WidestWord(text, doc_.settings().Format()) <= textWidth_;
    doc_.PrintParagraph(text);
  };
  const QString& title = gPReportLayout.Title;
  doc_.AddTag(kPdfHeader + QStringLiteral("1|") + title);
  doc_.ApplyStyle(QStringLiteral("CoverTitle1"));
  doc_.settings().fontSize *= scale.fonts;
  doc_.SetCurrentY(doc_.settings().marginTop + gap(720));
  DrawCoverLogo(cover.Logo, scale.fonts * scale.logo);
  doc_.SetCurrentY(doc_.currentY() + gap(1440));
  print(title);

  doc_.ApplyStyle(QStringLiteral("TableHeaderPol"));
  doc_.settings().fontSize *= scale.fonts;
  doc_.SetCurrentY(doc_.currentY() + gap(720));
  const Twips a = Whole((textWidth_ - 1440) * 0.25);
  const Twips b = Whole((textWidth_ - 1440) * 0.5);
  Table table;
  table.columns = {TableColumn{a, Align::Center, false}, TableColumn{a, Align::Center, false},
                   TableColumn{b, Align::Center, false}};
  table.header = {GetUIString(1706), GetUIString(1707), GetUIString(1708)};
  table.headerShade = QColor(255, 255, 0);
  for (const CoverData::Interface& item : cover.Interfaces) {
    table.body.push_back({item.Name, item.DirectionLabels.join(QStringLiteral(" & ")), item.FileName});
  }
  // The columns take the room their words need, the table as wide as the
  // text at most, centred where it grew; on a cover made smaller to keep to
  // its page, the room of their whole texts where it can be had.
  const doc::CharFormat headerFormat = doc_.settings().Format();
  doc_.settings().bold = false;
  doc_.settings().fontSize = 10 * scale.fonts;
  const bool smaller = scale.gaps < 1 || scale.fonts < 1;
  FittedTable fitted = FitColumns(table, textWidth_, doc_.settings().Format(), headerFormat, smaller);
  coverWordsWhole_ = coverWordsWhole_ && fitted.wordsWhole;
  Twips width = 0;
  for (const TableColumn& column : fitted.table.columns) width += column.width;
  const Twips x = doc_.settings().marginLeft + std::max<Twips>(0, 720 - (width - (2 * a + b)) / 2);
  Table header = fitted.table;
  header.body.clear();
  // The header kept with the first two rows, in the body's format.
  Table firstRows = fitted.table;
  firstRows.append = true;
  firstRows.body.resize(std::min<std::size_t>(firstRows.body.size(), 2));
  const Twips below = doc_.MeasureTable(firstRows);
  doc_.settings().bold = true;
  doc_.settings().fontSize = headerFormat.pointSize;
  doc_.KeepTogether(doc_.MeasureTable(header) + below);
  doc_.SetCurrentX(x);
  doc_.AddTable(header);
  doc_.settings().bold = false;
  doc_.settings().fontSize = 10 * scale.fonts;
  fitted.table.append = true;
  doc_.SetCurrentX(x);
  if (!fitted.table.body.empty()) doc_.AddTable(fitted.table);

  doc_.SetCurrentY(doc_.currentY() + gap(720));
  const QString blank = GetUIString(201);
  print(GetUIString(1704) + blank + cover.StartTime);
  doc_.PrintParagraph(QString());
  print(GetUIString(1705) + QStringLiteral(" ") + cover.EndTime);
  doc_.PrintParagraph(QString());
  const QString type = cover.AReportName.isEmpty() ? QStringLiteral("Custom") : cover.AReportName;
  print(QStringLiteral("Report Type: ") + type);
  // The blank line that ends the cover begins no page of its own.
  const auto blankLine = static_cast<Twips>(std::lround(doc::TwipMetrics(doc_.settings().Format()).height()));
  if (doc_.currentY() + blankLine <= doc_.pageHeight() - doc_.settings().marginBottom) doc_.PrintParagraph(QString());
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  // A title longer than the cover page goes on over the next pages: they are the cover too.
  coverPages_ = doc_.pageCount() - first + 1;
}

std::size_t ChosenCoverSize(std::size_t sizes, const std::function<CoverTrial(std::size_t)>& trial) {
  std::size_t best = 0;
  std::tuple<bool, int> bestCost{true, INT_MAX};
  for (std::size_t i = 0; i < sizes; ++i) {
    const CoverTrial tried = trial(i);
    if (tried.pages == 1 && tried.wordsWhole) return i;
    // Strictly fewer: of sizes alike, the first tried, the largest, stays.
    const std::tuple<bool, int> cost{!tried.wordsWhole, tried.pages};
    if (cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

ReportDocument::CoverScale ReportDocument::CoverScaleFor(const CoverData& cover) const {
  // Each size is tried on a page of its own, in a document of this one's
  // page and settings. The first that keeps the cover on one page with
  // every word whole is taken; where none does, the one with words whole
  // on the fewest pages, at the largest size. A title longer than the page
  // at its own size is the person's to have so: such a cover is printed at
  // its own sizes, over as many pages as it takes.
  const auto trialDocument = [this](doc::Document& trial, ReportDocument& builder) {
    trial.SetPageSize(doc_.pageWidth(), doc_.pageHeight());
    trial.settings() = doc_.settings();
    builder.DefineStyles();
    builder.textWidth_ = textWidth_;
    trial.StartDoc();
  };
  {
    doc::Document trial;
    ReportDocument builder(trial);
    trialDocument(trial, builder);
    trial.ApplyStyle(QStringLiteral("CoverTitle1"));
    trial.PrintParagraph(gPReportLayout.Title);
    if (trial.pageCount() > 1) return kCoverScales.front();
  }
  return kCoverScales[ChosenCoverSize(kCoverScales.size(), [&](std::size_t i) {
    doc::Document trial;
    ReportDocument builder(trial);
    trialDocument(trial, builder);
    builder.AddCover(cover, kCoverScales[i]);
    return CoverTrial{builder.coverPages_, builder.coverWordsWhole_};
  })];
}

int ReportDocument::frontPages() const { return coverPages_ + gPReportFrontPages; }

void ReportDocument::AddContentsLine(const ContentsLine& line) {
  const doc::TagHit& hit = line.hit;
  doc_.OpenTag(QStringLiteral("TOC|%1|%2|%3").arg(hit.page).arg(hit.rect.top()).arg(hit.rect.top() + hit.rect.height()));
  doc_.SetCurrentX(doc_.settings().marginLeft + 720);
  doc_.AddTable(line.table);
  doc_.CloseTag();
}

void ReportDocument::AddContents() {
  gPReportFrontPages = 0;
  if (gPReportLayout.IncludeContents == 0) return;
  doc_.NewPage();
  const int first = doc_.pageCount();
  doc_.ApplyStyle(QStringLiteral("CoverTitle1"));
  doc_.SetCurrentY(doc_.settings().marginTop + 360);
  const QString heading = GetUIString(1710);
  doc_.OpenTag(kPdfHeader + QStringLiteral("1|") + heading);
  doc_.PrintParagraph(heading);
  doc_.CloseTag();
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.PrintParagraph(QString());
  doc_.PrintParagraph(QString());
  doc_.ApplyStyle(QStringLiteral("TOC"));
  std::vector<ContentsLine> lines;
  for (std::int32_t i = 1;; ++i) {
    const QString number = QString::number(i) + u'|';
    std::optional<doc::TagHit> hit = doc_.FindTag(kTagHeader + QStringLiteral("1|") + number);
    if (!hit) hit = doc_.FindTag(kTagHeader + QStringLiteral("2|") + number);
    if (!hit) break;
    lines.push_back(ContentsLineOf(*hit, textWidth_, doc_.settings().Format()));
  }
  TellApart(doc_, lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The last line never stands alone on a page: where it would, the one before goes over with it.
    if (i > 0 && i + 2 == lines.size()) {
      doc_.KeepTogether(doc_.MeasureTable(lines[i].table) + doc_.MeasureTable(lines[i + 1].table));
    }
    AddContentsLine(lines[i]);
  }
  doc_.ApplyStyle(QStringLiteral("Normal"));
  gPReportFrontPages = doc_.pageCount() - first + 1;
}

std::optional<LaidOutTable> ReportDocument::LayOutPageHeader() {
  const auto& headers = gPReportLayout.Headers;
  if (headers[0].isEmpty() && headers[1].isEmpty() && headers[2].isEmpty()) return std::nullopt;
  const doc::Settings base = doc_.settings();
  HeaderStyle();
  const std::array<TableColumn, 3> columns = {TableColumn{Whole(0.33 * textWidth_), Align::Left, false},
                                              TableColumn{Whole(0.34 * textWidth_), Align::Center, false},
                                              TableColumn{Whole(0.33 * textWidth_), Align::Right, false}};
  // Each header is laid out as a column of its own, so that one taller than
  // the room above the top margin cannot take the others' places: the row is
  // as tall as the headers that fit. A taller one is cut after its last line
  // that fits the room, from the page's top edge down, and ends where the
  // row ends: no header reaches off the page or into the top margin.
  const Twips room = doc_.settings().marginTop - kHeaderGap;
  std::array<LaidOutTable, 3> cells;
  Twips height = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    Table table;
    table.columns = {columns[i]};
    table.header = {headers[i]};
    cells[i] = doc_.LayOutTable(table);
    if (cells[i].height <= room) {
      height = std::max(height, cells[i].height);
    } else {
      cells[i] = doc::CutTable(cells[i], room);
    }
  }
  if (height == 0) height = std::max<Twips>(room, 1);
  LaidOutTable header;
  header.height = height;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const QPoint at(header.width, std::min<Twips>(0, height - cells[i].height));
    for (doc::Item& item : cells[i].items) header.items.push_back(doc::Moved(std::move(item), at));
    header.width += cells[i].width;
  }
  doc_.settings() = base;
  return header;
}

void ReportDocument::HeaderStyle() {
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  doc_.ApplyStyle(QStringLiteral("Header"));
  doc_.settings().tableBorder = TableBorder::None;
}

QString ReportDocument::PageNumberText(int page, int pageCount) const {
  const int front = coverPages_ + gPReportFrontPages;
  if (gPReportLayout.ShowPageNumbers != -1 || page <= front) return {};
  return GetUIString(1709) + QStringLiteral(" %1 of %2").arg(page - front).arg(pageCount - front);
}

void ReportDocument::LayOutFooter(int pageCount) {
  const doc::Settings base = doc_.settings();
  HeaderStyle();
  Table footer;
  footer.columns = {TableColumn{Whole(0.2 * textWidth_), Align::Left, false},
                    TableColumn{Whole(0.6 * textWidth_), Align::Center, false},
                    TableColumn{Whole(0.2 * textWidth_), Align::Right, false}};
  // "Page 9 of 12" keeps to one line.
  footer.columns[2].keepWhole = true;
  // Fitted once, to the date and the widest page number (the last's), so
  // that every page's footer stands in the same columns. The date and time
  // ask for the room of one line too (the middle column is empty), so that
  // a wider font does not leave "PM" on a line of its own.
  footer.header = {gPReportLayout.ShowDate == -1 ? created_ : QString(), QString(),
                   PageNumberText(pageCount, pageCount)};
  const auto fit = [&] { return FitColumns(footer, textWidth_, doc_.settings().Format(), std::nullopt, true); };
  FittedTable fitted = fit();
  while (!fitted.wordsWhole && doc_.settings().fontSize - 0.5 >= kSmallestFurniturePoints) {
    doc_.settings().fontSize -= 0.5;
    fitted = fit();
  }
  footerColumns_ = fitted.table.columns;
  footerDate_ = fitted.table.header.front();
  footerPoints_ = doc_.settings().fontSize;
  doc_.settings() = base;
}

void ReportDocument::AddHeaderFooter(int page, int pageCount, const std::optional<LaidOutTable>& header) {
  const doc::Settings base = doc_.settings();
  HeaderStyle();
  if (header) {
    // Every page's header is the same: laid out once, it sits just above the top margin.
    doc_.SetPosition(doc_.settings().marginLeft, doc_.settings().marginTop - header->height - kHeaderGap);
    doc_.AddTable(*header);
  }
  HeaderStyle();
  Table footer;
  footer.columns = footerColumns_;
  const QString numberText = PageNumberText(page, pageCount);
  footer.header = {footerDate_, QString(), numberText};
  doc_.settings().fontSize = footerPoints_;
  doc_.settings().marginBottom = -1000;
  doc_.SetPosition(doc_.settings().marginLeft, doc_.pageHeight() - 1440);
  doc_.AddTable(footer);
  doc_.settings().marginBottom = 1800;
  doc_.ApplyStyle(QStringLiteral("Normal"));
  doc_.SetPosition(0, 0);
  if (!coverPage_) DrawFooterLogo(!footerDate_.isEmpty(), !numberText.isEmpty());
  doc_.settings() = base;
}

void ReportDocument::EndPReport(const CoverData& cover) {
  footerLogo_.reset();
  if (!cover.Logo.isNull()) footerLogo_ = Picture::FromImage(cover.Logo, QStringLiteral("logo"));
  AddCover(cover, CoverScaleFor(cover));
  AddContents();
  doc_.EndDoc();
  const int pages = doc_.pageCount();
  // The cover (all the pages its title takes) and the contents, in their order.
  doc_.MovePagesToFront(pages - coverPages_ - gPReportFrontPages + 1, pages);
  const std::optional<LaidOutTable> header = LayOutPageHeader();
  LayOutFooter(pages);
  for (int i = 1; i <= pages; ++i) {
    doc_.BeginOverlay(i);
    coverPage_ = i <= coverPages_;
    AddHeaderFooter(i, pages, header);
    doc_.EndOverlay();
  }
  coverPage_ = false;
}

}  // namespace preport
