/*
 * Names, creates and queries the string-library objects. Four slots, indexed by library kind, hold
 * class objects created from a folder. Each lookup calls GetResourceString on the locale slot,
 * then on the English slot, and otherwise yields the id as text. The free functions at the end all
 * act on one process-wide instance over the program's library folder; they read gLCID, and Bind
 * may rewrite it.
 */
#include "text_lookup.h"

#include <utility>

std::int32_t gLCID = 0;

namespace core {
namespace {
constexpr const char* kMethod = "GetResourceString";
}

std::string StringLibraryClassName(std::int16_t kind, std::int32_t lcid) {
  switch (kind) {
    case kUIStrings: return "LV" + std::to_string(lcid) + ".clsResources";
    case kUIStringsEnglish: return "LV1033.clsResources";
    case kGlossaryStrings: return "LV" + std::to_string(lcid) + "G.clsResources";
    case kGlossaryStringsEnglish: return "LV1033G.clsResources";
    default: return {};
  }
}

TextLookup::TextLookup(std::filesystem::path libraryFolder) : folder_(std::move(libraryFolder)) {}

std::int16_t TextLookup::LoadStringLibrary(std::int16_t kind, std::int32_t lcid) {
  // This check comes before the slot index below; an unknown kind reports success without touching
  // any slot.
  if (kind < 0 || kind > 3) return -1;
  // A negative locale id would put a '-' into the class name; such a name
  // is refused by the object factory like any other foreign name.
  auto object = platform::ClassObject::Create(folder_, StringLibraryClassName(kind, lcid));
  if (!object) return 0;
  objects_[static_cast<std::size_t>(kind)] = std::move(object);
  return -1;
}

void TextLookup::Bind(std::int32_t& lcid) {
  LoadStringLibrary(kUIStringsEnglish, lcid);
  LoadStringLibrary(kGlossaryStringsEnglish, lcid);
  // Only these two ids load a locale user-interface library. For any other id, slot 0 stays
  // unbound and GetUIString goes straight to English. Example: if 1041 fails to load, lcid becomes
  // 1033 and the glossary then loaded is LV1033G.clsResources.
  if (lcid == 1033 || lcid == 1041) {
    if (LoadStringLibrary(kUIStrings, lcid) == 0) {
      lcid = 1033;
      LoadStringLibrary(kUIStrings, lcid);
    }
  }
  LoadStringLibrary(kGlossaryStrings, lcid);
}

bool TextLookup::IsBound(std::int16_t kind) const {
  return kind >= 0 && kind <= 3 && objects_[static_cast<std::size_t>(kind)].has_value();
}

std::string TextLookup::BoundClassName(std::int16_t kind) const {
  return IsBound(kind) ? objects_[static_cast<std::size_t>(kind)]->className() : std::string();
}

QString TextLookup::Lookup(std::int16_t localeKind, std::int16_t englishKind, std::int32_t id) const {
  const QString number = QString::number(id);
  auto ask = [&](std::int16_t kind) -> QString {
    std::int32_t argument = id;
    auto text = objects_[static_cast<std::size_t>(kind)]->CallText(kMethod, argument);
    return text ? QString::fromStdString(*text) : number;
  };
  // The id as text is also the not-found marker, so a library reply equal to it counts as unknown
  // and the English library is asked. Example: id 42, unknown to both bound libraries, yields
  // "42".
  QString result = number;
  if (IsBound(localeKind)) result = ask(localeKind);
  if (result != number || !IsBound(englishKind)) return result;
  return ask(englishKind);
}

QString TextLookup::GetUIString(std::int32_t id) const { return Lookup(kUIStrings, kUIStringsEnglish, id); }

QString TextLookup::GetGlossaryString(std::int32_t id) const {
  return Lookup(kGlossaryStrings, kGlossaryStringsEnglish, id);
}

}  // namespace core

core::TextLookup& ProgramTextLookup() {
  // A function-local static, built on the first call and then shared by every caller.
  static core::TextLookup lookup(platform::ProgramLibraryFolder());
  return lookup;
}

std::int16_t LoadStringLibrary(std::int16_t kind) { return ProgramTextLookup().LoadStringLibrary(kind, gLCID); }
void BindStringLibraries() { ProgramTextLookup().Bind(gLCID); }
QString GetUIString(std::int32_t id) { return ProgramTextLookup().GetUIString(id); }
QString GetGlossaryString(std::int32_t id) { return ProgramTextLookup().GetGlossaryString(id); }
