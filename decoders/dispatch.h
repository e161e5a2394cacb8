// The one table from a data block's section type (and, where it matters, its
// subtype) to the decoder that reads it. The import driver walks a logfile's
// directory and asks this table what to call; nothing else calls a decoder.
#pragma once

#include <cstdint>
#include <span>

namespace decoders {

// A decoder entry point: section index h and the pass's mode (0 for
// decoders that run once per block).
using DecoderEntry = bool (*)(std::int16_t h, std::int16_t mode);

inline constexpr std::int16_t kAnySubtype = -1;

struct DispatchRow {
  std::uint16_t type;
  std::int16_t subtype;    // kAnySubtype: every subtype
  bool needsSectionName;   // decoded only from a block that has a name
  DecoderEntry decode;
  // One call per mode, in this order; a single 0 for decoders without modes.
  std::span<const std::int16_t> modes;
};

// The rows in force; a decoder not built yet is simply absent.
std::span<const DispatchRow> DispatchTable();
// The row for a block, or nullptr when the block is not decoded.
const DispatchRow* FindDispatchRow(std::span<const DispatchRow> table, std::uint16_t type, std::int16_t subtype);

}  // namespace decoders
