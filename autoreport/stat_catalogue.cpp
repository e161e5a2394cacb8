#include "autoreport/stat_catalogue.h"
