// Composition of combining diacritical marks for metafile text: a base
// character followed by marks of U+0300..U+036F becomes its precomposed form
// where Unicode has one, so that a font without mark positioning still shows
// one accented letter instead of a letter and a loose accent.
#pragma once

#include <string>
#include <vector>

// True when the text holds a unit from U+0300 to U+036F.
bool HasCombiningMarks(const std::u16string &Text);

// Replaces every base character together with the U+0300..U+036F marks that
// follow it by the cluster's canonical composition (NFC); text outside such
// clusters is left as it is. Advances is empty (no advances) or holds Stride
// values per unit of Text (1: x advances, 2: x and y pairs). A mark that stays
// in the composed text keeps its advance; the advances of the units that went
// away are added to the composed character's first unit, so a cluster still
// moves the pen as far as before. Returns true when the text changed.
// Raises std::invalid_argument when Advances does not fit Text and Stride.
bool ComposeMarks(std::u16string &Text, std::vector<double> &Advances, int Stride = 1);
