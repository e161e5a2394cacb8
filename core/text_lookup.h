// Texts by number. The string libraries are bound once at start-up by the
// locale id of the installation; every later lookup asks the locale's
// library first, then the English one, and gives the number as text when
// neither knows it.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/class_object.h"

namespace core {

// Library kinds, the index of the four library objects:
// 0 gUIStrings (user interface of the locale), 1 gUIStringsEnglish (LV1033),
// 2 gGlossaryStrings (glossary of the locale), 3 gGlossaryStringsEnglish (LV1033G).
inline constexpr std::int16_t kUIStrings = 0;
inline constexpr std::int16_t kUIStringsEnglish = 1;
inline constexpr std::int16_t kGlossaryStrings = 2;
inline constexpr std::int16_t kGlossaryStringsEnglish = 3;

// "LV" & locale id & ["G"] & ".clsResources"; empty for a kind outside 0 to 3.
std::string StringLibraryClassName(std::int16_t kind, std::int32_t lcid);

class TextLookup {
 public:
  explicit TextLookup(std::filesystem::path libraryFolder);

  // Creates the library object of one kind. -1 when it was created; 0 when
  // creation failed, in which case the object keeps its former value. A kind
  // outside 0 to 3 creates nothing and gives -1.
  std::int16_t LoadStringLibrary(std::int16_t kind, std::int32_t lcid);

  // The start-up binding: English libraries, then the locale's user-interface
  // library for 1033 and 1041 (falling back to 1033, which changes lcid),
  // then the glossary of the locale id now in force.
  void Bind(std::int32_t& lcid);

  QString GetUIString(std::int32_t id) const;
  QString GetGlossaryString(std::int32_t id) const;

  bool IsBound(std::int16_t kind) const;
  // Class name of the bound object of a kind; empty when not bound.
  std::string BoundClassName(std::int16_t kind) const;

 private:
  QString Lookup(std::int16_t localeKind, std::int16_t englishKind, std::int32_t id) const;

  std::filesystem::path folder_;
  std::array<std::optional<platform::ClassObject>, 4> objects_;
};

}  // namespace core

// The locale id of the user interface, read from the registry at start-up
// (0 when missing); the binding may change it to 1033.
extern std::int32_t gLCID;

// The program's own libraries, from the program's library folder.
core::TextLookup& ProgramTextLookup();

// The operations every other module uses, on the program's libraries.
std::int16_t LoadStringLibrary(std::int16_t kind);  // with gLCID at the moment of the call
void BindStringLibraries();                         // the start-up binding over gLCID
QString GetUIString(std::int32_t id);
QString GetGlossaryString(std::int32_t id);
