#include "core/text_lookup.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace core;
using testing_support::TempDir;

const fs::path kRealLibs = LUMIVAR_LIB_DIR;
const fs::path kTestLibs = LUMIVAR_TEST_LIB_DIR;

// A library folder holding the delivered libraries plus chosen test ones.
class LibraryFolder {
 public:
  explicit LibraryFolder(std::initializer_list<const char*> extra) {
    for (const char* name : {"LV1033", "LV1033G", "LV1041G"}) Copy(kRealLibs, name);
    for (const char* name : extra) Copy(kTestLibs, name);
  }
  const fs::path& path() const { return dir_.path(); }

 private:
  void Copy(const fs::path& from, const char* name) {
    const std::string file = std::string("lib") + name + ".so";
    fs::copy_file(from / file, dir_ / file);
  }
  TempDir dir_;
};

struct BindingCase {
  const char* title;
  std::initializer_list<const char*> testLibraries;
  std::int32_t lcid;
  std::int32_t lcidAfter;
  const char* uiLocale;        // class bound as the locale's user-interface library
  const char* glossaryLocale;  // class bound as the locale's glossary
};

TEST(TextLookupTest, BindingByLocale) {
  const BindingCase cases[] = {
      {"English", {}, 1033, 1033, "LV1033.clsResources", "LV1033G.clsResources"},
      {"Japanese with its interface library", {"LV1041"}, 1041, 1041, "LV1041.clsResources",
       "LV1041G.clsResources"},
      {"Japanese as delivered", {}, 1041, 1033, "LV1033.clsResources", "LV1033G.clsResources"},
      {"locale missing", {}, 0, 0, "", ""},
      {"another locale with a glossary", {"LV1036G"}, 1036, 1036, "", "LV1036G.clsResources"},
      {"another locale without libraries", {}, 1036, 1036, "", ""},
      {"foreign interface library", {"LV1040"}, 1041, 1033, "LV1033.clsResources", "LV1033G.clsResources"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    LibraryFolder folder(c.testLibraries);
    // The foreign library stands in for a Japanese one that is not ours.
    if (std::string(c.title) == "foreign interface library") {
      fs::rename(folder.path() / "libLV1040.so", folder.path() / "libLV1041.so");
    }
    TextLookup lookup(folder.path());
    std::int32_t lcid = c.lcid;
    lookup.Bind(lcid);
    EXPECT_EQ(lcid, c.lcidAfter);
    EXPECT_EQ(lookup.BoundClassName(kUIStrings), c.uiLocale);
    EXPECT_EQ(lookup.BoundClassName(kGlossaryStrings), c.glossaryLocale);
    EXPECT_EQ(lookup.BoundClassName(kUIStringsEnglish), "LV1033.clsResources");
    EXPECT_EQ(lookup.BoundClassName(kGlossaryStringsEnglish), "LV1033G.clsResources");
    EXPECT_EQ(lookup.GetUIString(300), c.uiLocale == std::string("LV1041.clsResources") ? "了解" : "OK");
  }
}

TEST(TextLookupTest, LocaleFirstThenEnglishThenTheNumber) {
  LibraryFolder folder({"LV1041", "LV1036G"});
  TextLookup japanese(folder.path());
  std::int32_t lcid = 1041;
  japanese.Bind(lcid);
  struct Case {
    std::int32_t id;
    QString ui;
    QString glossary;
  } const cases[] = {
      {101, "ルミバー", "101"},                  // the locale's own text
      {301, "Cancel", "301"},                     // missing in the locale: English
      {150, "150", "150"},                        // missing everywhere: the number
      {-5, "-5", "-5"},
      {70000, "70000", "70000"},
      {9206, "Dest Bytes", "--- 9205 を使用"},    // glossary of the locale
      {10709, "---", "---"},                      // not in the Japanese glossary: English
      {18402, "CRC Errors", "18402"},             // no glossary entry at all
  };
  for (const auto& c : cases) {
    EXPECT_EQ(japanese.GetUIString(c.id), c.ui) << c.id;
    EXPECT_EQ(japanese.GetGlossaryString(c.id), c.glossary) << c.id;
  }

  TextLookup french(folder.path());
  lcid = 1036;
  french.Bind(lcid);
  EXPECT_EQ(french.GetGlossaryString(9200), "Utilisation de la ligne");
  EXPECT_EQ(french.GetGlossaryString(9206), "--- Uses 9205");
  EXPECT_EQ(french.GetUIString(101), "Lumivar");
}

TEST(TextLookupTest, WithoutLibrariesEveryTextIsItsNumber) {
  TempDir empty;
  TextLookup lookup(empty.path());
  std::int32_t lcid = 1033;
  lookup.Bind(lcid);
  EXPECT_EQ(lcid, 1033);  // the fallback to English fails as well; nothing else changes
  for (std::int32_t id : {101, 1900, 1904, 9206}) {
    EXPECT_EQ(lookup.GetUIString(id), QString::number(id));
    EXPECT_EQ(lookup.GetGlossaryString(id), QString::number(id));
  }
}

TEST(TextLookupTest, LoadStringLibraryResults) {
  LibraryFolder folder({});
  TextLookup lookup(folder.path());
  EXPECT_EQ(lookup.LoadStringLibrary(kUIStrings, 1033), -1);
  // A failed creation keeps what was bound before.
  EXPECT_EQ(lookup.LoadStringLibrary(kUIStrings, 1041), 0);
  EXPECT_EQ(lookup.BoundClassName(kUIStrings), "LV1033.clsResources");
  EXPECT_EQ(lookup.LoadStringLibrary(kGlossaryStrings, 1041), -1);
  EXPECT_EQ(lookup.BoundClassName(kGlossaryStrings), "LV1041G.clsResources");
  // Kinds outside 0 to 3 create nothing and report success.
  EXPECT_EQ(lookup.LoadStringLibrary(4, 1033), -1);
  EXPECT_EQ(lookup.LoadStringLibrary(-1, 1033), -1);
  // A negative locale id never names a loadable library.
  EXPECT_EQ(lookup.LoadStringLibrary(kGlossaryStrings, -1033), 0);
  EXPECT_EQ(StringLibraryClassName(kGlossaryStrings, 0), "LV0G.clsResources");
  EXPECT_EQ(StringLibraryClassName(4, 1033), "");
}

TEST(TextLookupTest, TheProgramsLibrariesAnswerThroughTheSharedLibrary) {
  gLCID = 1033;
  BindStringLibraries();
  EXPECT_EQ(gLCID, 1033);
  EXPECT_EQ(GetUIString(101), "Lumivar");
  EXPECT_EQ(GetGlossaryString(9206), "--- Uses 9205");
  EXPECT_EQ(ProgramTextLookup().BoundClassName(kUIStrings), "LV1033.clsResources");
}

}  // namespace
