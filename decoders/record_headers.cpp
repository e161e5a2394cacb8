/*
 * Reads the three header kinds field by field. Each reader first takes the header's whole fixed
 * size off the caller's cursor, so the caller moves past the complete header in one step, and a
 * buffer that is too short fails there, before any field is read.
 */
#include "record_headers.h"

#include <algorithm>

namespace decoders {

RecordHeader ReadRecordHeader(platform::ByteCursor& cursor) {
  platform::ByteCursor bytes = cursor.Take(kRecordHeaderSize);
  RecordHeader h;
  h.Length = bytes.I32();
  h.Seconds = bytes.I32();
  h.Nanoseconds = bytes.I32();
  return h;
}

SubRecordHeader ReadSubRecordHeader(platform::ByteCursor& cursor) {
  platform::ByteCursor bytes = cursor.Take(kSubRecordHeaderSize);
  SubRecordHeader h;
  h.Length = bytes.I32();
  h.Tag = bytes.I16();
  h.Subtype = bytes.I16();
  return h;
}

SampleHeader ReadSampleHeader(platform::ByteCursor& cursor) {
  platform::ByteCursor bytes = cursor.Take(kSampleHeaderSize);
  SampleHeader h;
  h.Unused1 = bytes.U8();
  // The 13 text bytes are copied one by one as chars. Together with the other fields this gives 1
  // + 13 + 4 + 4 = 22 bytes, which is kSampleHeaderSize.
  const auto text = bytes.Bytes(h.Text.size());
  std::transform(text.begin(), text.end(), h.Text.begin(), [](std::uint8_t b) { return static_cast<char>(b); });
  h.Unused2 = bytes.I32();
  h.SampleLength = bytes.I32();
  return h;
}

}  // namespace decoders
