// The working state of the profile import and export dialog: which kind of
// profile is shown, whether the rows are the live profiles or the records of
// an import file, and the commands that export chosen records, read an
// import file and merge or replace live records with chosen ones. No
// widgets; the window over it only shows and forwards.
//
// Row positions are record positions in gImportProfiles, the dialog's working
// copy: a copy of the live lists, or the content of an import file.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace settings {

struct ProfileIOType {
  const char* text;       // the entry of the type list
  std::int16_t kind;      // ProfileKind
  const char* fileStem;   // used for export file names
};

// The type list, in the order shown.
inline constexpr std::array<ProfileIOType, 5> kProfileIOTypes{{
    {"AutoReports", 2, "AutoReports"},
    {"Chart Styles", 7, "ChartStyles"},
    {"Report Layouts", 6, "Layouts"},
    {"Linespeeds", 4, "LineSpeeds"},
    {"Channels", 5, "Channels"},
}};

class ProfileIOModel {
 public:
  // NotSaved: the export file, or the AutoReports file after a Merge or
  // Replace of AutoReports, was not written (the profile store said why).
  enum class Outcome { Done, NothingSelected, NotSaved };

  // Shows the live profiles again: the working copy becomes a full copy of
  // the live lists, and the first type that has records is chosen.
  void Restore();
  // Chooses the first type, in list order, whose working list has records
  // (none: the first type). Returns the chosen item.
  int SelectFirstProfileType();
  // Chooses a type item (out of range: the first).
  void SetType(int item);
  int type() const { return type_; }
  std::int16_t kind() const { return kProfileIOTypes[static_cast<std::size_t>(type_)].kind; }
  // The names of the rows of the chosen type, in order.
  QStringList Names() const;
  // True while the rows are those of an import file (merge and replace offered).
  bool importShown() const { return importShown_; }

  // Empties the working lists and reads `path` into them; a bad file shows
  // its message and leaves them empty, a file that ends before the records
  // it announces says so and offers the records read. Chooses the file's type.
  void ImportFile(const std::filesystem::path& path);
  // Writes the chosen rows, as shown, of the chosen type to `path`.
  Outcome Export(const std::vector<int>& rows, const std::filesystem::path& path);
  // Appends each chosen row whose ID no live record of the type has yet.
  Outcome Merge(const std::vector<int>& rows);
  // The live list of the type becomes the chosen rows.
  Outcome Replace(const std::vector<int>& rows);

  // "Exported " followed by the chosen type's file stem.
  QString ExportFileName() const;

  // The last Export, Merge or Replace: the rows chosen (each once), and the
  // records written to the file or taken into the live list (a Merge skips
  // those whose ID is there already).
  std::size_t chosen() const { return chosen_; }
  std::size_t taken() const { return taken_; }

 private:
  // The chosen rows that exist, ascending, each once.
  std::vector<std::size_t> ValidRows(const std::vector<int>& rows) const;
  // Saves the AutoReports at once after they changed, then shows the live
  // lists; false when that save failed.
  bool AfterImport();

  int type_ = 0;
  bool importShown_ = false;
  std::size_t chosen_ = 0;
  std::size_t taken_ = 0;
};

}  // namespace settings
