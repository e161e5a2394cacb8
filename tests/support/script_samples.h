// A few words of each script the tests write beside ideographs: the Indic
// scripts and Khmer (which the font engines shape with OpenType, and which
// few machines have a font for), right-to-left scripts, Thai and emoji, and
// a script that no installed font holds (Syriac, see unheld_script.h).
#pragma once

namespace testing_support {

struct ScriptSample {
  const char* script;
  const char* text;  // UTF-8
};

inline constexpr ScriptSample kScriptSamples[] = {
    {"Devanagari", "नेटवर्क रिपोर्ट"}, {"Bengali", "নেটওয়ার্ক"},   {"Gurmukhi", "ਨੈੱਟਵਰਕ"},
    {"Gujarati", "નેટવર્ક"},         {"Oriya", "ନେଟୱର୍କ"},        {"Tamil", "வலையமைப்பு"},
    {"Telugu", "నెట్‌వర్క్"},          {"Kannada", "ನೆಟ್‌ವರ್ಕ್"},       {"Malayalam", "നെറ്റ്‌വർക്ക്"},
    {"Sinhala", "ජාලය"},            {"Khmer", "បណ្ដាញ"},           {"Arabic", "شبكة"},
    {"Hebrew", "רשת"},              {"Thai", "เครือข่าย"},         {"emoji", "\U0001F4E1\U0001F600"},
    {"Syriac, which no installed font holds", "\u072B\u0720\u0721\u0710"},
};

// Titles and paragraphs that run right to left: Hebrew, Arabic, Hebrew with
// a number and Latin words in it (which run left to right within it), and
// Chorasmian, a right-to-left script few machines (none of the project's
// fonts) hold, drawn by whatever the font engines fall back to.
inline constexpr ScriptSample kRightToLeftSamples[] = {
    {"Hebrew", "דוח חודשי של הרשת"},
    {"Arabic", "التقرير الشهري للشبكة"},
    {"Hebrew with digits and Latin", "דוח 2024: WAN T1 של הרשת"},
    {"Chorasmian", "\U00010FB0\U00010FB1\U00010FB2 \U00010FB3\U00010FB4\U00010FB5\U00010FB6"},
};

}  // namespace testing_support
