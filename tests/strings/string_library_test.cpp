// The delivered string libraries, loaded as the program loads them.
#include <gtest/gtest.h>

#include <climits>

#include "platform/class_object.h"

namespace {

using platform::ClassObject;

// Creates the class by name from the library folder and asks it for one string. The id goes in
// through a separate variable so that the check after the call can see whether the call changed
// it.
std::string Get(const char* className, std::int32_t id) {
  auto object = ClassObject::Create(LUMIVAR_LIB_DIR, className);
  // A class that cannot be created yields a marker text instead of stopping here, so each case
  // still reports its own mismatch together with its library and id.
  if (!object) return "<cannot be created>";
  std::int32_t argument = id;
  auto text = object->CallText("GetResourceString", argument);
  EXPECT_EQ(argument, id) << "the argument must come back unchanged";
  // An empty result becomes "<no method>", which matches no expected text, so a missing method
  // shows up as an ordinary mismatch.
  return text.value_or("<no method>");
}

// One expectation: the library and class name, the string id, and the exact text that id should
// return.
struct Case {
  const char* library;
  std::int32_t id;
  const char* text;
};

// Hits must come back byte for byte, spaces and line breaks included, and a miss returns the id as
// a decimal number. For example, 65637 must give "65637" and not "Lumivar", so a lookup that wraps
// ids past 65535 would fail this test.
TEST(StringLibraryTest, TextsAndMisses) {
  const Case cases[] = {
      {"LV1033.clsResources", 101, "Lumivar"},
      {"LV1033.clsResources", 1000, "Velmora Lumivar"},
      {"LV1033.clsResources", 201, " "},
      {"LV1033.clsResources", 205, " <> "},
      {"LV1033.clsResources", 403,
       "Logfile missing necessary configuration information. \r\n"
       "Please make sure you save configuration information when creating a logfile."},
      {"LV1033.clsResources", 407,
       "Logfile is greater than 2GB limit of Lumivar and can't be included in this report.\r\n\r\n"
       "To workaround this problem, reopen the logfile with Network Quorbit software and resave only the "
       "measurements and config info you need for analysis (no decode or expert data). If the file is still "
       "too large, split the measurements you need into two separate logfiles to keep each one smaller than "
       "2GB."},
      {"LV1033.clsResources", 1406, "Overlay Mode     (Syncronize starting timestamps of all log files)"},
      {"LV1033.clsResources", 5119, "---"},
      {"LV1033.clsResources", 5212, "Multiport Vitals"},
      {"LV1033.clsResources", 9225, "Filter Counter "},
      {"LV1033.clsResources", 25103, "Back to Back Frames"},
      // Misses answer the number itself.
      {"LV1033.clsResources", 150, "150"},
      {"LV1033.clsResources", 0, "0"},
      {"LV1033.clsResources", -5, "-5"},
      {"LV1033.clsResources", 65535, "65535"},
      {"LV1033.clsResources", 65536, "65536"},
      {"LV1033.clsResources", 65536 + 101, "65637"},  // not folded onto 101
      {"LV1033.clsResources", INT_MIN, "-2147483648"},
      {"LV1033.clsResources", INT_MAX, "2147483647"},
      {"LV1033G.clsResources", 9206, "--- Uses 9205"},
      {"LV1033G.clsResources", 16305, "--- Uses 16300"},
      {"LV1033G.clsResources", 20103, "*CIR"},
      {"LV1033G.clsResources", 12002, "---"},
      {"LV1033G.clsResources", 18402, "18402"},
      {"LV1033G.clsResources", 101, "101"},
      {"LV1041G.clsResources", 9206, "--- 9205 を使用"},
      {"LV1041G.clsResources", 21202, "--- 21200 を使用"},
      {"LV1041G.clsResources", 10709, "10709"},  // not in the Japanese table
  };
  // Every case runs even after a failure, and each failure names its library and id.
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.library, c.id), c.text) << c.library << " " << c.id;
  }
}

// Creation fails for a class name the libraries do not provide, even when a delivered library has
// a class of that name.
TEST(StringLibraryTest, EachLibraryServesOnlyItsOwnClass) {
  EXPECT_FALSE(ClassObject::Create(LUMIVAR_LIB_DIR, "LV1033.clsOther"));
  EXPECT_FALSE(ClassObject::Create(LUMIVAR_LIB_DIR, "LV1041.clsResources"));  // not delivered
  for (const char* name : {"LV1033.clsResources", "LV1033G.clsResources", "LV1041G.clsResources"}) {
    EXPECT_TRUE(ClassObject::Create(LUMIVAR_LIB_DIR, name)) << name;
  }
}

}  // namespace
