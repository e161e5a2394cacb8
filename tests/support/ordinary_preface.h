// A preface as people write them, for tests and benchmarks of what a text
// costs: three pages of English and Japanese paragraphs in two sizes, bold
// and italic, with centred headings, as RTF.
#pragma once

#include <string>

namespace testing_support {

inline std::string OrdinaryPreface() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 MS Gothic;}}";
  for (int p = 0; p < 40; ++p) {
    rtf += p % 10 == 0 ? "\\pard\\qc\\sb240\\sa120\\f0\\fs32\\b Measurements of week " + std::to_string(p) + "\\b0\\par "
                       : "\\pard\\f0\\fs22 ";
    rtf += "The links of the second site carried \\i most\\i0  of the traffic; their delay stayed low. ";
    rtf += "\\f1 \\u24179?\\u22343?\\u20351?\\u29992?\\u29575?\\u12399?\\u22238?\\u32218?\\u12398?\\u29992?\\u37327?\\f0 ";
    rtf += "Losses were rare.\\par ";
  }
  return rtf + "}";
}

}  // namespace testing_support
