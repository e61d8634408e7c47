#pragma once
// Fills the registry with the menu commands, tools and start steps of every subsystem of this
// build (the function is generated from the subsystems' CMakeLists.txt).

#include "gui/FeatureRegistry.h"

void RegisterAllFeatures(FeatureRegistry& registry);
