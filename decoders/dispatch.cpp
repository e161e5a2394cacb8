/*
 * Maps each decoded section type and subtype to a decoder entry and to the list of modes it is
 * called once each for. FindDispatchRow scans the rows in order and returns the first whose type
 * matches and whose subtype is kAnySubtype or equal to the block's subtype. If a type had both
 * exact rows and an any-subtype row, row order would decide which one wins; in this table no type
 * mixes the two. Decoders that have no modes are wrapped by Once, which drops the mode, and are
 * paired with kOnce, a single mode 0.
 */
#include "decoders/dispatch.h"

#include "decoders/traffic/atm_channels.h"
#include "decoders/traffic/cir_stats.h"
#include "decoders/traffic/frame_relay_channels.h"
#include "decoders/traffic/node_stats.h"
#include "decoders/traffic/protocol_stats.h"
#include "decoders/traffic/node_connection_stats.h"

#include "decoders/traffic/protocol_distribution.h"
#include "decoders/traffic/rtp_stats.h"
#include "decoders/traffic/top_talkers.h"
#include "decoders/traffic/x25_channels.h"
#include "decoders/traffic/rtcp_stats.h"
#include "decoders/traffic/atm_policing.h"
#include "decoders/traffic/channel_policing.h"
#include "decoders/vitals/lan_vitals.h"
#include "decoders/vitals/line_status.h"
#include "decoders/vitals/wan_vitals.h"
#include "decoders/vitals/atm_vitals.h"
#include "decoders/vitals/cell_loss_delay.h"
#include "decoders/vitals/lmi_stats.h"
#include "decoders/vitals/wan_bert.h"
#include "decoders/vitals/lan_benchmark.h"

namespace decoders {
namespace {

// A single mode 0, so the decoder is called exactly once for each block.
constexpr std::int16_t kOnce[] = {0};
// LAN vitals: the single-interface measurement, then the multiport one.
constexpr std::int16_t kVitalsCategories[] = {core::kCategoryVitals, core::kCategoryMultiportVitals};
// Node and connection statistics: the Nodes measurement, then the Connections one.
constexpr std::int16_t kNodeConnectionModes[] = {kNodesMode, kConnectionsMode};
// Protocol distribution: the network, transport and application layers.
constexpr std::int16_t kProtocolLayers[] = {kNetworkLayer, kTransportLayer, kApplicationLayer};

// Adapts a decoder that runs once per block.
template <bool (*Decode)(std::int16_t)>
bool Once(std::int16_t h, std::int16_t) {
  // The mode argument is discarded. The decoder is fixed by the template argument, so each wrapped
  // decoder gets its own function with the DecoderEntry signature.
  return Decode(h);
}

// Types 6, 7, 77 and 49 choose a decoder by subtype, and several subtypes can share one decoder,
// as subtypes 2, 5 and 18 of type 7 do. Types 88 and 89 both go to DecodeATMChannels. A type or
// subtype absent from every row yields nullptr, and that block is not decoded.
constexpr DispatchRow kTable[] = {
    {6, 13, false, &Once<DecodeGigabitVitals>, kOnce},
    {6, 31, false, &Once<DecodeWANVitals>, kOnce},
    {35, kAnySubtype, true, &DecodeVitals, kVitalsCategories},
    {83, kAnySubtype, false, &Once<DecodeRTPStats>, kOnce},
    {7, 32, false, &Once<DecodeWANLineStatus>, kOnce},
    {7, 2, false, &Once<DecodeATMLineStatus>, kOnce},
    {7, 5, false, &Once<DecodeATMLineStatus>, kOnce},
    {7, 18, false, &Once<DecodeATMLineStatus>, kOnce},
    {6, 1, false, &Once<DecodeATMVitals>, kOnce},
    {6, 17, false, &Once<DecodeATMVitals>, kOnce},
    {6, 18, false, &Once<DecodeATMVitals>, kOnce},
    {6, 4, false, &Once<DecodeATMT1E1Vitals>, kOnce},
    {27, kAnySubtype, false, &Once<DecodeBERTResults>, kOnce},
    {50, kAnySubtype, false, &Once<DecodeCellLossDelay>, kOnce},
    {73, kAnySubtype, false, &Once<DecodeLMIStats>, kOnce},
    {88, kAnySubtype, false, &Once<DecodeATMChannels>, kOnce},
    {89, kAnySubtype, false, &Once<DecodeATMChannels>, kOnce},
    {77, 41, false, &Once<DecodeFrameRelayChannels>, kOnce},
    {77, 34, false, &Once<DecodeX25Channels>, kOnce},
    {75, kAnySubtype, false, &Once<DecodeCIRStats>, kOnce},
    {29, kAnySubtype, true, &Once<DecodeProtocolStats>, kOnce},
    {36, kAnySubtype, true, &Once<DecodeNodeStats>, kOnce},
    {17, kAnySubtype, false, &Once<DecodeTopTalkers>, kOnce},
    {68, kAnySubtype, false, &Once<DecodeRTCPStats>, kOnce},
    {49, 19, false, &Once<DecodePolicing>, kOnce},
    {49, 16, false, &Once<DecodeChannelPolicing>, kOnce},
    {34, kAnySubtype, false, &DecodeNodeConnectionStats, kNodeConnectionModes},
    {63, kAnySubtype, false, &Once<DecodeBenchmark>, kOnce},
    {71, kAnySubtype, false, &DecodeProtocolDistribution, kProtocolLayers},
};

}  // namespace

// The array has static storage, so the span over all its rows stays valid for the whole program.
std::span<const DispatchRow> DispatchTable() { return kTable; }

// Linear search in which the first match wins. For example, type 7 subtype 5 returns the
// DecodeATMLineStatus row, while type 7 subtype 3 returns nullptr.
const DispatchRow* FindDispatchRow(std::span<const DispatchRow> table, std::uint16_t type, std::int16_t subtype) {
  for (const DispatchRow& row : table) {
    // A row subtype of kAnySubtype (-1) accepts every block subtype; any other value must equal
    // the block's subtype exactly.
    if (row.type == type && (row.subtype == kAnySubtype || row.subtype == subtype)) return &row;
  }
  return nullptr;
}

}  // namespace decoders
