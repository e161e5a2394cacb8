/*
 * Tokenizes decoded page content just far enough to find shown text. ScanPage walks the operators
 * while tracking the current font, BT/ET text objects and marked-content spans. For each operator
 * that shows text, it records the two-byte codes of that operator's hex strings, together with the
 * byte range from its first operand to the end of the operator. PageContent joins a page's content
 * streams into one decoded string, and WithInsertions splices text into that string at the
 * recorded offsets.
 */
#include "pdf_content.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <string_view>

namespace doc::pdf_mend {

PageScan ScanPage(const std::string& content) {
  PageScan scan;
  // Offsets are stored as 32-bit values, so larger content gives an empty scan rather than
  // truncated offsets.
  if (content.size() > std::numeric_limits<std::uint32_t>::max()) return scan;  // past the offsets kept
  std::vector<ShownRun>& runs = scan.runs;
  std::string font;
  std::string lastName;
  std::vector<std::string> strings;  // hex strings since the last operator
  std::size_t operands = std::string::npos;  // where the operands of the next operator begin
  bool inText = false;
  bool actualText = false;  // "/ActualText" since the last operator
  std::vector<bool> spans;  // open marked content, whether it replaces its text
  // Text inside any open span that carries /ActualText already has its replacement, so its codes
  // are not collected.
  const auto replaced = [&spans] { return std::find(spans.begin(), spans.end(), true) != spans.end(); };
  const auto add = [&runs](const std::string& hex, std::size_t begin, std::size_t end) {
    // Codes are read four hex digits at a time and any partial group at the end is dropped:
    // "00410042" gives 0x0041 and 0x0042.
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
      runs.back().codes.push_back({static_cast<std::uint16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)),
                                   static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
    }
  };
  const std::size_t n = content.size();
  for (std::size_t i = 0; i < n;) {
    const char c = content[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '%') {
      while (i < n && content[i] != '\n' && content[i] != '\r') ++i;
      continue;
    }
    // The first token after an operator marks where the next operator's operands begin.
    if (operands == std::string::npos) operands = i;
    // Dictionary delimiters are consumed as a pair, so << is not mistaken for the start of a hex
    // string.
    if (c == '<' && i + 1 < n && content[i + 1] == '<') {
      i += 2;
    } else if (c == '>' && i + 1 < n && content[i + 1] == '>') {
      i += 2;
    } else if (c == '<') {
      const std::size_t end = content.find('>', i);
      if (end == std::string::npos) break;
      std::string hex;
      for (std::size_t k = i + 1; k < end; ++k) {
        // Whitespace and any other non-hex characters between < and > are dropped.
        if (std::isxdigit(static_cast<unsigned char>(content[k]))) hex += content[k];
      }
      strings.push_back(std::move(hex));
      i = end + 1;
    } else if (c == '(') {
      // A literal string is skipped by balancing its parentheses, and a backslash skips the
      // character after it.
      int depth = 0;  // a literal string: skipped
      for (; i < n; ++i) {
        if (content[i] == '\\') {
          ++i;
        } else if (content[i] == '(') {
          ++depth;
        } else if (content[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
    } else if (c == '[' || c == ']' || c == '{' || c == '}') {
      ++i;
    } else {
      // Any other token runs up to whitespace or a delimiter; it is a name, a number or an
      // operator.
      std::size_t j = i + 1;
      while (j < n && !std::isspace(static_cast<unsigned char>(content[j])) &&
             std::string_view("<>[](){}/%").find(content[j]) == std::string_view::npos) {
        ++j;
      }
      const std::string_view word(content.data() + i, j - i);
      i = j;
      if (word.front() == '/') {
        lastName = std::string(word);
        actualText = actualText || word == "/ActualText";
        continue;
      }
      // Numbers are operands, so they leave the operand state as it is.
      if (std::isdigit(static_cast<unsigned char>(word.front())) || word.front() == '-' || word.front() == '.' ||
          word.front() == '+') {
        continue;
      }
      if (word == "BT") {
        // Each BT opens a new run that inherits the current font, so a Tf set before BT still
        // applies.
        runs.push_back({font, {}});
        inText = true;
      } else if (word == "ET") {
        inText = false;
      } else if (word == "Tf") {
        font = lastName;
        // With several Tf operators in one text object, the last one becomes the font of the whole
        // run.
        if (inText) runs.back().font = font;
      } else if (word == "cm") {
        // Only the first cm is kept, as the offset just past it.
        if (scan.afterPageMatrix == std::string::npos) scan.afterPageMatrix = j;
      } else if (word == "BDC" || word == "BMC") {
        // A BMC never replaces text; a BDC does only when /ActualText appeared among its operands.
        spans.push_back(word == "BDC" && actualText);
      } else if (word == "EMC") {
        if (!spans.empty()) spans.pop_back();
      } else if (inText && !replaced() && (word == "Tj" || word == "TJ" || word == "'" || word == "\"")) {
        // The range recorded for each code runs from the operator's first operand to the end of
        // the operator.
        for (const std::string& hex : strings) add(hex, operands, j);
      }
      // Every operator resets the operand state, whether or not it was used.
      strings.clear();
      actualText = false;
      operands = std::string::npos;
    }
  }
  return scan;
}

std::string PageContent(QPDFPageObjectHelper& page) {
  std::string content;
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) streams.push_back(contents);
  if (contents.isArray()) {
    for (QPDFObjectHandle item : contents.aitems()) {
      if (item.isStream()) streams.push_back(item);
    }
  }
  for (QPDFObjectHandle stream : streams) {
    // Generalized decoding removes the standard filters, such as Flate, so the scan sees plain
    // operators.
    std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // The newline keeps the last token of one stream from merging with the first token of the
    // next.
    content += '\n';
  }
  return content;
}

std::string WithInsertions(const std::string& content, std::vector<Insertion> insertions) {
  // The stable sort keeps several insertions at one offset in their given order; each offset must
  // lie within the content.
  std::stable_sort(insertions.begin(), insertions.end(),
                   [](const Insertion& a, const Insertion& b) { return a.at < b.at; });
  std::string out;
  out.reserve(content.size() + insertions.size() * 48);
  std::size_t from = 0;
  for (const Insertion& insertion : insertions) {
    out.append(content, from, insertion.at - from);
    out += insertion.text;
    from = insertion.at;
  }
  out.append(content, from, std::string::npos);
  return out;
}

}  // namespace doc::pdf_mend
