// The update list of a product: a text file with one line per applicable
// update,
//
//     installed version;new version;description;package address;install command
//
// Lines end at LF or CR; white space (blanks, tabs, CR, LF) before a line is
// skipped, trailing blanks stay part of the last field; a line starting with
// "#" is a comment; missing fields are empty and text after a fifth ";" is
// ignored. No quoting, no trimming around the separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skylatch {

// What a product's update is (owned by its component).
struct UpdateRecord {
  virtual ~UpdateRecord() = default;
  std::string packageUrl;
  std::string version;      // the new version
  std::string description;  // shown when the user chooses
  std::string commandLine;  // installs the downloaded package
};

// The update for the installed version: among the lines whose first field
// equals installedVersion byte for byte, the one with the greatest new
// version compared as text (the first of equal ones). nullopt when no line
// applies. A line with an empty new version applies and leaves the record's
// fields empty unless a later line brings a greater version.
std::optional<UpdateRecord> ChooseUpdate(std::string_view list, std::string_view installedVersion);

// The file name a package is saved under: its address after the last "/"
// (the whole address when it has none).
std::string LocalFileNameOf(std::string_view packageUrl);

// True for a name that stays inside the folder it is joined to: not empty,
// not "." or "..", without "/", "\" or NUL.
bool IsPlainFileName(std::string_view name);

}  // namespace skylatch
