#pragma once
// Opening a user's password safe from the command line.

class Vault;

// Unlocks `vault` with the additional password on the next line of standard input (no echo on
// a terminal). A user without an additional password sets it with that line. 0 when the safe
// is open; otherwise the exit status, the reason printed.
int UnlockSafeFromInput(Vault& vault);
