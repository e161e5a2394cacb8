// A few words of each script the tests write beside ideographs: the Indic
// scripts and Khmer (which the font engines shape with OpenType, and which
// few machines have a font for), right-to-left scripts, Thai and emoji, and
// a script that no installed font holds (Syriac, see unheld_script.h);
// and a title and a preface in each script that the PDF must give back.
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

// A report's title and a sentence of its preface in each script whose
// shaped glyphs cannot all be named by their characters (a reph, a vowel
// sign drawn before its consonant, conjuncts, stacks), and in scripts that
// already copied back (Thai, Arabic, Hebrew, Japanese, whose ideographs
// share glyphs with radicals); then letters that no installed font may hold
// (emoji, some of which DejaVu holds) and letters that none holds (Syriac,
// see unheld_script.h), drawn as boxes. Each copies back from a PDF as
// written, whatever fonts the machine has.
struct CopyBackSample {
  const char* script;
  const char* title;    // UTF-8
  const char* preface;  // UTF-8
};

inline constexpr CopyBackSample kCopyBackSamples[] = {
    {"Devanagari", "नेटवर्क रिपोर्ट", "यह रिपोर्ट नेटवर्क की स्थिति और प्रदर्शन दिखाती है।"},
    {"Bengali", "নেটওয়ার্ক প্রতিবেদন", "এই প্রতিবেদনে নেটওয়ার্কের অবস্থা দেখানো হয়েছে।"},
    {"Tamil", "வலையமைப்பு அறிக்கை", "இந்த அறிக்கை வலையமைப்பின் நிலையைக் காட்டுகிறது."},
    {"Telugu", "నెట్‌వర్క్ నివేదిక", "ఈ నివేదిక నెట్‌వర్క్ స్థితిని చూపిస్తుంది."},
    {"Kannada", "ನೆಟ್‌ವರ್ಕ್ ವರದಿ", "ಈ ವರದಿ ನೆಟ್‌ವರ್ಕ್ ಸ್ಥಿತಿಯನ್ನು ತೋರಿಸುತ್ತದೆ."},
    {"Malayalam", "നെറ്റ്‌വർക്ക് റിപ്പോർട്ട്", "ഈ റിപ്പോർട്ട് നെറ്റ്‌വർക്കിന്റെ നില കാണിക്കുന്നു."},
    {"Gujarati", "નેટવર્ક રિપોર્ટ", "આ રિપોર્ટ નેટવર્કની સ્થિતિ બતાવે છે."},
    {"Gurmukhi", "ਨੈੱਟਵਰਕ ਰਿਪੋਰਟ", "ਇਹ ਰਿਪੋਰਟ ਨੈੱਟਵਰਕ ਦੀ ਸਥਿਤੀ ਦਿਖਾਉਂਦੀ ਹੈ।"},
    {"Khmer", "របាយការណ៍បណ្ដាញ", "របាយការណ៍នេះបង្ហាញពីស្ថានភាពបណ្ដាញ។"},
    {"Sinhala", "ජාල වාර්තාව", "මෙම වාර්තාව ජාලයේ තත්ත්වය පෙන්වයි."},
    {"Tibetan", "དྲ་བའི་སྙན་ཞུ།", "སྙན་ཞུ་འདིས་དྲ་བའི་གནས་སྟངས་སྟོན།"},
    {"Thai", "รายงานเครือข่าย", "รายงานนี้แสดงสถานะของเครือข่าย"},
    {"Arabic", "تقرير الشبكة", "يعرض هذا التقرير حالة الشبكة"},
    {"Hebrew", "דוח הרשת", "הדוח מציג את מצב הרשת"},
    {"Japanese", "ネットワーク報告", "用語の説明 大十一音見二日 回線使用率"},
    {"emoji and letters no font holds", "\U0001F4E1 \U0001F600 \U0001F680\U0001F525",
     "\u072B\u0720\u0721\u0710 \u0710\u0721\u0720\u072B"},
};

}  // namespace testing_support
