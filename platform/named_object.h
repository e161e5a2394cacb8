// Named events and mutexes: objects that exist exactly while some process
// holds them. Another process can only ask whether one exists, which is all
// that either program needs (the main program holds "LumivarShutdownEvent"
// while it runs; the update wizard asks whether it and its siblings exist).
//
// Each object is a file in the per-user runtime folder ($XDG_RUNTIME_DIR, or
// /tmp/lumivar-<uid>) that its holders keep locked; the lock, and so the
// object, goes away with the last holder, also when a holder dies.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

enum class NamedObjectKind { Event, Mutex };

class NamedObject {
 public:
  // Creates (or joins) the object and holds it until destruction.
  // nullopt when the name is unusable or the runtime folder cannot be used.
  static std::optional<NamedObject> Create(NamedObjectKind kind, std::string_view name);
  // True while any process holds an object of that kind and name.
  static bool Exists(NamedObjectKind kind, std::string_view name);

  static std::filesystem::path RuntimeFolder();

  NamedObject(NamedObject&& other) noexcept;
  NamedObject& operator=(NamedObject&& other) noexcept;
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;
  ~NamedObject();

 private:
  explicit NamedObject(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
