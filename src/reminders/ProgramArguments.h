#pragma once
// The parameters of a reminder's program, split into arguments the way a shell user writes
// them ('single quotes', "double quotes", backslashes), but never given to a shell: nothing in
// them is expanded or can start anything else.

#include "core/Result.h"

#include <QStringList>

Result<QStringList> SplitProgramArguments(const QString& parameters);
