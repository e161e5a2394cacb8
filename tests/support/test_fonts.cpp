// Every test and benchmark program runs under the tests' font configuration
// (test-fonts.conf): the machine's fonts less those that hold the script of
// unheld_script.h. Set before main(), so that it holds before the first font
// is looked up and in every program a test starts (they inherit it).
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kTestFonts = [] { return ::setenv("FONTCONFIG_FILE", LUMIVAR_TEST_FONTS_CONF, 1) == 0; }();

}  // namespace
