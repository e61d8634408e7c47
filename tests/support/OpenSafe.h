#pragma once
// The signed-in user's password safe, unlocked for a test: made with `password` as the user's
// first additional password when the user has none yet, opened with it otherwise.

#include "core/DMUnit.h"
#include "core/Globals.h"
#include "pwsafe/Vault.h"

#include <QString>

#include <memory>

inline std::unique_ptr<Vault> OpenSafe(const QString& password = QStringLiteral("附加-1")) {
    auto safe = UserVault(CurUserID);
    const auto opened = safe->unlock(password, *DM);
    const bool ok =
        opened && (*opened == Vault::Unlocking::Unlocked ||
                   (*opened == Vault::Unlocking::NeedsPassword && safe->create(password, *DM)));
    if (!ok) qFatal("the password safe does not open");
    return safe;
}
