#pragma once
// Rules that every window of the program follows, whatever made it, installed once on the
// application: a dialog whose owner is not on the screen (the tray program's main form is
// never shown) opens centred on the screen instead of over its owner's unseen corner.

// Installs the rules on the running application.
void InstallWindowRules();
