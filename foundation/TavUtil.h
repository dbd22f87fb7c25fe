// The program's free routines, one header per topic.
#pragma once

#include "TavUtilClipboard.h"
#include "TavUtilCompare.h"
#include "TavUtilConvert.h"
#include "TavUtilEncoding.h"
#include "TavUtilFileInfo.h"
#include "TavUtilImage.h"
#include "TavUtilPaths.h"
#include "TavUtilText.h"
