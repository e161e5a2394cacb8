// Writes large seeds for the fuzz targets of text files: `text_seeds
// <target> <folder>`. libFuzzer grows its inputs only slowly past the largest
// seed, so each target gets seeds of tens to hundreds of kilobytes shaped like
// real files (many formatting runs, keys, sections, entries, lines, tests);
// the faults that only large inputs show (work that grows faster than the
// input) are then within reach of a short run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Seeds = std::vector<std::pair<std::string, std::string>>;  // file name, contents

std::string Number(std::size_t n) { return std::to_string(n); }

std::string Hex(std::size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n != 0);
  return text;
}

// Rich text as a text box saves it: a font and colour table, then paragraphs
// of many short runs that switch bold, italics, underline, colour, size and
// font, with escaped and Unicode characters, tabs and line breaks; tables
// as Word writes them.
Seeds RtfSeeds() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset128 MS "
      "Gothic;}{\\f2\\froman\\fcharset0 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
      "\\viewkind4\\uc1";
  static constexpr std::string_view kRuns[] = {
      "\\b bold\\b0 ", "\\i it\\i0 ", "\\ul ul\\ulnone ", "\\cf1 red\\cf0 ", "\\cf2 green\\cf0 ",
      "\\fs28 big\\fs20 ", "\\f2 serif\\f0 ", "Caf\\'e9 ", "\\u8364? ", "\\f1 \\'93\\'fa\\'96\\'7b\\f0 ",
  };
  for (std::size_t p = 0; p < 1200; ++p) {
    rtf += p % 3 == 0 ? "\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\f0\\fs20 " : "\\pard\\f0\\fs20 ";
    for (std::size_t r = 0; r < 10; ++r) rtf += kRuns[(p + r) % std::size(kRuns)];
    rtf += p % 5 == 0 ? "\\tab x\\line y\\par\n" : "\\par\n";
  }
  rtf += "}";

  // Tables as Word writes them: each row's definition before its cells and
  // again before its end, framed cells, a cell of two paragraphs, a table
  // within a cell, rows of other edges; then rows that break a table's
  // rules (no definition, edges that go back, too many cells, no end).
  std::string tables = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\f0\\fs22\n";
  for (std::size_t r = 0; r < 600; ++r) {
    const std::size_t columns = 2 + r % 5;
    std::string row = "\\trowd\\trgaph108\\trleft-108";
    for (std::size_t c = 1; c <= columns; ++c) {
      if ((r + c) % 3 != 0) row += "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrdb \\clbrdrr\\brdrnone ";
      row += "\\cellx" + Number(c * (9000 / columns));
    }
    tables += row + "\n";
    for (std::size_t c = 0; c < columns; ++c) {
      tables += "\\pard\\intbl\\ql Cell " + Number(r) + "." + Number(c);
      if (c == 1) tables += " a longer text that wraps\\par second paragraph\\tab tabbed";
      if (r % 50 == 7 && c == 0) {
        tables += "\\par\\pard\\intbl\\itap2 inner\\nestcell cells\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000"
                  "\\cellx2000\\nestrow}{\\nonesttables\\par}\\pard\\intbl after";
      }
      tables += "\\cell\n";
    }
    tables += "\\pard\\intbl " + row + "\\row\n";
    if (r % 40 == 39) tables += "\\pard Between tables.\\par\n";
  }
  tables += "\\pard\\intbl stray\\cell\\row\\trowd\\cellx3000\\cellx2000\\pard\\intbl back\\cell wards\\cell\\row"
            "\\trowd\\cellx3000\\pard\\intbl one\\cell two\\cell\\row\\trowd\\cellx4000\\pard\\intbl no end\\cell}";

  std::string plain;
  for (std::size_t line = 0; plain.size() < 64 * 1024; ++line) {
    plain += "Line " + Number(line) + " of the preface, with \xe9 and tabs\there.\r\n";
  }
  return {{"many-runs.rtf", rtf}, {"tables.rtf", tables}, {"long-plain.txt", plain}};
}

// A hive with many keys, each with text, number and raw values.
Seeds RegistrySeeds() {
  std::string hive;
  for (std::size_t k = 0; k < 600; ++k) {
    hive += "[Software\\Velmora\\Lumivar\\Config\\Key" + Number(k) + "]\n";
    hive += "\"MaxNodes\"=dword:" + std::string(8 - Hex(k).size(), '0') + Hex(k) + "\n";
    hive += "\"Name" + Number(k) + "\"=sz:\"value \\\"" + Number(k) + "\\\" \\x01 text\"\n";
    hive += "\"Raw\"=hex(3):01,02,ff," + Hex(k % 256) + "\n";
  }
  hive += "[Software\\Velmora\\Lumivar\\Config]\n\"MaxNodes\"=dword:00000400\n";
  return {{"many-keys.reg", hive}};
}

// Every keyed section with hundreds of entries, decimal and hexadecimal keys
// with leading zeros, comments and blank lines, and a few long names.
Seeds ProtocolIniSeeds() {
  static constexpr std::string_view kSections[] = {
      "[Stacks]",        "[DLLTypes]",      "[VlanIds]",       "[IPTypes]",        "[TCPSpecificPorts]",
      "[UDPSpecificPorts]", "[UDPTCPPorts]", "[CiscoFST8022]", "[IPXSockets]",     "[IPXTypes]",
      "[Apple1Types]",   "[Apple2Types]",   "[DecTypes]",      "[OSITypes]",       "[VinesIPTypes]",
      "[VinesIPCTypes]", "[VpiVciIds]",     "[DLCIIds]",
  };
  std::string ini = "; names of our own\n\n";
  for (const std::string_view section : kSections) {
    ini += std::string(section) + "\n";
    for (std::size_t k = 0; k < 300; ++k) {
      const std::string key = k % 2 ? Number(k) : "0x" + std::string(k % 4, '0') + Hex(k);
      const std::string name = k % 97 == 0 ? std::string(2000, 'n') : "name " + Number(k);
      ini += key + " \"" + name + "\"   \n";
      if (k % 50 == 0) ini += "; comment " + Number(k) + "\n\n";
    }
  }
  return {{"every-section.ini", ini}};
}

// The most entries a file may hold, and one more.
Seeds MosIniSeeds() {
  auto entries = [](std::size_t count) {
    std::string ini = "; codec scoring\n";
    for (std::size_t k = 0; k < count; ++k) {
      ini += "codec" + Number(k) + ".ecf codec" + Number(k) + "-lab.ECF " + Number(k % 5) + ".1 " + Number(k) +
             "e-1 G." + Number(700 + k) + " annex" + Number(k) + "\r\n";
      if (k % 40 == 0) ini += "\r\n;\r\n";
    }
    return ini;
  };
  return {{"full.ini", entries(255)}, {"one-too-many.ini", entries(256)}};
}

// The installed version, then a long list of updates from and to many
// versions, with package addresses and install commands.
Seeds UpdateListSeeds() {
  std::string list = "4.6.4\n# Lumivar\n";
  for (std::size_t k = 0; k < 3000; ++k) {
    const std::string from = "4." + Number(k % 10) + "." + Number(k % 7);
    const std::string to = "4." + Number(k % 10) + "." + Number(k % 7 + 1);
    list += from + ";" + to + ";Update " + Number(k) + " with faster charts;https://updates.example/lv/p" +
            Number(k) + "/lv" + Number(k) + ".exe;lv" + Number(k) + ".exe /q\n";
  }
  return {{"long-list", list}};
}

// A log of many tests of each kind the reader knows, trends with long rows.
Seeds VoiceQualitySeeds() {
  std::string log = "Velmora T1 Sonex Log File (Version 4.3)\nSerial,SX4\n*** Start of CSV Data ***\n";
  const std::string rule = "-------------------------------------------------------------\n";
  for (std::size_t t = 0; t < 400; ++t) {
    const std::string start = "Test Start,\"Wed, 03/17/2004 14:" + Number(10 + t % 50) + ":00\"\n";
    switch (t % 4) {
      case 0: {
        log += rule + "Clarity Trend (PESQ)\n" + start + "RepetitionMode,1\nTest Duration,00:02:00\n";
        std::string durations = "Duration";
        std::string values = "PESQ LQ";
        for (std::size_t s = 0; s < 60; ++s) {
          durations += "," + Number(s * 60);
          values += s % 9 == 4 ? "," : "," + Number(3 + s % 2) + "." + Number(s % 10);
        }
        log += "Tests Completed,60\n" + durations + "\n" + values + "\n";
        break;
      }
      case 1:
        log += rule + "Clarity (PSQM)\n" + start +
               "Average PSQM,2.1\nOutliers (%),0\nLoss/Gain (dB),-2\nCorrelation Timeout,No\nMax PSQM Thresh,3\n";
        break;
      case 2:
        log += rule + "Delay\n" + start + "Maximum Delay (ms),52\nAverage Delay (ms),44\nMinimum Delay (ms),40\n";
        break;
      default:
        log += rule + "Echo - PACE (PESQ)\n" + start + "PESQ LQ,3.9\nEcho Free (%),91\nAvg. Symm. Dist.,0\n";
        break;
    }
  }
  return {{"many-tests.log", log}};
}

const std::vector<std::pair<std::string_view, std::function<Seeds()>>> kTargets = {
    {"rtf", RtfSeeds},           {"registry", RegistrySeeds},       {"protocol_ini", ProtocolIniSeeds},
    {"mos_ini", MosIniSeeds},    {"update_list", UpdateListSeeds},  {"voice_quality", VoiceQualitySeeds},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: text_seeds <target> <folder>\n");
    return 2;
  }
  for (const auto& [target, make] : kTargets) {
    if (target != argv[1]) continue;
    const fs::path folder = argv[2];
    std::error_code error;
    fs::create_directories(folder, error);
    for (const auto& [name, contents] : make()) {
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out << contents;
      if (!out.flush()) {
        std::fprintf(stderr, "text_seeds: %s could not be written\n", (folder / name).c_str());
        return 1;
      }
    }
    return 0;
  }
  std::fprintf(stderr, "text_seeds: no seeds for %s\n", argv[1]);
  return 2;
}
