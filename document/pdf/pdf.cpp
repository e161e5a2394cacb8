/*
 * Builds the PDF in two passes: Qt's PDF writer draws the document into a memory buffer at one dot
 * per twip, then qpdf reopens those bytes, sets each page's MediaBox to the exact twip size, adds
 * an outline built from the document's tags, mends the fonts' text from the recorded shown text
 * and serializes the result. MakePdf returns those bytes. WritePdf checks the target first and
 * hands the bytes to the atomic writer. MendPrintedPdf applies the same qpdf steps to a file that
 * Qt's printer has already written. Failures are reported as text through the optional error
 * pointer, and qpdf's exceptions are caught and turned into that text.
 */
#include "pdf.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>

#include "document/pdf/pdf_fonts.h"
#include "document/render.h"
#include "platform/atomic_file.h"
#include "platform/output_file.h"

namespace doc {
namespace {

// Every error goes through here, so a caller that passes a null pointer gets no text and nothing
// is dereferenced.
void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

// ---- the outline ----

struct OutlineNode {
  OutlineEntry entry;
  // Indexes into the same nodes vector rather than pointers, so they stay valid while the vector
  // grows.
  std::vector<std::size_t> children;
  // The indirect outline item, set once its destination is built; LinkChildren reads it to wire
  // the Parent, Prev and Next links.
  QPDFObjectHandle object;
};

// Counts every descendant at any depth, so each /Count written is positive and every level opens
// expanded: two roots with one child each give 4.
int VisibleCount(const std::vector<OutlineNode>& nodes, const std::vector<std::size_t>& children) {
  int count = 0;
  for (std::size_t c : children) count += 1 + VisibleCount(nodes, nodes[c].children);
  return count;
}

// Links siblings in both directions under parent and recurses into each child's own children
// before setting the parent's First, Last and Count; a childless node gets none of these keys, so
// it reads as a leaf.
void LinkChildren(std::vector<OutlineNode>& nodes, const std::vector<std::size_t>& children,
                  QPDFObjectHandle parent) {
  if (children.empty()) return;
  for (std::size_t i = 0; i < children.size(); ++i) {
    QPDFObjectHandle item = nodes[children[i]].object;
    item.replaceKey("/Parent", parent);
    if (i > 0) item.replaceKey("/Prev", nodes[children[i - 1]].object);
    if (i + 1 < children.size()) item.replaceKey("/Next", nodes[children[i + 1]].object);
    LinkChildren(nodes, nodes[children[i]].children, item);
  }
  parent.replaceKey("/First", nodes[children.front()].object);
  parent.replaceKey("/Last", nodes[children.back()].object);
  parent.replaceKey("/Count", QPDFObjectHandle::newInteger(VisibleCount(nodes, children)));
}

// Builds the tree from a flat list of levels with a stack of open ancestors: each entry pops
// ancestors at its own level or deeper and becomes a child of whatever remains, or else a root.
// Levels 1, 2, 3, 2 give a root whose two children are the second and fourth entries, with the
// third under the second. A skipped level simply nests under the nearest shallower open entry.
void AddOutline(QPDF& pdf, const std::vector<OutlineEntry>& entries) {
  if (entries.empty()) return;
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  std::vector<OutlineNode> nodes;
  nodes.reserve(entries.size());
  std::vector<std::size_t> roots;
  std::vector<std::size_t> stack;  // the open ancestors, by level
  for (const OutlineEntry& e : entries) {
    // Pages are 1-based; a tag on a page that qpdf does not have is dropped rather than left
    // pointing nowhere.
    if (e.page < 1 || static_cast<std::size_t>(e.page) > pages.size()) continue;
    while (!stack.empty() && nodes[stack.back()].entry.level >= e.level) stack.pop_back();
    const std::size_t index = nodes.size();
    nodes.push_back(OutlineNode{e, {}, {}});
    (stack.empty() ? roots : nodes[stack.back()].children).push_back(index);
    stack.push_back(index);

    QPDFObjectHandle page = pages[static_cast<std::size_t>(e.page - 1)].getObjectHandle();
    // PDF y runs up from the bottom, so the tag's top, in twips down from the top, is turned into
    // points and subtracted from the MediaBox top. A tag 2880 twips down on a page 792 points high
    // gives y 648. If the box cannot be read, the height stays 0 and y clamps to 0.
    double height = 0;
    QPDFObjectHandle box = page.getKey("/MediaBox");
    if (box.isArray() && box.getArrayNItems() == 4 && box.getArrayItem(3).isNumber()) {
      height = box.getArrayItem(3).getNumericValue();
    }
    QPDFObjectHandle dest = QPDFObjectHandle::newArray();
    dest.appendItem(page);
    dest.appendItem(QPDFObjectHandle::newName("/XYZ"));
    dest.appendItem(QPDFObjectHandle::newNull());
    // Under /XYZ, the null left and null zoom keep the reader's current horizontal position and
    // zoom, and y is rounded to two decimals.
    dest.appendItem(QPDFObjectHandle::newReal(std::max(0.0, height - e.top / static_cast<double>(kTwipsPerPoint)), 2));
    dest.appendItem(QPDFObjectHandle::newNull());
    // Items are indirect objects because parents and siblings refer to them by reference.
    QPDFObjectHandle item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(e.title.toStdString()));
    item.replaceKey("/Dest", dest);
    nodes.back().object = item;
  }
  // Every entry may have been dropped for a bad page; then no /Outlines is added at all.
  if (roots.empty()) return;
  QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
  LinkChildren(nodes, roots, outlines);
  QPDFObjectHandle root = pdf.getRoot();
  root.replaceKey("/Outlines", outlines);
  // /UseOutlines makes readers open with the outline panel showing.
  root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

// Qt's writer gives a page whole points (ISO B5's 498.9 x 708.65 as 499 x
// 709) and draws down from the top of that box: each page's box is made
// the document's page, to the twip, from the same top, so that what is
// drawn stays where it was on the page and the page is its paper's size.
void ExactPageBoxes(QPDF& pdf, Twips width, Twips height) {
  const double points = kTwipsPerPoint;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle object = page.getObjectHandle();
    QPDFObjectHandle box = object.getKey("/MediaBox");
    // A page whose box is not an array of four entries ending in a number is left as it is.
    if (!box.isArray() || box.getArrayNItems() != 4 || !box.getArrayItem(3).isNumber()) continue;
    // The top is kept so that drawing measured from it does not move, and only the bottom moves.
    // For ISO B5, a top of 709 and a height of 14173 twips give a bottom of 0.35 and a width of
    // 498.9.
    const double top = box.getArrayItem(3).getNumericValue();
    QPDFObjectHandle exact = QPDFObjectHandle::newArray();
    exact.appendItem(QPDFObjectHandle::newInteger(0));
    exact.appendItem(QPDFObjectHandle::newReal(top - height / points, 2));
    exact.appendItem(QPDFObjectHandle::newReal(width / points, 2));
    exact.appendItem(QPDFObjectHandle::newReal(top, 2));
    object.replaceKey("/MediaBox", exact);
  }
}

// The document as qpdf holds it, as bytes.
QByteArray WrittenBytes(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // The pages' streams stay as Qt's writer compressed them; only the
  // streams rewritten here are compressed.
  writer.setDecodeLevel(qpdf_dl_none);
  // Generated object streams pack the objects that are not streams, which makes the file smaller.
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
  // The writer's buffer is copied into the QByteArray, so it need not outlive this function.
  return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

// Maps the atomic writer's result onto error text. Failed gets an explanatory sentence,
// Unconfirmed passes the system's message alone, and Written leaves *error untouched.
platform::WriteResult WriteBytes(const std::filesystem::path& path, const QByteArray& bytes, QString* error) {
  std::error_code failure;
  const platform::WriteResult result = platform::WriteFileAtomically(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), platform::NewFileAccess::EveryoneReads,
      &failure);
  if (result == platform::WriteResult::Failed) {
    SetError(error, QStringLiteral("The file could not be written: %1").arg(QString::fromStdString(failure.message())));
  } else if (result == platform::WriteResult::Unconfirmed) {
    SetError(error, QString::fromStdString(failure.message()));
  }
  return result;
}

}  // namespace

std::vector<OutlineEntry> OutlineOf(const Document& document, const QString& prefix) {
  std::vector<OutlineEntry> entries;
  for (const TagHit& hit : document.TagsWithPrefix(prefix)) {
    // The prefix is cut off by length, so this relies on TagsWithPrefix returning only names that
    // start with it. With the default prefix, "%PDF_HEADER|2|Glossary" leaves "2|Glossary", which
    // gives level 2 and the title Glossary.
    const QString rest = hit.name.mid(prefix.size());
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    bool ok = false;
    const int level = rest.left(bar).toInt(&ok);
    // The bar check matters because left(-1) would return the whole string; a non-number or a
    // level below 1 also drops the tag.
    if (bar < 0 || !ok || level < 1) continue;
    entries.push_back(OutlineEntry{level, rest.mid(bar + 1), hit.page, hit.rect.top()});
  }
  return entries;
}

QByteArray MakePdf(const Document& document, const PdfInfo& info, QString* error) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The writer lives in its own scope so that its destruction finishes the PDF into the buffer
    // before buffer.data() is read.
    QPdfWriter writer(&buffer);
    // One dot per twip, so the renderer's twip coordinates map straight onto the writer's device.
    writer.setResolution(kTwipsPerInch);
    writer.setCreator(info.creator);
    writer.setTitle(info.title);
    const QSizeF points(document.pageWidth() / static_cast<qreal>(kTwipsPerPoint),
                        document.pageHeight() / static_cast<qreal>(kTwipsPerPoint));
    // ExactMatch keeps Qt from snapping the size to a named paper. Qt still writes whole points,
    // which ExactPageBoxes corrects afterwards.
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    if (!RenderDocument(document, writer)) {
      SetError(error, QStringLiteral("The pages could not be drawn."));
      return {};
    }
  }
  const QByteArray drawn = buffer.data();
  try {
    QPDF pdf;
    // Warnings are silenced; only thrown errors, caught below, make the call fail.
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", drawn.constData(), static_cast<std::size_t>(drawn.size()));
    ExactPageBoxes(pdf, document.pageWidth(), document.pageHeight());
    AddOutline(pdf, OutlineOf(document, info.outlinePrefix));
    // The shown text is recorded at the same resolution the writer drew at, so its positions share
    // the writer's coordinates.
    MendFonts(pdf, RecordShownText(document, kTwipsPerInch));
    return WrittenBytes(pdf);
  } catch (const std::exception& e) {
    SetError(error, QString::fromLocal8Bit(e.what()));
    return {};
  }
}

platform::WriteResult MendPrintedPdf(const std::filesystem::path& path, const ShownTexts& shown, QString* error,
                                     const QSize& pageTwips) {
  // A non-zero error means the path is no regular file or new name; such a file is left as the
  // printer wrote it and counts as Written.
  if (platform::CheckOutputFile(path)) return platform::WriteResult::Written;
  QByteArray mended;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.string().c_str());
    // An empty size keeps the printer's whole-point boxes.
    if (!pageTwips.isEmpty()) ExactPageBoxes(pdf, pageTwips.width(), pageTwips.height());
    MendFonts(pdf, shown);
    // The whole file is read and rebuilt in memory before anything is written, so an exception
    // leaves the printed file untouched.
    mended = WrittenBytes(pdf);
  } catch (const std::exception& e) {
    SetError(error, QString::fromLocal8Bit(e.what()));
    return platform::WriteResult::Failed;
  }
  return WriteBytes(path, mended, error);
}

platform::WriteResult WritePdf(const Document& document, const std::filesystem::path& path, const PdfInfo& info,
                     QString* error) {
  // The target is checked before the costly drawing, so a bad path fails at once with the system's
  // message.
  std::error_code failure = platform::CheckOutputFile(path);
  if (failure) {
    SetError(error, QString::fromStdString(failure.message()) + QLatin1Char('.'));
    return platform::WriteResult::Failed;
  }
  const QByteArray bytes = MakePdf(document, info, error);
  // MakePdf has already filled *error when it returns empty.
  if (bytes.isEmpty()) return platform::WriteResult::Failed;
  return WriteBytes(path, bytes, error);
}

}  // namespace doc
