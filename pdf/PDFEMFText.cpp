// Text records of the metafile converter.
#include "pdf/PDFEMF.h"

void TEMWParser::DoExtTextOut(const TEmfRecord &) {}

void TEMWParser::DoSmallTextOut(const TEmfRecord &) {}
