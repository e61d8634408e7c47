#pragma once
// Fills the registry with the menu commands, tools and start steps of every subsystem of this
// build (the function is generated from the subsystems' CMakeLists.txt).

#include "gui/FeatureRegistry.h"

void RegisterAllFeatures(FeatureRegistry& registry);
// The main form's own commands ("关于...", "帮助", "退出") and its follow-up to the settings (the
// chime re-armed); the first registration of RegisterAllFeatures.
void RegisterMainForm(FeatureRegistry& registry);
