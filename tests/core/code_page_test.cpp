#include "core/code_page.h"

#include <gtest/gtest.h>

namespace {

using namespace core;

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

}  // namespace
