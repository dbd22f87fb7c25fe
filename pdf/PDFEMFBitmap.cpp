// Bitmap records of the metafile converter.
#include "pdf/PDFEMF.h"

void TEMWParser::DoBitBlt(const TEmfRecord &) {}

void TEMWParser::DoStretchBlt(const TEmfRecord &) {}

void TEMWParser::DoMaskBlt(const TEmfRecord &) {}

void TEMWParser::DoSetDibitsToDevice(const TEmfRecord &) {}

void TEMWParser::DoStretchDiBits(const TEmfRecord &) {}

void TEMWParser::DoAlphaBlend(const TEmfRecord &) {}

void TEMWParser::DoTransparentBLT(const TEmfRecord &) {}
