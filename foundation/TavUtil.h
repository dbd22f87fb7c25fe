// The program's free routines, one header per topic.
#pragma once

#include "TavUtilConvert.h"
#include "TavUtilEncoding.h"
#include "TavUtilFileInfo.h"
#include "TavUtilImage.h"
#include "TavUtilText.h"
