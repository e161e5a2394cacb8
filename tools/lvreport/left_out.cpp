#include "left_out.h"

#include <QString>

#include <iostream>

namespace lvreport {
namespace {

// Names come from logfiles and definitions: a control character among them
// (an escape sequence, say) reaches the terminal as "?" instead.
std::string ForTerminal(const QString& text) {
  QString shown = text;
  for (QChar& c : shown) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
  }
  return shown.toStdString();
}

}  // namespace

void SayLeftOut(const preport::LeftOutChart& chart) {
  std::cerr << "lvreport: chart left out (" << ForTerminal(preport::LeftOutReasonText(chart.Reason))
            << "): " << ForTerminal(chart.Section) << ": " << ForTerminal(chart.Caption) << "\n";
}

void SayLeftOut(const std::vector<preport::LeftOutChart>& charts) {
  for (const preport::LeftOutChart& chart : charts) SayLeftOut(chart);
}

void SayNoChart() { std::cerr << "lvreport: the report would hold no chart; no PDF was written\n"; }

}  // namespace lvreport
