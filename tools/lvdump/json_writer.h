// A small streaming JSON writer: objects, arrays, texts and numbers, with
// doubles in their shortest form that reads back to the same double.
#pragma once

#include <QString>

#include <concepts>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

namespace lvdump {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The next value's name, inside an object.
  void Key(std::string_view name);

  void Value(const QString& text);
  void Value(std::string_view text);
  void Value(bool value);
  void Null();
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void Value(T value) {
    Integer(static_cast<std::int64_t>(value));
  }
  void Value(double value);  // non-finite values are written as null
  void Value(float value) { Value(static_cast<double>(value)); }

  template <typename T>
  void Field(std::string_view name, const T& value) {
    Key(name);
    Value(value);
  }

 private:
  void Integer(std::int64_t value);
  void BeforeValue();
  void WriteString(std::string_view utf8);

  std::ostream& out_;
  // Per open container: whether it already holds an element.
  std::vector<bool> hasElement_;
  bool afterKey_ = false;
};

}  // namespace lvdump
