/*
 * Writes JSON straight to a stream as calls arrive, with no tree kept. Each open object or array
 * pushes a flag onto hasElement_, and BeforeValue uses the top flag to put a comma between
 * elements. Key writes the name and its colon and sets afterKey_, so the value that follows gets
 * no comma of its own. Calls must nest: each End must close the innermost open Begin of its kind,
 * and a value inside an object must follow a Key.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>

namespace lvdump {

// For [1,2] the first value finds the top flag false, writes no comma and sets it; the second
// finds it true and writes ",". A key's BeforeValue places the comma, so its value skips the
// check. At top level, with no open container, no comma is written.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasElement_.empty()) {
    if (hasElement_.back()) out_ << ',';
    hasElement_.back() = true;
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  hasElement_.push_back(false);
}

void JsonWriter::EndObject() {
  out_ << '}';
  hasElement_.pop_back();
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  hasElement_.push_back(false);
}

void JsonWriter::EndArray() {
  out_ << ']';
  hasElement_.pop_back();
}

void JsonWriter::Key(std::string_view name) {
  BeforeValue();
  WriteString(name);
  out_ << ':';
  afterKey_ = true;
}

void JsonWriter::Value(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  Value(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void JsonWriter::Value(std::string_view text) {
  BeforeValue();
  WriteString(text);
}

void JsonWriter::Value(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

void JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  out_ << value;
}

void JsonWriter::Value(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    out_ << "null";
    return;
  }
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out_.write(buf, result.ptr - buf);
}

void JsonWriter::WriteString(std::string_view utf8) {
  out_ << '"';
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out_ << "\\\""; break;
      case '\\': out_ << "\\\\"; break;
      case '\n': out_ << "\\n"; break;
      case '\r': out_ << "\\r"; break;
      case '\t': out_ << "\\t"; break;
      default:
        if (c < 0x20) {
          static const char* hex = "0123456789abcdef";
          out_ << "\\u00" << hex[c >> 4] << hex[c & 15];
        } else {
          out_ << ch;
        }
    }
  }
  out_ << '"';
}

}  // namespace lvdump
