// The explanation of a statistic for people to read: the glossary entry of
// its number, following a referring entry ("--- Uses N", in Japanese
// "--- N を使用") to the entry it names. Entries that explain nothing — the
// unused mark "---", a name-only entry "*Name", and the number the lookup
// gives back when no library knows the entry — give no explanation.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace core {

// The explanation of glossary entry `id`, looked up with `glossary`; nullopt
// when there is none. Paragraph breaks come back as "\n".
std::optional<QString> GlossaryExplanation(std::int32_t id,
                                           const std::function<QString(std::int32_t)>& glossary);

// The same on the program's glossary libraries (GetGlossaryString).
std::optional<QString> GlossaryExplanation(std::int32_t id);

// N when the entry refers to entry N ("--- Uses N" or "--- N を使用").
std::optional<std::int32_t> GlossaryReference(const QString& entry);

}  // namespace core
