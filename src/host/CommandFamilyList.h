#pragma once
// Every command family's entry, in the order of their folders. The list is
// generated from the layers till_layer() marks FAMILY (src/CMakeLists.txt),
// so a family is added by its folder alone.

#include "commands/FamilyEntry.h"

#include <vector>

std::vector<const FamilyEntry*> commandFamilyEntries();
