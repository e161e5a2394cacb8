/*
 * Holds the global display-interval setting; each new choice starts from its option.
 */
#include "display_interval.h"

charting::DisplayIntervalSettings gDisplayInterval;

namespace charting {

DisplayIntervalChoice::DisplayIntervalChoice() : option_(gDisplayInterval.Option) {}

}  // namespace charting
