#include "core/code_page.h"

#include <gtest/gtest.h>

#include "core/machine_locale.h"
#include "core/text_lookup.h"
#include "platform/registry.h"
#include "support/temp_dir.h"

namespace {

using namespace core;
namespace reg = platform::registry;

TEST(CodePageTest, TextsConvertBothWays) {
  struct Case {
    const char* title;
    int codePage;
    QString text;
    std::string bytes;
  } const cases[] = {
      {"ASCII", 1252, "Layout 1", "Layout 1"},
      {"Western accents and the euro", 1252, QString::fromUtf8("Débit €"), "D\xE9" "bit \x80"},
      {"Japanese", 932, QString::fromUtf8("回線"), "\x89\xF1\x90\xFC"},
      {"Japanese with ASCII", 932, QString::fromUtf8("T1 回線"), "T1 \x89\xF1\x90\xFC"},
      {"empty", 932, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(EncodeAnsi(c.text, c.codePage), c.bytes);
    EXPECT_EQ(DecodeAnsi(c.bytes, c.codePage), c.text);
  }
}

TEST(CodePageTest, EveryByteOfCodePage1252SurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(all, 1252), 1252), all);
}

TEST(CodePageTest, WhatACodePageCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(EncodeAnsi(QString::fromUtf8("回線 ok"), 1252), "?? ok");
  // A lead byte without its second byte is not a character.
  EXPECT_EQ(DecodeAnsi("A\x89", 932), QString::fromUtf8("A\uFFFD"));
}

TEST(CodePageTest, ALimitNeverSplitsADoubleByteCharacter) {
  EXPECT_EQ(EncodeAnsi(QString::fromUtf8("A回線"), 932, 4), "A\x89\xF1");
  EXPECT_EQ(EncodeAnsi(QString::fromUtf8("A回線"), 932, 5), "A\x89\xF1\x90\xFC");
  EXPECT_EQ(EncodeAnsi("abc", 1252, 2), "ab");
}

TEST(CodePageTest, TheLocaleInForceChoosesTheCodePage) {
  EXPECT_EQ(AnsiCodePageFor(1041), 932);
  for (int lcid : {0, 1033, 1036, 2052}) EXPECT_EQ(AnsiCodePageFor(lcid), 1252) << lcid;
}

// What a text holds that the code page has no place for: each such
// character once, in the order typed.
TEST(CodePageTest, UnstorableCharactersAreNamedOnce) {
  struct Case {
    const char* title;
    int codePage;
    const char* text;  // UTF-8
    const char* unstorable;
  } const cases[] = {
      {"ASCII", 1252, "Line 1 - WAN", ""},
      {"Western accents and the euro", 1252, "D\u00e9bit \u20ac", ""},
      {"Japanese in the Western code page", 1252, "\u6771\u4eac-\u5927\u962a \u6771", "\u6771\u4eac\u5927\u962a"},
      {"Japanese in its own code page", 932, "\u6771\u4eac-\u5927\u962a", ""},
      {"half-width katakana", 932, "\uff83\uff7d\uff84", ""},
      {"accents the Japanese code page lacks", 932, "Caf\u00e9 \u56de\u7dda", "\u00e9"},
      {"a character of neither", 932, "A\U0001F600B", "\U0001F600"},
      {"empty", 932, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const QString text = QString::fromUtf8(c.text);
    const QString unstorable = UnstorableCharacters(text, c.codePage);
    EXPECT_EQ(unstorable, QString::fromUtf8(c.unstorable));
    // A text with nothing unstorable survives a round trip unchanged.
    if (unstorable.isEmpty()) {
      EXPECT_EQ(DecodeAnsi(EncodeAnsi(text, c.codePage), c.codePage), text);
    }
  }
}

// The code page is the machine's: the registry value LCID, not gLCID, which
// falls back to 1033 when there is no Japanese user-interface library. A run
// may set its own locale, which wins over the registry while it lasts.
TEST(CodePageTest, TheMachinesLocaleChoosesTheCodePageNotTheLanguageOfTheTexts) {
  testing_support::TempDir hives;
  testing_support::ScopedEnv env("LUMIVAR_REGISTRY_DIR", hives.path().string());
  const auto setLocale = [](const reg::Value& value) {
    ASSERT_EQ(reg::SetValue(reg::Hive::LocalMachine, kMachineLocaleKey, "LCID", value), reg::kSuccess);
  };
  const std::int32_t uiLocale = gLCID;
  gLCID = 1033;  // the Japanese library is missing: the texts fell back to English
  const QString japanese = QString::fromUtf8("\u6771\u4eac-\u5927\u962a");
  const std::string shiftJis = "\x93\x8C\x8B\x9E-\x91\xE5\x8D\xE3";

  EXPECT_EQ(MachineLCID(), 0);  // no value yet
  EXPECT_EQ(AnsiCodePage(), 1252);
  setLocale(reg::DwordValue(1041));
  EXPECT_EQ(MachineLCID(), 1041);
  EXPECT_EQ(AnsiCodePage(), 932);
  EXPECT_EQ(ToAnsi(japanese), shiftJis);
  EXPECT_EQ(FromAnsi(shiftJis), japanese);
  EXPECT_EQ(UnstorableCharacters(japanese), "");
  {
    const ScopedMachineLocale western(1033);
    EXPECT_EQ(MachineLCID(), 1033);
    EXPECT_EQ(AnsiCodePage(), 1252);
    EXPECT_EQ(UnstorableCharacters(japanese), QString::fromUtf8("\u6771\u4eac\u5927\u962a"));
    {
      const ScopedMachineLocale again(1041);
      EXPECT_EQ(FromAnsi(shiftJis), japanese);
    }
    EXPECT_EQ(MachineLCID(), 1033);
  }
  EXPECT_EQ(MachineLCID(), 1041);  // the registry again

  // A number stored as text reads as the number; anything else as 0.
  const struct {
    const char* text;
    std::int32_t lcid;
  } texts[] = {{"1041", 1041}, {" 1041 ", 1041}, {"+1041", 1041}, {"Japanese", 0}, {"", 0}, {"1e20", 0}};
  for (const auto& t : texts) {
    setLocale(reg::StringValue(t.text));
    EXPECT_EQ(MachineLCID(), t.lcid) << t.text;
  }
  gLCID = uiLocale;
}

}  // namespace
