// clsResources: the one class of a string library. Its one method,
// GetResourceString, answers the table's text for a number, or the number
// itself as decimal text for anything the table lacks (also for numbers
// outside 0 to 65535). It never fails and keeps no state.
//
// The same source builds every string library; LV_LIBRARY_NAME (e.g.
// "LV1033") names the library and so its class, "LV1033.clsResources".
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/class_object_abi.h"
#include "string_table.h"

#ifndef LV_LIBRARY_NAME
#error "LV_LIBRARY_NAME must name the library"
#endif

namespace strings {

std::optional<std::string_view> FindString(std::int64_t id) {
  if (id < 0 || id > 65535) return std::nullopt;
  const auto table = Table();
  const auto it = std::lower_bound(table.begin(), table.end(), id,
                                   [](const StringEntry& e, std::int64_t key) { return e.id < key; });
  if (it == table.end() || it->id != id) return std::nullopt;
  return std::string_view(it->text, it->length);
}

}  // namespace strings

namespace {

void GetResourceString(std::int32_t* resourceIndex, lv_text_sink sink, void* context) {
  const std::int32_t id = resourceIndex ? *resourceIndex : 0;
  if (auto text = strings::FindString(id)) {
    sink(context, text->data(), text->size());
    return;
  }
  const std::string number = std::to_string(id);
  sink(context, number.data(), number.size());
}

constexpr lv_method kMethods[] = {{"GetResourceString", &GetResourceString}};
constexpr lv_class kClass = {LV_CLASS_ABI_VERSION, LV_LIBRARY_NAME ".clsResources", kMethods, 1};

}  // namespace

extern "C" __attribute__((visibility("default"))) const lv_class* lv_get_class_object(const char* className) {
  if (className && std::strcmp(className, kClass.class_name) == 0) return &kClass;
  return nullptr;
}
