// The charts a run of lvreport left out of the report, said on stderr, one
// line each: "lvreport: chart left out (no data): <section>: <caption>".
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "preport/preport_main.h"

namespace lvreport {

void SayLeftOut(const preport::LeftOutChart& chart);
void SayLeftOut(const std::vector<preport::LeftOutChart>& charts);

// A count with its noun: "1 chart", "2 charts", "0 charts".
template <std::integral N>
std::string Counted(N count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Said when the report would hold no chart at all: no PDF is written then.
void SayNoChart();

}  // namespace lvreport
