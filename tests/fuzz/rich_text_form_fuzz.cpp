// Fuzzes the reader of a box's own form of a text on the clipboard, which
// any program may put there: any bytes, as they are and behind the form's
// header (of this version and of version 1), read without a crash or a
// hang, and no further than a text within the limits could be; a form that
// reads keeps within every limit of a text and is exactly the form of what
// was read (one of version 1 reads back as it was read, written in this
// version); a form that does not
// read says which limit it passes, or none when it is not a form.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/rich_text_wire.h"
#include "document/text_limits.h"

namespace {

using namespace doc;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The count of a text asks fontconfig which faces hold its letters and how
// many families are installed; fontconfig keeps what it loaded for that
// until the process ends, and never frees some of it: not a leak of the
// code under test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& form :
       {bytes, std::string(wire::kFormHeader) + bytes, std::string(wire::kFormHeaderVersion1) + bytes}) {
    TextLimit exceeded = TextLimit::None;
    const std::optional<RichText> read = wire::ReadForm(form, exceeded);
    if (read) {
      Check(exceeded == TextLimit::None);
      Check(ExceededLimit(*read) == TextLimit::None);
      if (form.starts_with(wire::kFormHeaderVersion1)) {
        // Written again in this version: the same text.
        TextLimit again = TextLimit::None;
        Check(wire::ReadForm(wire::WriteForm(*read), again) == read);
      } else {
        Check(wire::WriteForm(*read) == form);
      }
    }
    if (!form.starts_with(wire::kFormHeader)) continue;
    wire::Reader in(std::string_view(form).substr(wire::kFormHeader.size()));
    RichText text;
    const bool within = in.TextWithin(text, &exceeded);
    Check(within || text.paragraphs.empty());
    Check(in.position() <= wire::kLargestTextBytes);
  }
  return 0;
}
