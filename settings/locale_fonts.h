// Fonts of the locale: under the Japanese locale (1041) every window,
// control and graph gets the Japanese font and character set; under every
// other locale nothing changes. The locale is read from the registry afresh
// at every call, so a window loaded after the value changed follows it.
//
// Controls are recognised by their type name: the dynamic property
// "controlType" when a form sets one ("SSRibbon", "PVListBox", "Pesgo"...),
// the type of the graph a graph view shows ("Pesgo"...), else the name that
// stands for their Qt class (QLabel "Label", QComboBox
// "ComboBox", QPushButton "SSCommand"...). The character set has no Qt
// counterpart; it is kept in the property "Charset" of the widget (and
// "CharacterSet" of a graph), where the printed report and the graph
// painter read it.
#pragma once

#include <QString>

#include <cstdint>

class QObject;
class QWidget;

namespace settings {

// The Japanese name of the MS Gothic font.
QString JapaneseFontName();

inline constexpr std::int32_t kJapaneseLcid = 1041;
inline constexpr std::int32_t kCharsetShiftJis = 128;
inline constexpr std::int32_t kCharsetDefault = 1;
inline constexpr int kJapaneseFontSize = 9;

// Maps the Windows font names the program uses to the fonts installed here:
// the Japanese font to Noto Sans CJK JP, Arial, Times New Roman, Courier New
// and the like to their metric-compatible Liberation fonts. Safe to call
// more than once.
void InstallFontSubstitutions();

// The type name the locale fonts go by.
QString ControlTypeName(const QObject& control);

}  // namespace settings

// The registry value LCID of the product key (0 when missing or not a number),
// or the locale a tool set for its run (core::ScopedMachineLocale).
std::int32_t GetLCID();
// The Japanese font name under 1041, else fontName itself.
QString LocaleFontName(const QString& fontName);
// 128 (Shift-JIS) under 1041, else 1 (default character set).
std::int32_t LocaleCharset();
// The Japanese font and character set on a window and its controls.
void ApplyLocaleFonts(QWidget& window);
// The Japanese font on the label and title fonts of a trend, summary or pie
// graph, the Japanese character set, and the locale's short date form on a
// date axis (yyyy/MM/dd, as the printed report writes dates).
void ApplyLocaleGraphFonts(QObject& graph);
