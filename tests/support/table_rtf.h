#pragma once
// The RTF of a large table the text benchmarks and the tests of combined
// texts load and check: a row of framed cells, repeated.

#include <cstddef>
#include <string>

namespace testing_support {

// A table's row of `columns` framed cells `width` twips wide, each holding `cell`.
inline std::string FramedTableRow(std::size_t columns, std::size_t width, const std::string& cell) {
  std::string row = "\\trowd\\trgaph60";
  for (std::size_t c = 1; c <= columns; ++c) {
    row += "\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx" + std::to_string(c * width);
  }
  row += "\\pard\\intbl ";
  for (std::size_t c = 0; c < columns; ++c) row += cell + "\\cell ";
  return row + "\\row ";
}

}  // namespace testing_support
