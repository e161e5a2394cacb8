// The statistics an AutoReport chart slot can chart, by measurement type:
// tabs of statistic buttons, each position holding a statistic id.
#pragma once
