// Build-time generator: turns one string-table data file into a C++ source
// holding the table as sorted constant data. Refuses (exit 1, with the line)
// any file that does not follow the data-file rules of string_data.h.
//
//   lvstrgen <data file> <output .cpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "string_data.h"

namespace {

// Octal escapes keep the generated source plain ASCII whatever the text.
void EmitLiteral(std::ostream& out, const std::string& text) {
  out << '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out << c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out << buf;
    }
  }
  out << '"';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lvstrgen <data file> <output .cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  const auto parsed = strings::ParseStringData(buf.str());
  if (!parsed.error.empty()) {
    std::cerr << argv[1] << ": " << parsed.error << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated from " << argv[1] << " by lvstrgen. Do not edit.\n"
      << "#include \"string_table.h\"\n\n"
      << "namespace strings {\nnamespace {\n"
      << "constexpr StringEntry kEntries[] = {\n";
  for (const auto& [id, text] : parsed.entries) {
    out << "    {" << id << ", " << text.size() << ", ";
    EmitLiteral(out, text);
    out << "},\n";
  }
  if (parsed.entries.empty()) out << "    {0, 0, nullptr},\n";
  out << "};\n}  // namespace\n\n"
      << "std::span<const StringEntry> Table() {\n"
      << "  return std::span<const StringEntry>(kEntries, " << parsed.entries.size() << ");\n"
      << "}\n}  // namespace strings\n";

  const std::string generated = out.str();
  // Leave an unchanged output alone so that nothing rebuilds needlessly.
  {
    std::ifstream old(argv[2], std::ios::binary);
    std::ostringstream oldBuf;
    if (old) oldBuf << old.rdbuf();
    if (old && oldBuf.str() == generated) return 0;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << generated;
  if (!file) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
