// The foundation's shared routines, one header per topic.
#pragma once

#include "TavUtilEncoding.h"
#include "TavUtilFileInfo.h"
