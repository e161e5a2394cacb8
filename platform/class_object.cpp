/*
 * Turns a name like "Lib.Class" into a class served by a shared library. Create loads lib<Lib>.so
 * from an absolute folder, finds its exported lookup function, and asks it for the class of the
 * full name. The class is accepted only when its ABI version and name match and its method table
 * is present. The loaded handle lives in a shared Library, so copies of a ClassObject keep the
 * library open until the last one goes. CallText finds a method by name and collects its text
 * through a sink that appends to a string.
 */
#include "class_object.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <system_error>

#include "class_object_abi.h"

namespace platform {

// Owns one dlopen handle and closes it when the last ClassObject sharing it is destroyed, since
// class_ comes from that library.
struct ClassObject::Library {
  void* handle = nullptr;
  explicit Library(void* h) : handle(h) {}
  ~Library() {
    if (handle) ::dlclose(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

namespace {

// Accepts 1 to 64 ASCII letters, digits or underscores, so no slash or dot can lead the file name
// out of libraryFolder: "LV1033" passes, "../x" fails.
bool IsPlainName(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The sink handed to methods; context is the std::string that CallText passes.
void AppendToString(void* context, const char* text, std::size_t length) {
  static_cast<std::string*>(context)->append(text, length);
}

}  // namespace

std::filesystem::path ProgramLibraryFolder() {
  std::error_code ec;
  // Empty on failure, which Create rejects as not absolute.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path() / "lib";
}

ClassObject::ClassObject(std::shared_ptr<Library> library, const lv_class* cls, std::string className)
    : library_(std::move(library)), class_(cls), className_(std::move(className)) {}

std::optional<ClassObject> ClassObject::Create(const std::filesystem::path& libraryFolder,
                                               std::string_view className) {
  // Splits at the first dot only: "A.B.C" leaves "B.C", which fails IsPlainName.
  const auto dot = className.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view libraryName = className.substr(0, dot);
  if (!IsPlainName(libraryName) || !IsPlainName(className.substr(dot + 1))) return std::nullopt;
  if (libraryFolder.empty() || !libraryFolder.is_absolute()) return std::nullopt;

  const auto file = libraryFolder / ("lib" + std::string(libraryName) + ".so");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;

  // RTLD_NOW resolves every symbol now, so a library with missing ones fails here rather than at a
  // later call.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  // Wrapped before dlsym so every early return below closes the handle.
  auto library = std::make_shared<Library>(handle);

  void* symbol = ::dlsym(handle, LV_GET_CLASS_OBJECT_SYMBOL);
  if (!symbol) return std::nullopt;
  lv_get_class_object_fn getClass = nullptr;
  static_assert(sizeof getClass == sizeof symbol);
  // Copies the bytes to turn the object pointer into a function pointer without a cast.
  std::memcpy(&getClass, &symbol, sizeof getClass);

  const std::string name(className);
  const lv_class* cls = getClass(name.c_str());
  if (!cls || cls->abi_version != LV_CLASS_ABI_VERSION || !cls->class_name || name != cls->class_name) {
    return std::nullopt;
  }
  if (cls->method_count > 0 && !cls->methods) return std::nullopt;
  return ClassObject(std::move(library), cls, name);
}

std::optional<std::string> ClassObject::CallText(std::string_view method, std::int32_t& argument) const {
  for (std::size_t i = 0; i < class_->method_count; ++i) {
    const lv_method& m = class_->methods[i];
    if (m.name && m.call && method == m.name) {
      std::string result;
      // The method gets the argument's address, so a change it makes reaches the caller.
      m.call(&argument, &AppendToString, &result);
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace platform
