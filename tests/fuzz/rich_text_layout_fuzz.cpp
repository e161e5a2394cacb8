// Fuzzes what a text costs once the box's reader has taken it: any bytes go
// through Get Text from File's road into a text box (RTF, or plain text in
// code page 1252), and whatever the box takes is laid out whole, as the box
// shows it and as the printed report prints it, and drawn into a PDF, as
// the layout check's child does. A text the reader takes must lay out
// without a crash and within the target's time limit per input (its
// options, with inputs of at most 16 kB, as the costly shapes are): one that
// takes longer is a shape the reader's estimate misses.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "document/layout_probe.h"
#include "document/layout_probe_child.h"
#include "document/rich_text_box.h"
#include "document/rtf.h"

namespace {

using namespace doc;

struct Harness {
  int argc = 1;
  char name[32] = "rich_text_layout_fuzz";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("text.rtf"));
};

Harness* gHarness = nullptr;

}  // namespace

// Fontconfig keeps the patterns of the fonts Qt looked up until the process
// ends, and never frees some of them: not a leak of the code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static Harness harness;
  gHarness = &harness;
  // The font database and the usual faces are loaded once, here, not in
  // the first input's time.
  MeasureLayout(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 MS Gothic;}}\\f0 Warm \\b up\\b0  \\f1\\u26085?\\u26412?\\par}"), 7);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& h = *gHarness;
  {
    QFile file(h.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
      std::abort();
    }
  }
  RichTextBox box;
  std::error_code error;
  if (!box.LoadFile(h.path, 1252, error)) return 0;  // past a limit of a file's text
  const LayoutCost cost = MeasureLayout(box.Rich(), 7);
  if (cost.printedPages < 1) std::abort();
  return 0;
}
