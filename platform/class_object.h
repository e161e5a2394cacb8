// Creating objects by class name. A class name is "<Library>.<Class>"; the
// library is the shared library lib<Library>.so in the program's library
// folder and nowhere else. A missing library, a file that is not such a
// library, or a library that does not serve the class all mean the object
// "cannot be created": Create returns nullopt, it never throws or aborts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct lv_class;

namespace platform {

// <folder of the running executable>/lib
std::filesystem::path ProgramLibraryFolder();

class ClassObject {
 public:
  static std::optional<ClassObject> Create(const std::filesystem::path& libraryFolder, std::string_view className);

  const std::string& className() const { return className_; }

  // Calls a method by name with one 32-bit argument passed by reference.
  // nullopt when the object has no method of that name.
  std::optional<std::string> CallText(std::string_view method, std::int32_t& argument) const;

 private:
  struct Library;
  ClassObject(std::shared_ptr<Library> library, const lv_class* cls, std::string className);

  std::shared_ptr<Library> library_;
  const lv_class* class_ = nullptr;
  std::string className_;
};

}  // namespace platform
