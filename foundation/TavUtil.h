// The foundation routines, one header per topic.
#pragma once

#include "TavUtilImage.h"
