// The charts a run of lvreport left out of the report, said on stderr, one
// line each: "lvreport: chart left out (no data): <section>: <caption>".
#pragma once

#include <vector>

#include "preport/preport_main.h"

namespace lvreport {

void SayLeftOut(const preport::LeftOutChart& chart);
void SayLeftOut(const std::vector<preport::LeftOutChart>& charts);

// Said when the report would hold no chart at all: no PDF is written then.
void SayNoChart();

}  // namespace lvreport
