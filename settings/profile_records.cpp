#include "profile_records.h"

#include "profiles.h"
#include "core/text_lookup.h"

namespace settings {

LayoutProfile MakeDefaultLayout(std::int16_t index) {
  LayoutProfile layout;
  const auto& layouts = gProfiles.LayoutProfiles;
  if (index >= 0 && static_cast<std::size_t>(index) < layouts.size()) layout = layouts[static_cast<std::size_t>(index)];
  layout.ChartsPerPage = 2;
  layout.Headers = {};
  layout.Title = GetUIString(1810);
  layout.ShowFilename = layout.ShowDate = layout.ShowPageNumbers = -1;
  layout.Logo = QStringLiteral("0");
  layout.IncludeGlossary = layout.IncludeContents = -1;
  return layout;
}

QString FormatInterfaceType(std::int16_t interfaceClass, std::int16_t interfaceType) {
  const QString name = GetUIString(5099 + interfaceType);
  switch (interfaceClass) {
    case 1: return name;
    case 2: return GetUIString(2317) + GetUIString(201) + name;
    case 3: return GetUIString(2318) + GetUIString(201) + name;
    default: return {};
  }
}

QString FormatChannelAction(std::int16_t action) {
  switch (action) {
    case 0: return GetUIString(2319);
    case 1: return GetUIString(2320);
    case 2: return GetUIString(2321);
    default: return {};
  }
}

QString FormatLineRate(std::int16_t interfaceClass, std::int32_t rate) {
  if (rate == 0) return {};
  std::int32_t unit = 0;
  switch (interfaceClass) {
    case 1: unit = 2324; break;
    case 2: unit = 2325; break;
    case 3: unit = 2326; break;
    default: return {};
  }
  return QString::number(rate) + GetUIString(201) + GetUIString(unit);
}

QString FormatRateMode(std::int16_t mode) {
  switch (mode) {
    case 0: return GetUIString(2322);
    case 1: return GetUIString(2323);
    case 2: return GetUIString(2321);
    default: return {};
  }
}

}  // namespace settings
