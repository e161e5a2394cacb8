/*
 * Tests platform::ClassObject. The tests create objects from a library folder and a
 * "Library.class" name, call text methods by name, check that an object stays usable after another
 * object of the same library is gone, and check that bad names, wrong files and folders are
 * refused. They also check where ProgramLibraryFolder points. Real libraries come from
 * LUMIVAR_LIB_DIR and test libraries from LUMIVAR_TEST_LIB_DIR, both supplied as compile-time
 * definitions.
 */
#include "platform/class_object.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ClassObject;
using testing_support::TempDir;
using testing_support::WriteFile;

const fs::path kRealLibs = LUMIVAR_LIB_DIR;
const fs::path kTestLibs = LUMIVAR_TEST_LIB_DIR;

TEST(ClassObjectTest, CreatesAnObjectAndCallsItsMethodByName) {
  auto object = ClassObject::Create(kRealLibs, "LV1033.clsResources");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->className(), "LV1033.clsResources");
  std::int32_t id = 101;
  // The id is passed as a modifiable argument. The next check requires the call to leave it at
  // 101.
  EXPECT_EQ(object->CallText("GetResourceString", id), "Lumivar");
  EXPECT_EQ(id, 101);
  // An unknown method name must give an empty result rather than text.
  EXPECT_FALSE(object->CallText("NoSuchMethod", id));
}

// first is destroyed at the end of the inner scope, yet kept must still answer through the same
// library.
TEST(ClassObjectTest, TheObjectOutlivesOtherObjectsOfItsLibrary) {
  std::optional<ClassObject> kept;
  {
    auto first = ClassObject::Create(kRealLibs, "LV1033.clsResources");
    kept = ClassObject::Create(kRealLibs, "LV1033.clsResources");
    ASSERT_TRUE(first && kept);
  }
  std::int32_t id = 300;
  EXPECT_EQ(kept->CallText("GetResourceString", id), "OK");
}

TEST(ClassObjectTest, WhatCannotBeCreated) {
  // The temporary folder holds one valid library and traps that must all be refused: a library
  // serving no classes, a renamed library, a text file and a folder named like a library.
  TempDir dir;
  fs::copy_file(kTestLibs / "libLV1040.so", dir / "libLV1040.so");      // serves no classes
  fs::copy_file(kTestLibs / "libLV2000.so", dir / "libLV1033.so");      // serves LV2000 only
  fs::copy_file(kRealLibs / "libLV1033G.so", dir / "libLV1033G.so");
  WriteFile(dir / "libLV1039.so", "this is not a shared library");
  fs::create_directory(dir / "libLV1038.so");

  struct Case {
    fs::path folder;
    const char* className;
  } const cases[] = {
      {dir.path(), "LV1037.clsResources"},        // no such library
      {dir.path(), "LV1040.clsResources"},        // foreign library
      {dir.path(), "LV1039.clsResources"},        // not a library at all
      {dir.path(), "LV1038.clsResources"},        // a folder of that name
      {dir.path(), "LV1033.clsResources"},        // file name and class disagree
      {dir.path(), "LV1033G.clsOther"},           // the library serves no such class
      {dir.path(), "LV1033G"},                    // no class part
      {dir.path(), ".clsResources"},
      {dir.path(), "LV1033G.cls.Resources"},
      {dir.path(), "../lib/LV1033G.clsResources"},
      {dir.path(), "LV-1.clsResources"},
      {dir.path(), "LV1033G/..clsResources"},
      {"relative/folder", "LV1033G.clsResources"},
      {fs::path(), "LV1033G.clsResources"},
  };
  for (const auto& c : cases) {
    // Every case must fail. The message names the failing class and folder.
    EXPECT_FALSE(ClassObject::Create(c.folder, c.className)) << c.className << " in " << c.folder;
  }
  // The same folder serves a class that is really there.
  EXPECT_TRUE(ClassObject::Create(dir.path(), "LV1033G.clsResources"));
}

// The folder must be named lib and sit beside the platform_test executable.
TEST(ClassObjectTest, ProgramLibraryFolderIsBesideTheExecutable) {
  const fs::path folder = platform::ProgramLibraryFolder();
  EXPECT_EQ(folder.filename(), "lib");
  EXPECT_TRUE(fs::exists(folder.parent_path() / "platform_test"));
}

}  // namespace
