#pragma once
// Game folders that would make a reader block, read without bound, or give the wrong reason:
// for each, the start of the game's one fatal report and of the checker's one finding. The
// game's tests and the checker's read the same table.
#include "GameFolder.h"

#include <QList>
#include <QString>
#include <functional>

namespace olvenna {

struct HostileCase {
    const char* name;
    std::function<void(GameFolder&)> setup;
    QString report;
    QString finding;
    qint64 memoryLimit = -1; // the bytes a file's contents may take, to make memory run out
    bool permissions = false; // shown by a file's permissions: run with them holding for root too
};

QList<HostileCase> hostileCases();

// The table's rows, one a case, for a test's data function to add.
void addHostileRows();

// The limit on memory for a file's contents while it lives; none before or after.
// The most memory this process has held at once so far, in bytes.
qint64 peakResidentBytes();

} // namespace olvenna
