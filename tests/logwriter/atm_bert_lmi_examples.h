// The small example logfiles of the ATM vitals, WAN BERT, LMI and cell loss
// / delay writers together: the seeds of their fuzz target.
#pragma once

#include <vector>

#include "logwriter/atm_vitals.h"
#include "logwriter/cell_loss_delay.h"
#include "logwriter/lmi_stats.h"
#include "logwriter/wan_bert.h"

namespace logwriter {

inline std::vector<NamedLogfile> AtmBertLmiExamples() {
  std::vector<NamedLogfile> out;
  for (auto examples : {AtmVitalsExamples, WanBertExamples, LmiExamples, CellLossDelayExamples}) {
    for (NamedLogfile& file : examples()) out.push_back(std::move(file));
  }
  return out;
}

}  // namespace logwriter
