// Labels of protocol-distribution entries: the five identifier lookups, the
// routing by kind, and the port names by range and protocol.
#include <gtest/gtest.h>

#include "protocol_names/protocol_id_labels.h"
#include "support/open_logfile.h"

namespace {

using namespace protocol_names;

// Binds the English texts before each test, so the labels compared below are the English ones.
class ProtocolIdLabels : public ::testing::Test {
 protected:
  ProtocolIdLabels() { testing_support::BindEnglishTexts(); }
};

// One check: the lookup function, the identifier passed to it, and the exact label expected.
struct LabelCase {
  QString (*lookup)(std::int32_t);
  std::int32_t id;
  const char* label;
};

TEST_F(ProtocolIdLabels, IdentifierLookups) {
  // SAP, NLPID, bridged-media and IP-protocol labels end in a blank and Ethertype labels do not;
  // the hex has no leading zeros and -1 prints as FFFFFFFF; 0x3C00 to 0x3C0D share one name, with
  // 0x3BFF and 0x3C0E outside it; IP types 122 to 254, 256 and -6 are "Unassigned".
  const LabelCase cases[] = {
      {GetSapPairLabel, 0x0505, "Unknown Sap : 505 "},
      {GetSapPairLabel, 0x0404, "SNAXID : 404 "},
      {GetSapPairLabel, 0xAAAA, "SNAP : AAAA "},
      {GetSapPairLabel, 0xE0E0, "Novell : E0E0 "},
      {GetSapPairLabel, 0xFFFF, "Novell : FFFF "},
      {GetSapPairLabel, -1, "Unknown Sap : FFFFFFFF "},
      {GetNlpidLabel, 0, "Unknown : 0 "},
      {GetNlpidLabel, 0xCC, "2427/1490 IPv4 : CC "},
      {GetNlpidLabel, 0xCF, "PPP in FR : CF "},
      {GetEthertypeLabel, 0x0802, "NBS Internet  : 802"},
      {GetEthertypeLabel, 0x0800, "Ethertype IP4 : 800"},
      {GetEthertypeLabel, 0x3BFF, "Unknown : 3BFF"},
      {GetEthertypeLabel, 0x3C00, "3Comm : 3C00"},
      {GetEthertypeLabel, 0x3C0D, "3Comm : 3C0D"},
      {GetEthertypeLabel, 0x3C0E, "Unknown : 3C0E"},
      {GetEthertypeLabel, 0x80C5, "Banyan System : 80C5"},
      {GetBridgedMediaLabel, 0x09, "Unknown : 9 "},
      {GetBridgedMediaLabel, 0x0B, "802.6 w/ FCS : B "},
      {GetIPProtocolLabel, 6, "TCP : 6 "},
      {GetIPProtocolLabel, 0, "HOPOPT : 0 "},
      {GetIPProtocolLabel, 61, "any : 61 "},
      {GetIPProtocolLabel, 114, "any : 114 "},
      {GetIPProtocolLabel, 121, "SMP : 121 "},
      {GetIPProtocolLabel, 122, "Unassigned : 122 "},
      {GetIPProtocolLabel, 254, "Unassigned : 254 "},
      {GetIPProtocolLabel, 255, "Reserved : 255 "},
      {GetIPProtocolLabel, 256, "Unassigned : 256 "},
      {GetIPProtocolLabel, -6, "Unassigned : -6 "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.lookup(c.id), c.label) << c.id;
}

// Kinds 0 and 1 give the same label as GetNlpidLabel(0xCC); -1 routes as 255 and 0x102 as 2, by
// the low byte; kinds 8 and 0x108 give "SNAP OUI" whatever the id; 5 names TCP ports and 6 UDP
// ports.
TEST_F(ProtocolIdLabels, RoutesByTheLowByteOfTheKind) {
  const struct {
    std::int32_t kind;
    std::int32_t id;
    const char* label;
  } cases[] = {
      {0, 0xCC, "2427/1490 IPv4 : CC "},
      {1, 0xCC, "2427/1490 IPv4 : CC "},
      {9, 0x03, "FR UI : 3 "},
      {255, 0x08, "Q.933 : 8 "},
      {-1, 0x80, "SNAP : 80 "},
      {2, 0x0806, "ARP : 806"},
      {0x102, 0x0806, "ARP : 806"},
      {3, 0x01, "802.3 w/ FCS : 1 "},
      {4, 17, "UDP : 17 "},
      {7, 0x4242, "BPDU : 4242 "},
      {8, 0x4242, "SNAP OUI"},
      {0x108, 0, "SNAP OUI"},
      {5, 80, "http : 80 "},
      {6, 80, "http : 80 "},
      {6, 512, "comsat/biff : 512 "},
      {5, 512, "exec : 512 "},
      {0x106, 512, "exec : 512 "},  // low byte 6, but only kind 6 itself is UDP
  };
  for (const auto& c : cases) EXPECT_EQ(GetProtocolIdLabel(c.kind, c.id), c.label) << c.kind << " " << c.id;
}

// Ranges: below 0 and above 65535 the name is empty; 0 to 1023 well-known; 1024 to 2500 and 2501
// to 49151 the two registered tables; 49152 to 65535 "Dynamic/Private". UDP names differ only
// where a UDP table holds the port, as at 513, 999, 1110 and 2011, but not 2016.
TEST_F(ProtocolIdLabels, PortsByRangeAndProtocol) {
  const struct {
    std::int32_t port;
    const char* tcp;
    const char* udp;
  } cases[] = {
      {-1, " : -1 ", " : -1 "},
      {0, "Reserved : 0 ", "Reserved : 0 "},
      {4, "Unassn TCP/UDP : 4 ", "Unassn TCP/UDP : 4 "},
      {60, "Unassigned : 60 ", "Unassigned : 60 "},
      {513, "login : 513 ", "who : 513 "},
      {999, "garcon : 999 ", "applix : 999 "},
      {1023, "Reserved : 1023 ", "Reserved : 1023 "},
      {1024, "Reserved : 1024 ", "Reserved : 1024 "},
      {1026, "Unassn Reg Port : 1026 ", "Unassn Reg Port : 1026 "},
      {1110, "nfsd-status : 1110 ", "nfsd-keepalive : 1110 "},
      {2011, "raid-cc : 2011 ", "servserv : 2011 "},
      {2016, "bootserver : 2016 ", "bootserver : 2016 "},
      {2500, "rtsserv : 2500 ", "rtsserv : 2500 "},
      {2501, "rtsclient : 2501 ", "rtsclient : 2501 "},
      {48003, "nimgtw : 48003 ", "nimgtw : 48003 "},
      {49151, "Unassn Reg Port : 49151 ", "Unassn Reg Port : 49151 "},
      {49152, "Dynamic/Private : 49152 ", "Dynamic/Private : 49152 "},
      {65535, "Dynamic/Private : 65535 ", "Dynamic/Private : 65535 "},
      {65536, " : 65536 ", " : 65536 "},
  };
  // Each port is checked under both port kinds: 5 for TCP and 6 for UDP.
  for (const auto& c : cases) {
    EXPECT_EQ(GetProtocolIdLabel(5, c.port), c.tcp) << c.port;
    EXPECT_EQ(GetProtocolIdLabel(6, c.port), c.udp) << c.port;
  }
}

// A port inside a folded range is labelled with the range's first port, not its own: 3325 gives
// "active-net : 3322", and 6063 gives "x11 : 6000" while 6064 falls outside.
TEST_F(ProtocolIdLabels, FoldedRangesNameTheirFirstPort) {
  const struct {
    std::int32_t port;
    const char* label;
  } cases[] = {
      {3321, "vnsstr : 3321 "}, {3322, "active-net : 3322 "},   {3325, "active-net : 3322 "},
      {3326, "sftu : 3326 "}, {3371, "satvid-datalnk : 3367 "}, {4299, "vrml-multi-use : 4200 "},
      {6001, "x11 : 6000 "},             {6063, "x11 : 6000 "},           {6064, "Unassn Reg Port : 6064 "},
      {6669, "ircu : 6665 "},            {27009, "flex-lm : 27000 "},     {27010, "Unassn Reg Port : 27010 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetProtocolIdLabel(5, c.port), c.label) << c.port;
    EXPECT_EQ(GetProtocolIdLabel(6, c.port), c.label) << c.port;
  }
}

// Each name lookup on its own, also for ports outside the range it serves.
TEST_F(ProtocolIdLabels, PortLookupsOutsideTheirRanges) {
  // Each lookup checks the port's range before its table: an out-of-range port gets the name of
  // the range it lies in, and 65536 or -1 gets an empty name where the lookup covers them.
  EXPECT_EQ(GetWellKnownPortName(1024), "Unassn TCP/UDP");
  EXPECT_EQ(GetWellKnownPortName(-1), "Unassn TCP/UDP");
  EXPECT_EQ(GetLowRegisteredPortName(2501), "Unassn Reg Port");
  EXPECT_EQ(GetLowRegisteredPortName(65535), "Dynamic/Private");
  EXPECT_EQ(GetLowRegisteredPortName(80), "Unassn TCP/UDP");
  EXPECT_EQ(GetLowRegisteredPortName(65536), "");
  EXPECT_EQ(GetHighRegisteredPortName(6001), "Unassn Reg Port");
  EXPECT_EQ(GetHighRegisteredPortName(2500), "Unassn Reg Port");
  EXPECT_EQ(GetHighRegisteredPortName(-1), "");
  EXPECT_EQ(GetUdpWellKnownPortName(1024), "Unassn TCP/UDP");
  // The UDP registered lookup answers 2501, past its own range, with the TCP name "rtsclient".
  EXPECT_EQ(GetUdpRegisteredPortName(2501), "rtsclient");
  EXPECT_EQ(GetUdpRegisteredPortName(80), "Unassn TCP/UDP");
  EXPECT_EQ(GetUdpRegisteredPortName(70000), "");
}

}  // namespace
