#pragma once
// What the checker found in a game folder, and what follows from it for the game.
#include "Finding.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

struct Report {
    QString folder;
    // Set when the folder cannot be checked at all (it does not exist).
    QString cannotRun;
    QList<Finding> findings;
    // For each battle scene whose first line could be read: the correct action the game takes
    // from it, or nothing when the game stops there.
    QMap<QString, std::optional<int>> correctActions;

    int count(Severity severity) const;
    // Whether any finding is an error: the game will stop.
    bool fatal() const;
    // 0 when the game plays the folder without a fatal error, 1 when it stops with one,
    // 2 when the folder could not be checked.
    int exitStatus() const;
    QString summary() const;
};
