/*
 * Keeps registry keys and values in one text file per hive and serves each call by reading the
 * whole file: Parse turns its text into a HiveData map of keys, and writes go through Modify,
 * which locks the hive file, reloads it, applies one change and writes the formatted text back
 * atomically. Key paths and value names compare without regard to ASCII case, while the spelling
 * first seen is the one kept and written. Writes return kSuccess, kWrittenUnconfirmed or
 * kWriteFailed, and a write that finds nothing to change still confirms the file is on disk before
 * it reports success.
 */
#include "registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "atomic_file.h"
#include "file_calls.h"

namespace platform::registry {
namespace {

namespace fs = std::filesystem;

// Hive file layout, one item per line:
//   [Key\Path]                  opens a key
//   "Name"=sz:"text"            text value stored with one terminating NUL
//   "Name"=dword:0000040a       32-bit value, hexadecimal
//   "Name"=hex(T):01,02,ff      any other type or shape, raw bytes
// Blank lines and lines starting with '#' or ';' are ignored; so is any
// line that does not parse, so a damaged hive loses only that line.

std::string Lower(std::string_view s) {
  // Only ASCII A-Z fold, so bytes of other scripts compare exactly; this lowered form is the
  // lookup key for every key and value.
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Both slash kinds become a single backslash and runs and ends are dropped: "/A//B/" gives "A\B",
// and a path of separators only gives an empty string.
std::string NormaliseKeyPath(std::string_view path) {
  std::string out;
  bool pendingSep = false;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      pendingSep = !out.empty();
      continue;
    }
    if (pendingSep) out.push_back('\\');
    pendingSep = false;
    out.push_back(c);
  }
  return out;
}

struct Key {
  std::string path;  // as first written
  std::vector<NamedValue> values;
};

// Keys are indexed by their lowered path, so iteration, and so the written file, follows that
// lowered order rather than the order in which keys were added.
class HiveData {
 public:
  Key* Find(std::string_view path) {
    auto it = keys_.find(Lower(path));
    return it == keys_.end() ? nullptr : &it->second;
  }

  Key& Ensure(std::string_view path) {
    // Parents first, as a key cannot exist without them.
    for (std::size_t pos = path.find('\\'); pos != std::string_view::npos; pos = path.find('\\', pos + 1)) {
      EnsureOne(path.substr(0, pos));
    }
    return EnsureOne(path);
  }

  const std::map<std::string, Key>& keys() const { return keys_; }

 private:
  Key& EnsureOne(std::string_view path) {
    // try_emplace leaves an existing key alone, so "A\B" keeps that spelling when "a\b" is ensured
    // later.
    auto [it, inserted] = keys_.try_emplace(Lower(path));
    if (inserted) it->second.path = std::string(path);
    return it->second;
  }

  std::map<std::string, Key> keys_;
};

// A linear scan with case folding; values keep insertion order, which is also the order they are
// written in.
NamedValue* FindValue(Key& key, std::string_view name) {
  const std::string lowered = Lower(name);
  for (auto& v : key.values) {
    if (Lower(v.name) == lowered) return &v;
  }
  return nullptr;
}

// The inverse of ParseQuoted: backslash, quote, newline, return and tab get letter escapes, and
// other control bytes and 0x7f become \xHH, so a text never breaks its line; byte 0x01 becomes
// \x01.
std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static const char* hex = "0123456789abcdef";
          out += "\\x";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses a quoted, escaped text starting at s[pos] == '"'. On success
// returns the text and leaves pos after the closing quote.
std::optional<std::string> ParseQuoted(std::string_view s, std::size_t& pos) {
  if (pos >= s.size() || s[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash as the last character leaves the text unterminated, so the line is dropped.
    if (++pos >= s.size()) return std::nullopt;
    switch (s[pos]) {
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        // With pos on 'x', pos + 1 and pos + 2 are the two digits and both must lie inside the
        // line, so a trailing \x4 fails.
        if (pos + 2 >= s.size()) return std::nullopt;
        int hi = HexDigit(s[pos + 1]);
        int lo = HexDigit(s[pos + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        pos += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  // Running off the line without a closing quote fails.
  return std::nullopt;
}

std::optional<Value> ParseData(std::string_view s) {
  if (s.starts_with("sz:")) {
    std::size_t pos = 3;
    auto text = ParseQuoted(s, pos);
    // Nothing may follow the closing quote; the stored text gets back the terminating NUL the file
    // leaves out.
    if (!text || pos != s.size()) return std::nullopt;
    Value v{kTypeString, std::move(*text)};
    v.data.push_back('\0');
    return v;
  }
  if (s.starts_with("dword:")) {
    std::string_view digits = s.substr(6);
    // One to eight hex digits, so the value always fits 32 bits: "dword:40a" gives 0x40a.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    return DwordValue(n);
  }
  if (s.starts_with("hex(")) {
    std::size_t close = s.find("):");
    // close between 5 and 14 allows one to ten decimal digits for the type, which is then checked
    // against 32 bits, so "hex(4294967296):" is refused.
    if (close == std::string_view::npos || close == 4 || close > 14) return std::nullopt;
    std::uint64_t type = 0;
    for (char c : s.substr(4, close - 4)) {
      if (c < '0' || c > '9') return std::nullopt;
      type = type * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (type > 0xffffffffULL) return std::nullopt;
    Value v{static_cast<std::uint32_t>(type), {}};
    std::string_view bytes = s.substr(close + 2);
    std::size_t i = 0;
    // Each byte is exactly two hex digits, and each pair must be followed by a comma or the end of
    // the list; an empty list gives empty data.
    while (i < bytes.size()) {
      if (i + 1 >= bytes.size()) return std::nullopt;
      int hi = HexDigit(bytes[i]);
      int lo = HexDigit(bytes[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v.data.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
      if (i < bytes.size()) {
        if (bytes[i] != ',') return std::nullopt;
        ++i;
      }
    }
    return v;
  }
  return std::nullopt;
}

std::string FormatData(const Value& v) {
  // sz: is used only for a string type whose single NUL is its last byte, e.g. "ab\0"; "a\0b\0" or
  // an unterminated string goes out as hex, so every byte comes back on parse.
  const bool plainText = v.type == kTypeString && !v.data.empty() && v.data.back() == '\0' &&
                         v.data.find('\0') == v.data.size() - 1;
  if (plainText) {
    return "sz:\"" + EscapeText(std::string_view(v.data).substr(0, v.data.size() - 1)) + "\"";
  }
  // DwordOf accepts only a 4-byte dword, so other shapes of that type fall through to hex.
  if (auto n = DwordOf(v)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", *n);
    return buf;
  }
  // The type is written in decimal, as ParseData reads it back.
  std::string out = "hex(" + std::to_string(v.type) + "):";
  static const char* hex = "0123456789abcdef";
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    if (i) out.push_back(',');
    auto b = static_cast<unsigned char>(v.data[i]);
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

HiveData Parse(std::string_view text) {
  HiveData hive;
  Key* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A last line without a newline is still read; start then passes the end and the loop stops.
    start = end + 1;
    // Carriage returns from CRLF files are removed before the line is judged.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Brackets open a key, creating it and its parents; the value lines up to the next section go
    // into it.
    if (line.front() == '[' && line.back() == ']') {
      current = &hive.Ensure(NormaliseKeyPath(line.substr(1, line.size() - 2)));
      continue;
    }
    // Value lines before any section, or not starting with a quoted name, are skipped.
    if (!current || line[0] != '"') continue;
    std::size_t pos = 0;
    auto name = ParseQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') continue;
    auto value = ParseData(line.substr(pos + 1));
    if (!value) continue;
    // A name repeated within one key keeps its first place but takes the later line's value.
    if (auto* existing = FindValue(*current, *name)) {
      existing->value = std::move(*value);
    } else {
      current->values.push_back({std::move(*name), std::move(*value)});
    }
  }
  return hive;
}

std::string Format(const HiveData& hive, Hive which) {
  std::ostringstream out;
  // The header starts with '#', so Parse skips it when the file is read back.
  out << "# Lumivar registry hive "
      << (which == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") << "\n";
  for (const auto& [lowered, key] : hive.keys()) {
    out << "\n[" << key.path << "]\n";
    for (const auto& v : key.values) {
      out << '"' << EscapeText(v.name) << "\"=" << FormatData(v.value) << "\n";
    }
  }
  return out.str();
}

// The hive as stored; a missing file is an empty hive. False (with the
// reason) when the file exists but could not be read to its end.
bool Load(Hive which, HiveData& hive, std::error_code& error) {
  std::string text;
  // On Failed the caller's hive is left untouched.
  if (files::ReadFile(HiveFile(which), text, error) == files::ReadOutcome::Failed) return false;
  hive = Parse(text);
  return true;
}

NewFileAccess AccessOf(Hive which) {
  // The machine hive is written readable by everyone, the user hive by its owner alone.
  return which == Hive::LocalMachine ? NewFileAccess::EveryoneReads : NewFileAccess::OwnerOnly;
}

std::int32_t StatusOf(WriteResult result) {
  switch (result) {
    case WriteResult::Written: return kSuccess;
    case WriteResult::Unconfirmed: return kWrittenUnconfirmed;
    case WriteResult::Failed: break;
  }
  // Failed, and any value outside the enum, maps to kWriteFailed.
  return kWriteFailed;
}

// The hive already holds what a write wants (this process or another put it
// there, perhaps by a write whose flush failed): it is reported as done only
// once the hive is on disk.
std::int32_t ConfirmHive(Hive which, std::error_code& reason) {
  std::error_code error;
  // If the save target cannot be resolved, the result is unconfirmed rather than failed, since the
  // hive already holds the data.
  const fs::path target = SaveTarget(HiveFile(which), error);
  if (error) {
    reason = error;
    return kWrittenUnconfirmed;
  }
  return StatusOf(ConfirmOnDisk(target, reason));
}

// One locked read-modify-write. `change` returns false when it left the hive
// as it was, which then is not written again, only flushed.
template <typename Change>
std::int32_t Modify(Hive which, std::error_code* error, Change&& change) {
  std::error_code local;
  // reason aliases the caller's error when one is given, so each outcome below leaves its cause
  // there; it is cleared first so that a success reports no error.
  std::error_code& reason = error ? *error : local;
  reason.clear();
  // The lock covers load, change and write together, so the change is made to the hive as it
  // stands while the lock is held.
  const FileLock lock(HiveFile(which));
  if (!lock.held()) {
    reason = lock.error();
    return kWriteFailed;
  }
  HiveData hive;
  if (!Load(which, hive, reason)) return kWriteFailed;
  if (!change(hive)) return ConfirmHive(which, reason);
  return StatusOf(WriteFileAtomically(HiveFile(which), Format(hive, which), AccessOf(which), &reason));
}

std::int32_t Refused(std::error_code* error) {
  // Names with control bytes are refused as invalid_argument before any lock or file is touched.
  if (error) *error = std::make_error_code(std::errc::invalid_argument);
  return kWriteFailed;
}

void Store(Key& key, std::string_view name, const Value& value) {
  if (auto* existing = FindValue(key, name)) {
    existing->value = value;
  } else {
    key.values.push_back({std::string(name), value});
  }
}

}  // namespace

bool WritableName(std::string_view text) {
  // Key paths go into the file unescaped, so a control byte such as a newline is refused here;
  // bytes 0x80 and above pass.
  return std::none_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f;
  });
}

std::filesystem::path HiveDirectory() {
  // The override variable wins, then the config home, then HOME's .config; a variable that is set
  // but empty counts as unset.
  if (const char* dir = std::getenv("LUMIVAR_REGISTRY_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "lumivar" / "registry";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "lumivar" / "registry";
}

std::filesystem::path HiveFile(Hive hive) {
  return HiveDirectory() / (hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE.reg" : "HKEY_CURRENT_USER.reg");
}

std::int32_t CreateKey(Hive hive, std::string_view keyPath, std::error_code* error) {
  if (!WritableName(keyPath)) return Refused(error);
  const std::string path = NormaliseKeyPath(keyPath);
  // A key that already exists is only confirmed, without the lock; otherwise Modify checks again
  // under the lock, where another process may have made it in the meantime.
  if (KeyExists(hive, path)) {
    std::error_code local;
    return ConfirmHive(hive, error ? *error : local);
  }
  return Modify(hive, error, [&](HiveData& data) {
    if (data.Find(path)) return false;
    data.Ensure(path);
    return true;
  });
}

bool KeyExists(Hive hive, std::string_view keyPath) {
  HiveData data;
  std::error_code ignored;
  return Load(hive, data, ignored) && data.Find(NormaliseKeyPath(keyPath)) != nullptr;
}

std::int32_t SetValue(Hive hive, std::string_view keyPath, std::string_view name, const Value& value,
                      std::error_code* error) {
  return SetValues(hive, keyPath, {NamedValue{std::string(name), value}}, error);
}

std::int32_t SetValueIfMissing(Hive hive, std::string_view keyPath, std::string_view name, const Value& value,
                               bool* written, std::error_code* error) {
  if (written) *written = false;
  if (!WritableName(keyPath) || !WritableName(name)) return Refused(error);
  const std::string path = NormaliseKeyPath(keyPath);
  bool added = false;
  // Ensure adds a missing key only when the value is missing too, so returning false never leaves
  // a change unwritten.
  const std::int32_t status = Modify(hive, error, [&](HiveData& data) {
    Key& key = data.Ensure(path);
    if (FindValue(key, name)) return false;
    key.values.push_back({std::string(name), value});
    added = true;
    return true;
  });
  // written is true only when this call added the value and the write did not fail, so an
  // unconfirmed write still counts.
  if (written) *written = added && status != kWriteFailed;
  return status;
}

std::int32_t SetValues(Hive hive, std::string_view keyPath, const std::vector<NamedValue>& values,
                       std::error_code* error) {
  // Every name is checked before anything is written, so one bad name refuses the whole batch.
  const bool namesWritable =
      std::all_of(values.begin(), values.end(), [](const NamedValue& v) { return WritableName(v.name); });
  if (!WritableName(keyPath) || !namesWritable) return Refused(error);
  const std::string path = NormaliseKeyPath(keyPath);
  return Modify(hive, error, [&](HiveData& data) {
    Key& key = data.Ensure(path);
    // Later entries of the same name, in any case, overwrite earlier ones within this one write.
    for (const auto& v : values) Store(key, v.name, v.value);
    return true;
  });
}

std::optional<Value> QueryValue(Hive hive, std::string_view keyPath, std::string_view name, std::error_code* error) {
  HiveData data;
  std::error_code local;
  // nullopt covers both a failed read and a missing key or value; only a failed read leaves a
  // reason in error.
  if (!Load(hive, data, error ? *error : local)) return std::nullopt;
  Key* key = data.Find(NormaliseKeyPath(keyPath));
  if (!key) return std::nullopt;
  if (auto* v = FindValue(*key, name)) return v->value;
  return std::nullopt;
}

Value StringValue(std::string_view text) {
  Value v{kTypeString, std::string(text)};
  // The data carries one terminating NUL, matching what ParseData gives for sz: text.
  v.data.push_back('\0');
  return v;
}

Value DwordValue(std::uint32_t number) {
  Value v{kTypeDword, std::string(4, '\0')};
  // Little-endian: 0x0000040a is stored as the bytes 0a 04 00 00.
  for (std::size_t i = 0; i < 4; ++i) v.data[i] = static_cast<char>((number >> (8 * i)) & 0xffU);
  return v;
}

std::optional<std::uint32_t> DwordOf(const Value& value) {
  if (value.type != kTypeDword || value.data.size() != 4) return std::nullopt;
  std::uint32_t n = 0;
  // Bytes are read from the last to the first, undoing DwordValue's little-endian order.
  for (std::size_t i = 4; i-- > 0;) n = (n << 8) | static_cast<unsigned char>(value.data[i]);
  return n;
}

}  // namespace platform::registry
