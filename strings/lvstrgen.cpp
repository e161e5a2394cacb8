// Build-time generator: turns one string-table data file into a C++ source
// holding the table as sorted constant data. Refuses (exit 1, with the line)
// any file that does not follow the data-file rules of string_data.h.
//
//   lvstrgen <data file> <output .cpp>
#include <iostream>
#include <sstream>

#include "string_data.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: lvstrgen <data file> <output .cpp>\n";
    return 2;
  }
  const auto contents = strings::ReadWholeFile(argv[1]);
  if (!contents) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const auto parsed = strings::ParseStringData(*contents);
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
    out << strings::CppStringLiteral(text);
    out << "},\n";
  }
  if (parsed.entries.empty()) out << "    {0, 0, nullptr},\n";
  out << "};\n}  // namespace\n\n"
      << "std::span<const StringEntry> Table() {\n"
      << "  return std::span<const StringEntry>(kEntries, " << parsed.entries.size() << ");\n"
      << "}\n}  // namespace strings\n";

  if (!strings::WriteGeneratedFile(argv[2], out.str())) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
