#include "autoreport/areport_main.h"
