// The readable explanation of a glossary entry: plain texts, references
// followed in both languages, and the entries that explain nothing.
#include <gtest/gtest.h>

#include <map>

#include "core/glossary_explanation.h"

namespace {

std::optional<QString> Explain(std::int32_t id) {
  static const std::map<std::int32_t, QString> table = {
      {1, "First paragraph.\n\rSecond paragraph."},
      {2, "--- Uses 1"},
      {3, QString::fromUtf8("--- 1 を使用")},
      {4, "---"},
      {5, "*Bit Rate"},
      {6, "--- Uses 2"},  // a reference to a reference
      {7, "--- Uses 8"},
      {8, "--- Uses 7"},  // round in a circle
      {9, "--- Uses 99"},
  };
  return core::GlossaryExplanation(id, [](std::int32_t n) {
    const auto it = table.find(n);
    return it == table.end() ? QString::number(n) : it->second;  // the lookup's number fallback
  });
}

TEST(GlossaryExplanationTest, FollowsReferencesAndReportsEntriesWithoutText) {
  const QString text = "First paragraph.\nSecond paragraph.";
  struct Case {
    std::int32_t id;
    std::optional<QString> expected;
  };
  const Case cases[] = {{1, text},         {2, text},         {3, text},         {6, text},
                        {4, std::nullopt}, {5, std::nullopt}, {7, std::nullopt}, {9, std::nullopt},
                        {99, std::nullopt}, {-9999, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(Explain(c.id), c.expected) << c.id;
}

TEST(GlossaryExplanationTest, RecognisesReferencesOnly) {
  EXPECT_EQ(core::GlossaryReference("--- Uses 9205"), 9205);
  EXPECT_EQ(core::GlossaryReference(QString::fromUtf8("--- 9205 を使用")), 9205);
  EXPECT_EQ(core::GlossaryReference("---"), std::nullopt);
  EXPECT_EQ(core::GlossaryReference("It uses 5 bytes."), std::nullopt);
}

}  // namespace
